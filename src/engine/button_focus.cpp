/*
 * Keeps one index into `buttons` in step with the keys and lays the highlight over the button it
 * points to. Update first drops a focus whose button no longer takes clicks, then handles at most
 * one move or click, and ends in ShowHighlight, which works from that index alone.
 */
#include "engine/button_focus.hpp"

#include "engine/input.hpp"

namespace engine {

void ButtonFocus::RemapReferences(const CloneMap& map) {
  for (auto& button : buttons) map.Remap(button);
  map.Remap(highlight);
}

void ButtonFocus::OnEnable() {
  focused_ = -1;
  ShowHighlight();
}

void ButtonFocus::OnDisable() {
  focused_ = -1;
  ShowHighlight();
}

bool ButtonFocus::Accepts(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons.size())) return false;
  const Button* button = buttons[static_cast<std::size_t>(index)].Get();
  return button && button->interactable && button->IsActiveAndEnabled();
}

int ButtonFocus::Next(int from, int step) const {
  const int count = static_cast<int>(buttons.size());
  // Starts just outside the row, so the first step lands on an end: with 3 buttons and step -1,
  // from becomes 3 and index 2 is tried first.
  if (from < 0) from = step > 0 ? -1 : count;
  for (int i = from + step; i >= 0 && i < count; i += step) {
    if (Accepts(i)) return i;
  }
  return -1;
}

void ButtonFocus::Update() {
  const Input& input = Input::Current();
  if (focused_ >= 0 && !Accepts(focused_)) focused_ = -1;
  int step = 0;
  if (input.GetKeyDown(Key::Left) || input.GetKeyDown(Key::Up)) step = -1;
  // Right or Down wins over Left or Up in the same frame, and an arrow wins over Enter.
  if (input.GetKeyDown(Key::Right) || input.GetKeyDown(Key::Down)) step = 1;
  if (step != 0) {
    const int next = Next(focused_, step);
    if (next >= 0) focused_ = next;
  } else if (input.GetKeyDown(Key::Enter)) {
    // Enter without a focus only sets one; it takes another press to click.
    if (focused_ < 0) {
      focused_ = Next(-1, 1);
    } else {
      buttons[static_cast<std::size_t>(focused_)]->Click();
    }
  }
  ShowHighlight();
}

void ButtonFocus::ShowHighlight() {
  if (!highlight) return;
  Object& mark = highlight->GetObject();
  if (focused_ < 0 || !buttons[static_cast<std::size_t>(focused_)]) {
    if (mark.ActiveSelf()) mark.SetActive(false);
    return;
  }
  const Button& button = *buttons[static_cast<std::size_t>(focused_)];
  if (const auto* rect = button.GetComponent<RectTransform>()) {
    highlight->anchorMin = rect->anchorMin;
    highlight->anchorMax = rect->anchorMax;
    highlight->pivot = rect->pivot;
    highlight->offsetMin = rect->offsetMin - Vec2{margin};
    highlight->offsetMax = rect->offsetMax + Vec2{margin};
  }
  if (!mark.ActiveSelf()) mark.SetActive(true);
}

}  // namespace engine
