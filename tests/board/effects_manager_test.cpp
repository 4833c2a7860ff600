// The level's effects: the pool of road connection effects and the barrier
// demolition.
#include <gtest/gtest.h>

#include <vector>

#include "board/board_fixture.hpp"

namespace boardtest {
namespace {

class EffectsManagerTest : public BoardTest {
 protected:
  void Play(Vec3 at = {1.0f, 0.0f, 0.5f}) {
    effects().InstantiateRoadConenctionEffect(at, engine::kIdentity);
  }
  std::size_t PoolSize() { return effects().RoadConnectionEffects().size(); }
  engine::Object& Effect(std::size_t i) { return effects().RoadConnectionEffects().at(i)->GetObject(); }
};

TEST_F(EffectsManagerTest, ThePoolReusesFreeEffectsAndGrowsWhenAllAreBusy) {
  EffectsSetup setup;
  setup.startingCount = 2;
  setup.pooled = true;
  Build({1, 1}, nullptr, 0, setup);
  ASSERT_EQ(PoolSize(), 2u);
  EXPECT_EQ(tilepath::EffectsManager::Instance(), &effects());
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(Effect(i).Parent(), &effects().GetObject());

  Play({3.0f, 0.5f, 1.5f});
  EXPECT_TRUE(Effect(0).ActiveSelf());
  EXPECT_EQ(Effect(0).LocalPosition(), Vec3(3.0f, 0.5f, 1.5f));
  Play();
  EXPECT_TRUE(Effect(1).ActiveSelf());
  Play();  // both busy: a third is made
  EXPECT_EQ(PoolSize(), 3u);
  EXPECT_EQ(effects().RoadConnectionEffects()[2]->PlayCount(), 1);
  EXPECT_EQ(Plays("Connection"), 3) << "every call requests the sound once";

  Frames(60);  // the bursts end and switch their objects off
  Play();
  EXPECT_EQ(PoolSize(), 3u);
  EXPECT_EQ(effects().RoadConnectionEffects()[0]->PlayCount(), 2) << "the first free effect is reused";
}

TEST_F(EffectsManagerTest, TheFirstFreeEffectIsTaken) {
  EffectsSetup setup;
  setup.startingCount = 4;
  setup.pooled = true;
  Build({1, 1}, nullptr, 0, setup);
  Effect(0).SetActive(true);
  Effect(2).SetActive(true);
  Play();
  EXPECT_EQ(effects().RoadConnectionEffects()[1]->PlayCount(), 1);
  EXPECT_EQ(effects().RoadConnectionEffects()[3]->PlayCount(), 0);
  EXPECT_EQ(PoolSize(), 4u);
}

TEST_F(EffectsManagerTest, AnEmptyPoolMakesItsFirstEffectOnDemand) {
  Build({1, 1}, nullptr);  // no starting effects
  EXPECT_EQ(PoolSize(), 0u);
  Play();
  EXPECT_EQ(PoolSize(), 1u);
  Play();
  EXPECT_EQ(PoolSize(), 2u) << "an effect that stays on is never free";
  EXPECT_EQ(Plays("Connection"), 2);
}

TEST_F(EffectsManagerTest, BarriersGoOneByOneAfterAPause) {
  struct Case {
    std::vector<Vec3> barriers;
  };
  for (const Case& c : {Case{{{1.5f, 0.0f, -1.0f}, {2.5f, 0.0f, -1.0f}, {4.0f, 0.0f, 3.5f}}}, Case{{}}}) {
    EffectsSetup setup;
    setup.barriers = c.barriers;
    Build({1, 1}, nullptr, 0, setup);
    EXPECT_EQ(effects().RoadBarrierCount(), static_cast<int>(c.barriers.size()));
    const long long start = engine_.FrameCount();
    effects().DestroyBarriers();
    std::vector<long long> gone;
    std::vector<Vec3> burstAt;
    std::vector<bool> seen(c.barriers.size(), false);
    long long ended = -1;
    for (int f = 0; f < 60; ++f) {
      Frames(1);
      for (std::size_t i = 0; i < c.barriers.size(); ++i) {
        if (!seen[i] && !effects().roadBarrier[i]->ActiveSelf()) {
          seen[i] = true;
          gone.push_back(engine_.FrameCount() - start);
          burstAt.push_back(effects().BarrierDestroyPS()->GetObject().LocalPosition());
        }
      }
      if (ended < 0 && effects().RunningTaskCount() == 0) ended = engine_.FrameCount() - start;
    }
    // 0.3 s, then 0.1 s apart: frames 18, 24, 30; the task ends 0.1 s after
    // the last barrier (0.3 s without any).
    std::vector<long long> expected;
    for (std::size_t i = 0; i < c.barriers.size(); ++i)
      expected.push_back(18 + 6 * static_cast<long long>(i));
    EXPECT_EQ(gone, expected);
    EXPECT_EQ(burstAt, c.barriers) << "the burst plays where each barrier stood";
    std::vector<long long> explosions;
    for (long long frame : PlayFrames("Explosion")) explosions.push_back(frame - start);
    EXPECT_EQ(explosions, expected);
    EXPECT_EQ(effects().BarrierDestroyPS()->PlayCount(), static_cast<int>(c.barriers.size()));
    EXPECT_EQ(ended, 18 + 6 * static_cast<long long>(c.barriers.size()));
  }
}

}  // namespace
}  // namespace boardtest
