/*
 * Plays short particle bursts on a headless engine with fixed frame lengths and checks when a
 * burst ends, what that does to its object and how the particles move. A shared builder opens a
 * scene with one system. The tests adjust its settings, call Play, which fills the particle list
 * at once, and then step frames to age what it made. Counting frames therefore gives exact ages.
 */
#include "engine/particles.hpp"

#include <vector>

#include "support/headless_engine.hpp"

namespace {

using engine::Object;
using engine::ParticleSystem;
using engine::Vec3;

class ParticlesTest : public test::HeadlessEngine {
 protected:
  // Frames of exactly 1/8 s, so that a half-second burst ends in its fourth.
  ParticlesTest() { platform_.SetFrameDuration(0.125); }

  // The scene callback hands the component out through a pointer, and one frame runs before a test
  // sees it. Ages are still counted from Play: two frames later a particle is 0.25 s old.
  ParticleSystem& Build(bool active = true, bool deactivateOnEnd = true) {
    ParticleSystem* system = nullptr;
    Open([&](engine::Scene& scene) {
      Object& object = scene.CreateObject("Burst");
      object.SetActive(active);
      system = &object.AddComponent<ParticleSystem>();
      system->lifetime = 0.5f;
      system->burstCount = 12;
      system->deactivateOnEnd = deactivateOnEnd;
    });
    Frames(1);
    return *system;
  }
};

TEST_F(ParticlesTest, ABurstThatEndsSwitchesItsObjectOff) {
  ParticleSystem& system = Build();
  system.Play();
  EXPECT_EQ(system.Particles().size(), 12u);
  // Three frames make 0.375 s, short of the 0.5 s lifetime; the fourth reaches it.
  Frames(3);
  EXPECT_TRUE(system.GetObject().ActiveSelf());
  EXPECT_TRUE(system.IsPlaying());
  Frames(1);
  EXPECT_FALSE(system.IsPlaying());
  EXPECT_TRUE(system.Particles().empty());
  EXPECT_FALSE(system.GetObject().ActiveSelf());
}

TEST_F(ParticlesTest, WithoutDeactivateOnEndTheObjectStaysOn) {
  ParticleSystem& system = Build(true, false);
  system.Play();
  Frames(5);
  EXPECT_FALSE(system.IsPlaying());
  EXPECT_TRUE(system.GetObject().ActiveSelf());
}

TEST_F(ParticlesTest, PlayOnAnInactiveObjectSwitchesItOnAndAPoolCanReuseIt) {
  ParticleSystem& system = Build(false);
  for (int round = 1; round <= 2; ++round) {
    // Round 1 starts switched off by Build(false), round 2 because the first burst ended within
    // its five frames.
    ASSERT_FALSE(system.GetObject().ActiveSelf());
    system.Play();
    EXPECT_TRUE(system.GetObject().ActiveSelf()) << round;
    EXPECT_TRUE(system.IsPlaying()) << round;
    EXPECT_EQ(system.Particles().size(), 12u) << round;
    EXPECT_EQ(system.PlayCount(), round);
    Frames(5);
  }
  EXPECT_FALSE(system.GetObject().ActiveSelf());
}

TEST_F(ParticlesTest, PlayWhileRunningRestartsTheBurst) {
  ParticleSystem& system = Build();
  system.Play();
  Frames(2);
  ASSERT_FLOAT_EQ(system.Particles()[0].age, 0.25f);
  system.Play();
  EXPECT_EQ(system.Particles().size(), 12u);
  for (const auto& p : system.Particles()) EXPECT_FLOAT_EQ(p.age, 0.0f);
  // Five frames have now passed since the first Play, 0.625 s, so without the restart the object
  // would already be off.
  Frames(3);
  EXPECT_TRUE(system.GetObject().ActiveSelf()) << "a full lifetime counts from the restart";
  Frames(1);
  EXPECT_FALSE(system.GetObject().ActiveSelf());
}

TEST_F(ParticlesTest, HidingTheObjectEndsTheBurst) {
  // With deactivateOnEnd off, a burst's end leaves the object alone, and the switching seen here
  // is the test's own.
  ParticleSystem& system = Build(true, false);
  system.Play();
  Frames(1);
  system.GetObject().SetActive(false);
  EXPECT_FALSE(system.IsPlaying());
  system.GetObject().SetActive(true);
  EXPECT_TRUE(system.Particles().empty()) << "nothing stale shows when it is shown again";
}

TEST_F(ParticlesTest, ParticlesStartWhereTheObjectIsAndFlyWithinTheCone) {
  ParticleSystem& system = Build();
  Object& object = system.GetObject();
  system.spreadDegrees = 30.0f;
  system.startSpeed = 2.0f;
  system.gravity = 4.0f;
  object.SetPosition({1.0f, 2.0f, 3.0f});
  object.SetRotation(engine::Euler(0.0f, 0.0f, -90.0f));  // the cone's axis turned from +y to +x
  system.Play();
  const Vec3 axis = object.Rotation() * Vec3{0.0f, 1.0f, 0.0f};
  for (const auto& p : system.Particles()) {
    EXPECT_NEAR(glm::distance(p.position, Vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    EXPECT_LE(engine::Angle(p.velocity, axis), 30.0f + 1e-3f);
  }
  const Vec3 v0 = system.Particles()[0].velocity;
  // Two frames are 0.25 s, so a gravity of 4 takes 1 off the upward speed.
  Frames(2);
  EXPECT_NEAR(system.Particles()[0].velocity.y, v0.y - 4.0f * 0.25f, 1e-5f) << "gravity pulls down";
}

TEST_F(ParticlesTest, BurstsRepeatFromRunToRun) {
  std::vector<Vec3> first;
  for (int run = 0; run < 2; ++run) {
    // A new system is built for both runs, and its directions must not depend on what the first
    // run drew.
    ParticleSystem& system = Build();
    system.Play();
    std::vector<Vec3> velocities;
    for (const auto& p : system.Particles()) velocities.push_back(p.velocity);
    if (run == 0) {
      first = velocities;
    } else {
      EXPECT_EQ(velocities, first);
    }
  }
}

TEST_F(ParticlesTest, ColourFadesFromStartToEndOverALife) {
  ParticleSystem& system = Build();
  system.startColour = {1.0f, 0.0f, 0.0f, 1.0f};
  system.endColour = {0.0f, 0.0f, 1.0f, 0.0f};
  // Aged by hand to 0.25 s of a 0.5 s lifetime, halfway between the two colours.
  ParticleSystem::Particle p{{}, {}, 0.25f};
  const engine::Vec4 half = system.ColourOf(p);
  EXPECT_FLOAT_EQ(half.r, 0.5f);
  EXPECT_FLOAT_EQ(half.b, 0.5f);
  EXPECT_FLOAT_EQ(half.a, 0.5f);
  p.age = 2.0f;
  EXPECT_FLOAT_EQ(system.ColourOf(p).a, 0.0f) << "never past the end colour";
}

}  // namespace
