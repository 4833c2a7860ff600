// The little life of a level at rest: sails that turn, reeds that sway,
// boats that bob, water that drifts, rotors that turn slowly to show their
// way. One component moves them all, and only kRate times a second. What it
// moves is marked as ambient motion (MeshRenderer::ambientMotion), so a
// screen where nothing else changes is drawn at the engine's ambient rate at
// most, together with a belt's scroll, instead of the display's rate. Water
// that drifts in steps (AmbientMove::stepsPerSecond) is the exception: it
// stays in the still backdrop's picture.
// Nothing moves while the program does not run its frames (a hidden browser
// tab gets none).
#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "look/stage_setting.hpp"

namespace tilepath {

class AmbientMotion : public engine::ComponentOf<AmbientMotion> {
 public:
  // Steps a second: slow motion reads as smooth at this rate.
  static constexpr float kRate = 12.0f;

  struct Entry {
    engine::Ref<engine::Object> target;
    AmbientMove move;
    engine::Vec3 restPosition{0.0f};
    engine::Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  std::vector<Entry> entries;
  // Off: everything stays where it rests.
  bool moving = true;

  // Moves `target` as `move` says, from where it rests now.
  void Add(engine::Object& target, const AmbientMove& move);
  // Where everything stands at `time` seconds.
  void Pose(double time);

 protected:
  void Update() override;

 private:
  long long step_ = -1;
};

}  // namespace tilepath
