// The game playing itself, headless, over a world of its own (TinyWorld:
// level 4 cannot be solved, level 7 takes two swipes): the demo solves
// what can be solved, leaves what cannot, goes on through the end menu and
// comes back to the first level after the last; the move script presses its
// letters only when the board is at rest.
#include "app/autoplay.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_scenes.hpp"
#include "app/steered_platform.hpp"
#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"
#include "support/tiny_world.hpp"

namespace app {
namespace {

class AutoplayTest : public ::testing::Test {
 protected:
  AutoplayTest() {
    engine::SetLogEcho(false);
    tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    std::string error;
    content_ = LoadGameContent(world_.Path(), error);
    EXPECT_TRUE(content_) << error;
    if (content_) engine_.SetSceneList(GameScenes(*content_));
  }
  ~AutoplayTest() override {
    tilepath::Overlord::saveData.reset();
    tilepath::Overlord::menuChangeData.reset();
  }

  engine::EngineConfig Config() {
    engine::EngineConfig config;
    config.dataFolder = data_.Path();
    config.contentFolder = world_.Path();
    return config;
  }

  test::TinyWorld world_;
  std::unique_ptr<GameContent> content_;
  test::TempFolder data_;
  engine::HeadlessPlatform inner_;
  SteeredPlatform platform_{inner_};
  engine::Engine engine_{platform_, Config()};
};

TEST_F(AutoplayTest, TheDemoSolvesWhatItCanSkipsWhatItCannotAndGoesRound) {
  engine_.OpenScene(1);
  auto& demo = engine_.SurvivorScene().CreateObject("Demo").AddComponent<DemoPlayer>();
  demo.platform = &platform_;
  demo.content = content_.get();

  std::vector<int> visited{engine_.ActiveSceneIndex()};
  std::vector<int> movesPerLevel;
  int moves = 0;
  // Twelve levels of a few seconds each, and the first one again.
  for (int frame = 0; frame < 60 * 100 && visited.size() < 14; ++frame) {
    if (auto* controler = engine_.FindComponent<tilepath::GameControler>()) moves = controler->MoveCount();
    engine_.Step();
    if (engine_.ActiveSceneIndex() != visited.back()) {
      visited.push_back(engine_.ActiveSceneIndex());
      movesPerLevel.push_back(moves);
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}));
  // Shortest solutions, no swipe wasted; the hopeless level is left as it is.
  EXPECT_EQ(movesPerLevel, (std::vector<int>{1, 1, 1, 0, 1, 1, 2, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(demo.LevelsSolved(), 12);
  EXPECT_EQ(demo.Plan(test::TinyWorld::kHopelessLevel), std::nullopt);
  EXPECT_EQ(demo.Plan(test::TinyWorld::kTwoSwipeLevel), std::optional<std::string>("RD"));
}

TEST_F(AutoplayTest, TheMoveScriptWaitsForTheBoardToRestBeforeEachLetter) {
  engine_.OpenScene(test::TinyWorld::kTwoSwipeLevel);
  auto& script = engine_.SurvivorScene().CreateObject("Moves").AddComponent<MoveScript>();
  script.platform = &platform_;
  // Left moves nothing; down pressed while the piece still slid right would
  // be ignored by the board, and the level would stay open.
  script.keys = {engine::Key::Left, engine::Key::Right, engine::Key::Down};
  auto* controler = engine_.FindComponent<tilepath::GameControler>();
  ASSERT_NE(controler, nullptr);
  for (int frame = 0; frame < 600 && !controler->IsLevelCompleted(); ++frame) engine_.Step();
  EXPECT_EQ(script.Pressed(), 3u);
  EXPECT_EQ(controler->MoveCount(), 2);
  EXPECT_TRUE(controler->IsLevelCompleted());
}

}  // namespace
}  // namespace app
