// A page of the interface that may be taller than the screen (How to play,
// Settings, on a phone held sideways or a wide monitor): it then stands with
// its top at the top of the screen and scrolls, by a finger's (or the
// mouse's) drag and by the wheel, never further than its foot; the buttons it
// pins (Back) stay on the screen wherever it has scrolled to. A page that
// fits stays where it was placed.
#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace tilepath {

class ScrollPage : public engine::ComponentOf<ScrollPage> {
 public:
  // Kept on the screen, each at least `margin` inside it.
  std::vector<engine::Ref<engine::RectTransform>> pinned;
  float margin = 30.0f;                       // canvas units kept clear above and below the page
  static constexpr float kWheelLine = 90.0f;  // canvas units a wheel line scrolls

  // How far the page has scrolled from its top, and how far it can.
  float Scrolled() const { return scrolled_; }
  float Reach() const { return reach_; }
  // Scrolls by `units` (above 0: on towards the foot), within its reach.
  void ScrollBy(float units);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Rest();
  void Lay();

  bool rested_ = false;
  engine::Vec2 restMin_{0.0f}, restMax_{0.0f};
  std::vector<std::pair<engine::Vec2, engine::Vec2>> pinnedRest_;
  float scrolled_ = 0.0f;
  float reach_ = 0.0f;
};

}  // namespace tilepath
