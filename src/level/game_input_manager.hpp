// A level's input: a finger swipe or an arrow key (or W, A, S, D) becomes one
// of the four grid directions on the swipe stream.
#pragma once

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"

namespace tilepath {

class GameInputManager : public engine::ComponentOf<GameInputManager> {
 public:
  // Least distance in screen pixels between where a touch began and where it
  // is now for the touch to count as a swipe.
  float swipeTreshold = 60.0f;

  engine::Stream<engine::IVec2> SwipeStream() const { return swipeSubject.AsStream(); }

  // The direction of a drag d, or (0, 0) for none: up within 45 degrees of
  // screen up, down beyond 135, otherwise left or right by the sign of d.x.
  static engine::IVec2 DirectionOf(engine::Vec2 drag, float threshold);

 protected:
  void Update() override;

 private:
  engine::Task SwipeTask();
  engine::Subject<engine::IVec2> swipeSubject;
};

}  // namespace tilepath
