// A stand-in 3D scene shown until the game's own scenes exist: a ground
// plane with a few lit, slowly turning boxes, seen from above at an angle.
#pragma once

#include "engine/engine.hpp"

namespace app {

// Turns its object about the scene's up axis.
class Spinner : public engine::ComponentOf<Spinner> {
 public:
  float degreesPerSecond = 30.0f;

 protected:
  void Update() override;
};

void BuildPlaceholderScene(engine::Scene& scene);

}  // namespace app
