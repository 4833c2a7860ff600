#include "level/game_input_manager.hpp"

#include <vector>

#include "support/headless_engine.hpp"

namespace {

using engine::IVec2;
using engine::Key;
using engine::Vec2;
using tilepath::GameInputManager;

class GameInputTest : public test::HeadlessEngine {
 protected:
  void SetUp() override {
    Open([this](engine::Scene& scene) {
      input_ = &scene.CreateObject("input").AddComponent<GameInputManager>();
      input_->swipeTreshold = 10.0f;
    });
    subscription_ = input_->SwipeStream().Subscribe([this](const IVec2& d) { heard_.push_back(d); });
  }
  GameInputManager* input_ = nullptr;
  engine::Subscription subscription_;
  std::vector<IVec2> heard_;
};

TEST_F(GameInputTest, DragsBecomeDirectionsByAngleAndThreshold) {
  const struct {
    Vec2 drag;
    IVec2 direction;
  } cases[] = {
      {{10, 9}, {1, 0}},                     // about 48 degrees from up: sideways
      {{3, 10}, {0, 1}},                     // about 17 degrees: up
      {{-10, -9}, {-1, 0}},                  // about 132 degrees: sideways
      {{0, -12}, {0, -1}},                   // straight down
      {{6, 7}, {0, 0}},                      // 9.2 pixels: below the threshold
      {{10, 0}, {1, 0}},                     // exactly the threshold counts
      {{-7.0710678f, 7.0710678f}, {-1, 0}},  // exactly 45 degrees counts as sideways
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameInputManager::DirectionOf(c.drag, 10.0f), c.direction) << c.drag.x << "," << c.drag.y;
  }
}

TEST_F(GameInputTest, ASwipePublishesEveryFrameWhileHeldPastTheThreshold) {
  platform_.InputAt(0).TouchDown(0, {100, 100});
  platform_.InputAt(1).TouchMove(0, {103, 104});  // 5 pixels: nothing yet
  platform_.InputAt(2).TouchMove(0, {130, 104});  // past the threshold: right
  // held there for four more frames, then drawn upwards, then lifted
  platform_.InputAt(7).TouchMove(0, {100, 140});
  platform_.InputAt(8).TouchUp(0, {100, 140});
  Frames(1);
  EXPECT_TRUE(heard_.empty()) << "nothing in the frame the touch begins";
  Frames(1);
  EXPECT_TRUE(heard_.empty());
  Frames(5);
  EXPECT_EQ(heard_, std::vector<IVec2>(5, IVec2(1, 0)));
  Frames(1);
  EXPECT_EQ(heard_.back(), IVec2(0, 1)) << "each frame's direction is chosen afresh";
  heard_.clear();
  Frames(3);
  EXPECT_TRUE(heard_.empty()) << "a lifted finger publishes nothing more";
}

TEST_F(GameInputTest, AShortDragThatEndsPublishesNothing) {
  platform_.Swipe({50, 50}, {{2, 2}, {3, 1}});
  Frames(5);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(GameInputTest, KeysPublishOncePerPressAndOneAFrame) {
  platform_.InputAt(0).KeyDown(Key::Up);
  platform_.InputAt(0).KeyDown(Key::Left);  // same frame: only up
  platform_.InputAt(2).KeyDown(Key::D);     // held keys do not repeat; letters work too
  platform_.InputAt(4).KeyUp(Key::Up);
  Frames(6);
  EXPECT_EQ(heard_, (std::vector<IVec2>{{0, 1}, {1, 0}}));
}

}  // namespace
