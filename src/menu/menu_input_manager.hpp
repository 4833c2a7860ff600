// The menu's slide input: a finger slid sideways far enough asks for the
// neighbouring world. A slide to the right publishes true (bring in the world
// on the left), a slide to the left false.
#pragma once

#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"

namespace tilepath {

class MenuInputManager : public engine::ComponentOf<MenuInputManager> {
 public:
  // Length in screen pixels the finger's accumulated movement must reach.
  float slideTreshold = 50.0f;

  engine::Stream<bool> SlideStream() const { return slideSubject.AsStream(); }

 protected:
  void Update() override;

 private:
  engine::Task ProcessSlide();

  engine::Subject<bool> slideSubject;
};

}  // namespace tilepath
