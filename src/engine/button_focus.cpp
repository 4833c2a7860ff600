/*
 * Moves a focus index over a list of buttons by key presses and lays a highlight over the focused
 * one. Each update first drops a focus whose button no longer accepts clicks, then turns the keys
 * into a step or a direction, looks for a target and finally places the highlight. The index is
 * the only state kept between frames, with -1 for none, and a search that finds nothing leaves it
 * as it was.
 */
#include "engine/button_focus.hpp"

#include <cmath>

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

// The highlight is an object of its own, so it has to be hidden here by clearing the focus first.
void ButtonFocus::OnDisable() {
  focused_ = -1;
  ShowHighlight();
}

// Also refuses an index outside the list and a reference whose button is gone, so callers may
// dereference what it accepts.
bool ButtonFocus::Accepts(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons.size())) return false;
  const Button* button = buttons[static_cast<std::size_t>(index)].Get();
  return button && button->interactable && button->IsActiveAndEnabled();
}

int ButtonFocus::Next(int from, int step) const {
  const int count = static_cast<int>(buttons.size());
  // Starts just outside the row: with three buttons, a step of -1 begins at 3 and tries 2 first,
  // and a step of 1 begins at -1 and tries 0.
  if (from < 0) from = step > 0 ? -1 : count;
  for (int i = from + step; i >= 0 && i < count; i += step) {
    if (Accepts(i)) return i;
  }
  return -1;
}

// `from` must be negative or an accepted index, because its button is dereferenced unchecked.
int ButtonFocus::Nearest(int from, Vec2 direction) const {
  if (from < 0) return Next(-1, 1);
  const RectTransform* at = buttons[static_cast<std::size_t>(from)]->GetComponent<RectTransform>();
  if (!at) return -1;
  const Vec2 centre = at->CanvasRect().Centre();
  // Among the buttons within 45 degrees of the way, straight ahead counts for
  // less than to the side: along the way plus twice the distance off it, the
  // smallest wins (the first listed on a tie).
  int best = -1;
  float bestScore = 0.0f;
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
    if (i == from || !Accepts(i)) continue;
    const RectTransform* rect = buttons[static_cast<std::size_t>(i)]->GetComponent<RectTransform>();
    if (!rect) continue;
    const Vec2 to = rect->CanvasRect().Centre() - centre;
    const float along = to.x * direction.x + to.y * direction.y;
    // Leaves out buttons behind, level with or less than one canvas unit ahead of the focused one.
    if (along < 1.0f) continue;
    const float across = std::abs(to.x * direction.y - to.y * direction.x);
    if (across > along) continue;  // more aside than that way
    // A button 100 ahead and 40 aside scores 180 and loses to one 150 straight ahead.
    const float score = along + 2.0f * across;
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

void ButtonFocus::Update() {
  const Input& input = Input::Current();
  if (focused_ >= 0 && !Accepts(focused_)) focused_ = -1;
  int step = 0;
  Vec2 direction{0.0f};
  // When several arrows go down in one frame, the last matching line wins.
  if (input.GetKeyDown(Key::Left)) direction = {-1.0f, 0.0f};
  if (input.GetKeyDown(Key::Right)) direction = {1.0f, 0.0f};
  if (input.GetKeyDown(Key::Up)) direction = {0.0f, 1.0f};
  if (input.GetKeyDown(Key::Down)) direction = {0.0f, -1.0f};
  if (input.GetKeyDown(Key::Left) || input.GetKeyDown(Key::Up)) step = -1;
  if (input.GetKeyDown(Key::Right) || input.GetKeyDown(Key::Down)) step = 1;
  if (step != 0) {
    const int next = byPlace ? Nearest(focused_, direction) : Next(focused_, step);
    if (next >= 0) focused_ = next;
  } else if (input.GetKeyDown(Key::Enter) || input.GetKeyDown(Key::Space)) {
    // The first press only shows the focus; it takes a second one to click.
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
    // Under the same parent the anchors mean the same, so the copied layout keeps following the
    // button when the parent is resized.
    if (button.GetObject().Parent() == mark.Parent()) {
      highlight->anchorMin = rect->anchorMin;
      highlight->anchorMax = rect->anchorMax;
      highlight->pivot = rect->pivot;
      highlight->offsetMin = rect->offsetMin - Vec2{margin};
      highlight->offsetMax = rect->offsetMax + Vec2{margin};
    } else {
      // Over the button wherever it stands: from the corner of the
      // highlight's parent, in canvas units.
      const Rect around = rect->CanvasRect();
      highlight->anchorMin = highlight->anchorMax = Vec2{0.0f};
      highlight->pivot = rect->pivot;
      // With both anchors at the parent's corner, the rectangle starts there.
      const Vec2 origin = highlight->CanvasRect().min - highlight->offsetMin;
      // With the parent's corner at (100, 50), the button's at (130, 80) and a margin of 12, this
      // gives (18, 18).
      highlight->offsetMin = around.min - origin - Vec2{margin};
      highlight->offsetMax = around.max - origin + Vec2{margin};
    }
  }
  if (!mark.ActiveSelf()) mark.SetActive(true);
}

}  // namespace engine
