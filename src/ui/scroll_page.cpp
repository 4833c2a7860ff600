/*
 * Scrolls a page by moving its rectangle's offsets, measured afresh from the placed position on
 * each layout. Rest records that position once, Update turns drag and wheel into canvas units, and
 * both ScrollBy and OnEnable end in Lay, which limits the scroll and moves page and pins. Because
 * Lay goes back to the recorded offsets first, shifts never add up from frame to frame. `pinned`
 * should be filled before the first enable, when its offsets are recorded.
 */
#include "ui/scroll_page.hpp"

#include <algorithm>

#include "engine/input.hpp"

namespace tilepath {

void ScrollPage::Rest() {
  auto* rect = GetComponent<engine::RectTransform>();
  // Recording again on a later visit would take the scrolled offsets for the placed ones.
  if (!rect || rested_) return;
  restMin_ = rect->offsetMin;
  restMax_ = rect->offsetMax;
  pinnedRest_.clear();
  for (const engine::Ref<engine::RectTransform>& pin : pinned) {
    // An empty pin still gets an entry, so that indexes match those of `pinned`.
    pinnedRest_.push_back(pin ? std::pair{pin->offsetMin, pin->offsetMax}
                              : std::pair{engine::Vec2{0.0f}, engine::Vec2{0.0f}});
  }
  rested_ = true;
}

void ScrollPage::OnEnable() {
  Rest();
  scrolled_ = 0.0f;  // every visit starts at the top
  Lay();
}

void ScrollPage::ScrollBy(float units) {
  scrolled_ += units;
  Lay();
}

void ScrollPage::Update() {
  const engine::Input& input = engine::Input::Current();
  auto* rect = GetComponent<engine::RectTransform>();
  const engine::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
  float units = 0.0f;
  if (canvas && canvas->Scale() > 0.0f && input.TouchCount() > 0) {
    const engine::Touch& touch = input.GetTouch(0);
    // A finger drags the page with it: up, to see what lies below.
    if (touch.phase == engine::TouchPhase::Moved) units += touch.deltaPosition.y / canvas->Scale();
  }
  // A negative wheel delta moves on towards the foot.
  units -= input.ScrollDelta() * kWheelLine;
  // Laid out every frame: the screen may have turned.
  ScrollBy(units);
}

void ScrollPage::Lay() {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect || !rested_) return;
  rect->offsetMin = restMin_;
  rect->offsetMax = restMax_;
  for (std::size_t i = 0; i < pinned.size() && i < pinnedRest_.size(); ++i) {
    if (engine::RectTransform* pin = pinned[i].Get()) {
      pin->offsetMin = pinnedRest_[i].first;
      pin->offsetMax = pinnedRest_[i].second;
    }
  }
  const engine::Canvas* canvas = rect->GetCanvas();
  if (!canvas) return;
  const engine::Rect screen = canvas->UnitRect();
  const engine::Rect page = rect->CanvasRect();
  const float room = screen.Size().y - 2.0f * margin;
  // On a screen from 0 to 1000 with margin 30, a page 1200 tall has 940 of room and a reach of
  // 260. Its top stands at 970 when unscrolled; at 260 its foot stands at 30.
  reach_ = std::max(0.0f, page.Size().y - room);
  scrolled_ = std::clamp(scrolled_, 0.0f, reach_);
  if (reach_ > 0.0f) {
    // Its top at the top of the screen, then up by what has scrolled.
    const float shift = (screen.max.y - margin) - page.max.y + scrolled_;
    rect->offsetMin.y += shift;
    rect->offsetMax.y += shift;
  }
  for (const engine::Ref<engine::RectTransform>& ref : pinned) {
    engine::RectTransform* pin = ref.Get();
    if (!pin) continue;
    // Measured after the page has moved, as a pin lying inside the page moves with it.
    const engine::Rect at = pin->CanvasRect();
    float move = 0.0f;
    if (at.min.y < screen.min.y + margin) move = screen.min.y + margin - at.min.y;
    // Tested last, so a pin too tall for the screen keeps its top in view.
    if (at.max.y > screen.max.y - margin) move = screen.max.y - margin - at.max.y;
    pin->offsetMin.y += move;
    pin->offsetMax.y += move;
  }
}

}  // namespace tilepath
