/*
 * Moves a level's ambient objects from a list of entries, each holding a target, its move and its
 * rest pose. Update turns the clock into whole steps and calls Pose once per new step. Pose works
 * out each position from the rest pose and the time alone, so skipped steps cause no drift.
 */
#include "look/ambient_motion.hpp"

#include <cmath>
#include <numbers>

#include "engine/engine.hpp"
#include "engine/render.hpp"

namespace tilepath {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}  // namespace

namespace {

// Marks every mesh renderer of `object` and its children as moving by
// itself, so that the engine draws this motion at its ambient rate.
void MarkAmbient(engine::Object& object) {
  if (auto* renderer = object.GetComponent<engine::MeshRenderer>()) renderer->ambientMotion = true;
  for (std::size_t i = 0; i < object.ChildCount(); ++i) MarkAmbient(object.Child(i));
}

}  // namespace

void AmbientMotion::Add(engine::Object& target, const AmbientMove& move) {
  // The pose at this moment becomes the rest pose, so place the target before adding it.
  entries.push_back({&target, move, target.LocalPosition(), target.LocalRotation()});
  if (move.stepsPerSecond <= 0.0f) MarkAmbient(target);
}

void AmbientMotion::Pose(double time) {
  for (const Entry& entry : entries) {
    engine::Object* target = entry.target.Get();
    if (!target) continue;
    const AmbientMove& move = entry.move;
    double t = time + move.phase;
    // With 2 steps a second, t = 1.3 becomes floor(2.6) / 2 = 1.0 and holds until 1.5.
    if (move.stepsPerSecond > 0.0f) t = std::floor(t * move.stepsPerSecond) / move.stepsPerSecond;
    switch (move.kind) {
      case AmbientKind::Still:
        break;
      case AmbientKind::Spin: {
        // Speed is in degrees a second here. The remainder is taken in double, before the cast, so
        // a long running time costs no precision.
        const auto degrees = static_cast<float>(std::fmod(t * move.speed, 360.0));
        target->SetLocalRotation(entry.restRotation * engine::AngleAxis(degrees, move.axis));
        break;
      }
      case AmbientKind::Sway: {
        // Here speed is in full swings a second, and amount is the largest angle to either side,
        // in degrees.
        const auto degrees = static_cast<float>(std::sin(t * move.speed * kTwoPi)) * move.amount;
        target->SetLocalRotation(entry.restRotation * engine::AngleAxis(degrees, move.axis));
        break;
      }
      case AmbientKind::Bob: {
        const auto lift = static_cast<float>(std::sin(t * move.speed * kTwoPi)) * move.amount;
        target->SetLocalPosition(entry.restPosition + engine::Vec3{0.0f, lift, 0.0f});
        break;
      }
      case AmbientKind::Flow: {
        if (auto* renderer = target->GetComponent<engine::MeshRenderer>()) {
          // The texture repeats every unit: only the fraction matters.
          const engine::Vec2 offset{static_cast<float>(std::fmod(t * move.axis.x, 1.0)),
                                    static_cast<float>(std::fmod(t * move.axis.y, 1.0))};
          renderer->material.SetTextureOffset("_BaseMap", offset);
        }
        break;
      }
    }
  }
}

void AmbientMotion::Update() {
  if (!moving) return;
  // At 2.06 s, 24.72 rounds down to step 24, posed as 2.0 s; later frames within that step return
  // early.
  const auto step = static_cast<long long>(std::floor(engine::Time::Now() * kRate));
  if (step == step_) return;
  step_ = step;
  Pose(static_cast<double>(step) / kRate);
}

}  // namespace tilepath
