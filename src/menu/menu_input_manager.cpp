#include "menu/menu_input_manager.hpp"

#include "engine/engine.hpp"

namespace tilepath {

using engine::TouchPhase;
using engine::Vec2;

void MenuInputManager::Update() {
  const engine::Input& input = engine::Input::Current();
  if (input.TouchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) StartTask(ProcessSlide());
}

engine::Task MenuInputManager::ProcessSlide() {
  const engine::Input& input = engine::Input::Current();
  Vec2 moved{0.0f};
  while (true) {
    // A lifted finger ends the slide; so does a touch the system cancelled or
    // lost: neither publishes anything.
    if (input.TouchCount() == 0) co_return;
    const engine::Touch& touch = input.GetTouch(0);
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) co_return;
    moved += touch.deltaPosition;
    // A finger that has not moved at all is no slide, whatever the threshold.
    const float length = glm::length(moved);
    if (length > 0.0f && length >= slideTreshold) {
      const float angle = engine::SignedAngle(Vec2(1.0f, 0.0f), moved);
      if (angle > -30.0f && angle < 30.0f) {
        slideSubject.Publish(true);
      } else if (angle < -150.0f || angle > 150.0f) {
        slideSubject.Publish(false);
      }
      co_return;  // too steep: this touch yields nothing more
    }
    co_await engine::NextFrame();
  }
}

}  // namespace tilepath
