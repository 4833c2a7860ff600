/*
 * Turns key presses and finger drags into grid directions on one stream. Update handles keys
 * itself and starts a SwipeTask when a touch begins; that task then follows the finger frame by
 * frame.
 */
#include "level/game_input_manager.hpp"

#include "engine/engine.hpp"

namespace tilepath {

using engine::IVec2;
using engine::Key;
using engine::TouchPhase;
using engine::Vec2;

IVec2 GameInputManager::DirectionOf(Vec2 drag, float threshold) {
  if (glm::length(drag) < threshold) return {0, 0};
  // The angle from screen up has no sign, so the sides are told apart by drag.x. A drag of (80,
  // 30) is about 85 pixels long and 69 degrees from up, which gives right.
  const float angle = engine::Angle(Vec2(0.0f, 1.0f), drag);
  if (angle < 45.0f) return {0, 1};
  if (angle > 135.0f) return {0, -1};
  if (drag.x > 0.0f) return {1, 0};
  if (drag.x < 0.0f) return {-1, 0};
  return {0, 0};
}

void GameInputManager::Update() {
  const engine::Input& input = engine::Input::Current();
  // At most one key a frame, tested in this order.
  const struct {
    Key arrow;
    Key letter;
    IVec2 direction;
  } keys[] = {{Key::Up, Key::W, {0, 1}},
              {Key::Down, Key::S, {0, -1}},
              {Key::Left, Key::A, {-1, 0}},
              {Key::Right, Key::D, {1, 0}}};
  for (const auto& key : keys) {
    if (input.GetKeyDown(key.arrow) || input.GetKeyDown(key.letter)) {
      swipeSubject.Publish(key.direction);
      break;
    }
  }
  if (input.TouchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) StartTask(SwipeTask());
}

engine::Task GameInputManager::SwipeTask() {
  const engine::Input& input = engine::Input::Current();
  const Vec2 start = input.GetTouch(0).position;
  while (true) {
    if (input.TouchCount() == 0) co_return;
    const engine::Touch& touch = input.GetTouch(0);
    // A touch the system cancels ends the swipe like a lifted finger.
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) co_return;
    const IVec2 direction = DirectionOf(touch.position - start, swipeTreshold);
    // The start point stays fixed, so a finger held past the threshold publishes its direction
    // every frame; GameControler ignores those that come while the board is busy.
    if (direction != IVec2(0, 0)) swipeSubject.Publish(direction);
    co_await engine::NextFrame();
  }
}

}  // namespace tilepath
