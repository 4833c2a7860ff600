// The game at rest costs almost nothing: over the shipped content, the idle
// menu is drawn a handful of times in 300 frames and a level with nothing
// moving but its setting's slow life only at that life's own low rate, while
// a slide is drawn in every frame it moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_scenes.hpp"
#include "board/block.hpp"
#include "board/map.hpp"
#include "board/special_field.hpp"
#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "look/ambient_motion.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"

namespace {

class DrawnFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogEcho(false);
    std::string error;
    content_ = app::LoadGameContent(TILEPATH_CONTENT_DIR, error);
    ASSERT_TRUE(content_) << error;
    // Progress in memory that is not a first run: the menu stays on screen.
    tilepath::Overlord::menuChangeData.reset();
    tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    platform_.SetKeepsUndrawnFrames(true);
    engine_ = std::make_unique<engine::Engine>(platform_, engine::EngineConfig{.dataFolder = data_.Path()});
    engine_->SetSceneList(app::GameScenes(*content_, ""));
  }
  void TearDown() override {
    engine_.reset();
    tilepath::Overlord::saveData.reset();
    tilepath::Overlord::menuChangeData.reset();
  }

  // Frames drawn among the next `count`.
  long long DrawnIn(int count) {
    const long long before = engine_->FramesDrawn();
    for (int i = 0; i < count; ++i) engine_->Step();
    return engine_->FramesDrawn() - before;
  }

  test::TempFolder data_;
  std::unique_ptr<app::GameContent> content_;
  engine::HeadlessPlatform platform_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(DrawnFrames, TheMenuAndALevelAtRestAreDrawnAHandfulOfTimes) {
  engine_->OpenScene(0);
  EXPECT_LE(DrawnIn(300), 5) << "the menu";
  // Levels without a tip (a tip's looping picture is drawn as it moves):
  // 300 frames are 5 s, in which the setting moves kRate times a second.
  const auto ambientSteps = static_cast<long long>(5.0f * tilepath::AmbientMotion::kRate);
  // Meadow's fields stand still; the Marsh's water and reeds move.
  for (const auto& [scene, moves] : {std::pair{2, false}, std::pair{40, true}}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    engine_->OpenScene(scene);
    const long long drawn = DrawnIn(300);
    EXPECT_LE(drawn, moves ? ambientSteps + 5 : 5);
    if (moves) {
      EXPECT_GE(drawn, ambientSteps / 2) << "the setting stands still";
    }
  }
}

TEST_F(DrawnFrames, ABeltLevelAtRestDrawsItsScrollInAThirdOfTheFrames) {
  // Harbour's second level: belts and no tip.
  const int scene = 1 + 5 * 12 + 1;
  ASSERT_GT(engine_->SceneCount(), scene);
  engine_->OpenScene(scene);
  ASSERT_FALSE(engine_->FindComponents<tilepath::ConveyorBelt>().empty());
  DrawnIn(60);
  const long long drawn = DrawnIn(600);
  EXPECT_LE(drawn, 600 / 3 + 5);
  EXPECT_GE(drawn, 600 / 3 - 5) << "the belts still scroll";
}

TEST_F(DrawnFrames, ASlideIsDrawnInEveryFrameItMoves) {
  engine_->OpenScene(1);
  DrawnIn(30);
  auto* map = engine_->FindComponent<tilepath::Map>();
  ASSERT_NE(map, nullptr);
  const auto positions = [&] {
    std::vector<engine::Vec3> at;
    for (const tilepath::Block* block : engine_->FindComponents<tilepath::Block>()) {
      at.push_back(block->GetObject().Position());
    }
    return at;
  };
  platform_.PressKey(engine::Key::Down);
  engine_->Step();
  int moved = 0;
  for (int frame = 0; map->BlocksMoving() && frame < 600; ++frame) {
    const std::vector<engine::Vec3> before = positions();
    const long long drawn = DrawnIn(1);
    if (positions() == before) continue;
    ++moved;
    EXPECT_EQ(drawn, 1) << "frame " << frame << " of the slide";
  }
  EXPECT_GT(moved, 3) << "the key moved a block";
}

}  // namespace
