// The menu's slide input and its point-gained bursts.
#include <string>
#include <vector>

#include "menu/menu_input_manager.hpp"
#include "menu/menu_particle_manager.hpp"
#include "menu/menu_scene.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using tilepath::MenuInputManager;
using tilepath::MenuParticleManager;

class MenuInputTest : public test::HeadlessEngine {
 protected:
  void SetUp() override {
    Open([this](engine::Scene& scene) {
      input_ = &scene.CreateObject("input").AddComponent<MenuInputManager>();
      input_->slideTreshold = 50.0f;
    });
    subscription_ = input_->SlideStream().Subscribe([this](const bool& right) {
      published_.push_back(right);
      frames_.push_back(engine_.FrameCount());
    });
    Frames(1);
  }

  MenuInputManager* input_ = nullptr;
  engine::Subscription subscription_;
  std::vector<bool> published_;
  std::vector<long long> frames_;
};

TEST_F(MenuInputTest, ASlideCountsOnceItsMovementReachesTheThresholdWithinThirtyDegreesOfLevel) {
  const struct {
    std::vector<Vec2> moves;  // one per frame, the finger lifted after the last
    std::vector<bool> published;
    int atMove;  // the move in whose frame the value comes (1 = first)
  } cases[] = {
      {{{30, 0}}, {}, 0},                          // too short
      {{{60, 0}}, {true}, 1},                      // right: the world on the left
      {{{20, 0}, {20, 0}, {20, 0}}, {true}, 3},    // the movement adds up
      {{{60, 30}}, {true}, 1},                     // about 26.6 degrees
      {{{-60, 30}}, {false}, 1},                   // about 153.4 degrees
      {{{-60, -10}}, {false}, 1},                  // about -170.5 degrees
      {{{40, 60}}, {}, 0},                         // about 56.3 degrees: too steep
      {{{40, 60}, {200, 0}}, {}, 0},               // and the touch yields nothing more
      {{{60, 0}, {60, 0}, {-300, 0}}, {true}, 1},  // one value per touch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.published) + " after " + std::to_string(c.moves.size()) +
                 " moves");
    published_.clear();
    frames_.clear();
    const long long before = engine_.FrameCount();
    platform_.Swipe({270, 480}, c.moves);
    Frames(static_cast<int>(c.moves.size()) + 2);
    EXPECT_EQ(published_, c.published);
    if (!c.published.empty()) {
      ASSERT_EQ(frames_.size(), 1u);
      EXPECT_EQ(frames_[0], before + 1 + c.atMove) << "published while the finger is still down";
    }
  }
}

TEST_F(MenuInputTest, ACancelledTouchEndsItsSlideWithoutPublishing) {
  // The system cancels a touch that has moved a little; a new finger comes
  // down at once and slides. Only the new finger's slide counts: the
  // cancelled one does not go on adding up the new finger's movement.
  platform_.InputAt(0).TouchDown(0, {100, 100});
  platform_.InputAt(1).TouchMove(0, {110, 100});
  platform_.InputAt(2).TouchCancel(0);
  platform_.InputAt(3).TouchDown(1, {300, 100});
  platform_.InputAt(4).TouchMove(1, {230, 100});
  platform_.InputAt(5).TouchUp(1, {230, 100});
  Frames(3);
  EXPECT_TRUE(published_.empty());
  Frames(4);
  EXPECT_EQ(published_, std::vector<bool>{false});
}

// The bursts of the real menu scene.
class MenuParticleTest : public test::HeadlessEngine {
 protected:
  MenuParticleTest() { worlds_.worlds.resize(1); }
  ~MenuParticleTest() override {
    tilepath::Overlord::saveData.reset();
    tilepath::Overlord::menuChangeData.reset();
  }
  void SetUp() override {
    tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    Open([this](engine::Scene& scene) { tilepath::BuildMenuScene(scene, worlds_); });
    Frames(1);
    manager_ = MenuParticleManager::instance();
    ASSERT_NE(manager_, nullptr);
    ASSERT_TRUE(manager_->pointGainedParticles);
  }
  int Plays() const { return manager_->pointGainedParticles->PlayCount(); }
  Vec3 Place() const { return manager_->pointGainedParticles->GetObject().Position(); }

  tilepath::WorldList worlds_;
  MenuParticleManager* manager_ = nullptr;
};

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected) {
  if (glm::distance(actual, expected) < 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST_F(MenuParticleTest, BurstsPlayOneFrameLaterThenEveryTenthOfASecondInRequestOrder) {
  // A 540 x 960 screen seen by an orthographic camera 5 units high (half
  // height) at the origin; each burst stands one unit in front of it.
  manager_->RequestPointGainedParticles({270, 480});
  manager_->RequestPointGainedParticles({540, 960});
  manager_->RequestPointGainedParticles({0, 0});
  EXPECT_EQ(Plays(), 0);
  std::vector<long long> playedAt;
  std::vector<Vec3> places;
  const long long start = engine_.FrameCount();
  for (int i = 0; i < 40; ++i) {
    const int before = Plays();
    Frames(1);
    if (Plays() > before) {
      playedAt.push_back(engine_.FrameCount() - start);
      places.push_back(Place());
    }
  }
  EXPECT_EQ(playedAt, (std::vector<long long>{1, 7, 13}));  // 0.1 s = 6 frames at 60 fps
  ASSERT_EQ(places.size(), 3u);
  EXPECT_TRUE(Near(places[0], {0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(Near(places[1], {2.8125f, 5.0f, 1.0f}));
  EXPECT_TRUE(Near(places[2], {-2.8125f, -5.0f, 1.0f}));
  EXPECT_EQ(manager_->Pending(), 0u);

  // After the queue ran empty, a new request starts the launching again.
  manager_->RequestPointGainedParticles({270, 480});
  Frames(1);
  EXPECT_EQ(Plays(), 4);
}

}  // namespace
