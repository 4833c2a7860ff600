// The setting's slow life: what moves smoothly is marked as ambient motion
// (drawn at the engine's low rate amid the still backdrop), while water that
// drifts in steps stays part of the still backdrop and changes only at its
// steps.
#include "look/ambient_motion.hpp"

#include <gtest/gtest.h>

#include "engine/render.hpp"
#include "support/headless_engine.hpp"

namespace {

using tilepath::AmbientKind;
using tilepath::AmbientMove;

class AmbientMotionTest : public test::HeadlessEngine {};

TEST_F(AmbientMotionTest, SmoothFlowIsAmbientAndSteppedFlowChangesOnlyAtItsSteps) {
  const struct {
    const char* name;
    float stepsPerSecond;
    bool ambient;
    // Whether the offset differs from the one at 0 s, at 0.1 s, 0.24 s and 0.26 s.
    bool moved[3];
  } cases[] = {
      {"smooth", 0.0f, true, {true, true, true}},
      {"4 steps a second", 4.0f, false, {false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::MeshRenderer* renderer = nullptr;
    tilepath::AmbientMotion* motion = nullptr;
    Open([&](engine::Scene& scene) {
      engine::Object& water = scene.CreateObject("water");
      renderer = &water.AddComponent<engine::MeshRenderer>();
      renderer->backdrop = true;
      motion = &scene.CreateObject("ambient").AddComponent<tilepath::AmbientMotion>();
      AmbientMove move{AmbientKind::Flow, {0.03f, 0.01f, 0.0f}, 0.0f, 0.0f, 0.0f};
      move.stepsPerSecond = c.stepsPerSecond;
      motion->Add(water, move);
    });
    EXPECT_EQ(renderer->ambientMotion, c.ambient);
    motion->Pose(0.0);
    const engine::Vec2 start = renderer->material.GetTextureOffset("_BaseMap");
    const double times[] = {0.1, 0.24, 0.26};
    for (int i = 0; i < 3; ++i) {
      motion->Pose(times[i]);
      EXPECT_EQ(renderer->material.GetTextureOffset("_BaseMap") != start, c.moved[i])
          << "at " << times[i] << " s";
    }
  }
}

}  // namespace
