// A level played end to end through its real components: the board, the
// input, the controller, the display and end menu, progress and the scene
// transitor, on the headless platform.
#include <stdexcept>
#include <string>
#include <vector>

#include "board/map.hpp"
#include "engine/button_focus.hpp"
#include "engine/files.hpp"
#include "level/game_controler.hpp"
#include "level/level_play_scene.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"

namespace {

using engine::Key;
using tilepath::GameControler;
using tilepath::Overlord;

// A loose piece left of a stopper above the gap: R puts it on the stopper, L
// takes it back, D drops it into the gap and solves the level. So "RD" solves
// in two moves and every "RL" before it adds two.
constexpr const char* kLevel = R"({
  "size": [3, 2],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [2, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [0, 1], "roads": [["L", "R"]]}
  ],
  "fields": [{"kind": "stopper", "cell": [1, 1]}],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]
})";

class LevelPlayTest : public ::testing::Test {
 protected:
  LevelPlayTest() : engine_(platform_, engine::EngineConfig{.dataFolder = folder_.Path()}) {
    engine::SetLogEcho(false);
    engine::ClearLog();
    Overlord::saveData.reset();
    Overlord::menuChangeData.reset();
    file_ = test::ParseTestLevel(kLevel);
    std::int32_t scene = 1;
    for (int w = 0; w < 2; ++w) {
      tilepath::WorldData world;
      world.ID = w;
      world.Name = "World " + std::to_string(w);
      world.ScoreToUnlock = 130 * w;
      for (int l = 0; l < 12; ++l) {
        tilepath::LevelData level;
        level.ID = l + 1;
        level.SceneID = scene++;
        level.pointsToUnlock = l == 11 ? 125 : 0;
        level.movesTo3 = 2;
        level.movesTo2 = 4;
        level.file = "test.json";
        world.levels.push_back(level);
      }
      list_.worlds.push_back(world);
    }
    std::vector<engine::SceneEntry> scenes;
    scenes.push_back({"menu", [](engine::Scene& s) {
                        tilepath::AddSceneTransitor(s);
                        s.CreateObject("menu marker");
                      }});
    for (const auto& world : list_.worlds) {
      for (const auto& level : world.levels) {
        scenes.push_back({"level", [this, &level, &world](engine::Scene& s) {
                            tilepath::BuildPlayableLevel(s, file_, level, world, list_);
                          }});
      }
    }
    engine_.SetSceneList(std::move(scenes));
  }
  ~LevelPlayTest() override {
    Overlord::saveData.reset();
    Overlord::menuChangeData.reset();
  }

  void StartAt(int scene) {
    engine_.OpenScene(scene);
    engine_.Step();
  }
  // A scene without them fails the test that asks (the exception is caught by
  // the test framework) instead of crashing every test after it.
  GameControler& Controler() { return Found(engine_.FindComponent<GameControler>(), "level controller"); }
  tilepath::Map& Board() { return Found(tilepath::Map::instance(), "board"); }
  template <class T>
  static T& Found(T* component, const char* what) {
    if (!component) throw std::runtime_error(std::string("the scene has no ") + what);
    return *component;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Step();
  }
  // Presses the keys one at a time, each once the board is at rest.
  void Play(const std::string& letters) {
    for (char c : letters) {
      platform_.PressKey(c == 'R' ? Key::Right : c == 'L' ? Key::Left : c == 'U' ? Key::Up : Key::Down);
      engine_.Step();
      for (int guard = 0; guard < 600 && !Board().MoveSettled(); ++guard) engine_.Step();
    }
  }
  tilepath::EndMenu* EndMenu() { return engine_.FindComponent<tilepath::EndMenu>(); }

  test::TempFolder folder_;
  engine::HeadlessPlatform platform_;
  engine::Engine engine_;
  tilepath::LevelFile file_;
  tilepath::WorldList list_;
};

TEST_F(LevelPlayTest, ASolvedLevelEarnsItsPointsSavesThemAndCountsThemIn) {
  Overlord::Load();
  Overlord::saveData->score = 120;
  StartAt(1);
  EXPECT_EQ(Controler().gameUIControler->moveCounterTxt->text, "Moves 0/2");
  Play("RLRD");  // four moves: 2 points
  ASSERT_TRUE(Controler().IsLevelCompleted());
  EXPECT_EQ(Controler().MoveCount(), 4);
  EXPECT_EQ(Overlord::saveData->score, 122);
  ASSERT_EQ(Overlord::saveData->levelSaveDatas.size(), 1u);
  EXPECT_EQ(Overlord::saveData->levelSaveDatas[0], (tilepath::LevelSaveData{0, 1, 2}));
  ASSERT_TRUE(Overlord::menuChangeData);
  EXPECT_EQ(Overlord::menuChangeData->lastScore, 120);
  EXPECT_EQ(Overlord::menuChangeData->levelSaveDatas[0], (tilepath::LevelSaveData{0, 1, 0}));

  // The record on disk says the same.
  const auto saved = std::move(Overlord::saveData);
  Overlord::Load();
  EXPECT_EQ(*Overlord::saveData, *saved);

  // Two barriers: the end menu opens 2.2 s after the completion and counts
  // from 120 to 122.
  Frames(60 * 2 + 10);  // 2.17 s
  EXPECT_FALSE(EndMenu());
  Frames(5);  // 2.25 s
  ASSERT_NE(EndMenu(), nullptr);
  EXPECT_EQ(EndMenu()->Score(), 120);
  Frames(120);
  EXPECT_EQ(EndMenu()->Score(), 122);
  EXPECT_EQ(EndMenu()->scoreTxt->text, "122");
}

TEST_F(LevelPlayTest, BetterAndWorseResultsOfTheSameLevel) {
  Overlord::Load();
  Overlord::saveData->score = 120;
  Overlord::saveData->levelSaveDatas.push_back({0, 1, 2});
  StartAt(1);
  Play("RD");  // 3 points, better
  EXPECT_EQ(Overlord::saveData->levelSaveDatas[0].points, 3);
  EXPECT_EQ(Overlord::saveData->score, 121);
  Frames(400);
  ASSERT_NE(EndMenu(), nullptr);
  EXPECT_EQ(EndMenu()->Score(), 121);

  // Restart and finish worse: nothing falls, nothing is counted in.
  EndMenu()->restartBtn->Click();
  Frames(120);
  ASSERT_FALSE(Controler().IsLevelCompleted());
  Play("RLRLRD");  // six moves: 1 point
  EXPECT_EQ(Overlord::saveData->levelSaveDatas[0].points, 3);
  EXPECT_EQ(Overlord::saveData->score, 121);
  // One change record over both completions.
  EXPECT_EQ(Overlord::menuChangeData->lastScore, 120);
  EXPECT_EQ(Overlord::menuChangeData->levelSaveDatas,
            (std::vector<tilepath::LevelSaveData>{{0, 1, 2}, {0, 1, 3}}));
  Frames(400);
  ASSERT_NE(EndMenu(), nullptr);
  EXPECT_EQ(EndMenu()->Score(), 121);
}

// The end menu shows the result as saved only once the save lasts: it waits
// for a platform still storing it, at most five seconds.
TEST_F(LevelPlayTest, TheEndMenuWaitsUntilTheSaveIsStored) {
  Overlord::Load();
  StartAt(1);
  platform_.SetStoringFiles(true);
  Play("RD");
  ASSERT_TRUE(Controler().IsLevelCompleted());
  Frames(60 * 3);  // past the 2.2 s
  EXPECT_FALSE(EndMenu());
  platform_.SetStoringFiles(false);
  Frames(2);
  ASSERT_NE(EndMenu(), nullptr);

  // A storage that never answers holds it up five seconds.
  EndMenu()->restartBtn->Click();
  Frames(120);
  platform_.SetStoringFiles(true);
  Play("RD");
  Frames(60 * 7);  // 7 s: the 2.2 s and 4.8 s more
  EXPECT_FALSE(EndMenu());
  Frames(30);
  EXPECT_NE(EndMenu(), nullptr);
}

TEST_F(LevelPlayTest, SwipesAreDroppedWhileBlocksMoveAndAfterCompletion) {
  Overlord::Load();
  StartAt(1);
  platform_.PressKey(Key::Right);
  engine_.Step();
  ASSERT_TRUE(Board().BlocksMoving());
  platform_.PressKey(Key::Left);  // while sliding: dropped, not queued
  Frames(60);
  EXPECT_EQ(Controler().MoveCount(), 1);
  Play("D");
  ASSERT_TRUE(Controler().IsLevelCompleted());
  Play("L");
  Frames(30);
  EXPECT_EQ(Controler().MoveCount(), 2);
}

TEST_F(LevelPlayTest, TheNextLevelIsOfferedByTheTotalBeforeThisCompletion) {
  Overlord::Load();
  const struct {
    int scene;
    int score;
    bool offered;
  } cases[] = {
      {11, 124, false},                    // level 11 of world 0: level 12 needs 125
      {11, 125, true},  {12, 129, false},  // level 12: world 1 needs 130
      {12, 130, true},  {24, 500, false},  // the last level of the last world
  };
  for (const auto& c : cases) {
    Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    Overlord::saveData->score = c.score;
    Overlord::saveData->unlockedWorlds = {0, 1};
    StartAt(c.scene);
    Play("RD");
    Frames(200);
    EXPECT_EQ(Controler().NextLevelOffered(), c.offered) << "scene " << c.scene << " score " << c.score;
    ASSERT_NE(EndMenu(), nullptr) << "scene " << c.scene;
    EXPECT_EQ(EndMenu()->nextBtn->interactable, c.offered);
  }
}

TEST_F(LevelPlayTest, ButtonsAndEscapeChangeScenesThroughTheTransitorOnce) {
  Overlord::Load();
  StartAt(0);  // the menu's transitor is the one that survives
  auto* transitor = tilepath::SceneTransitor::instance();
  ASSERT_NE(transitor, nullptr);
  transitor->LoadScene(1);
  Frames(120);
  ASSERT_EQ(engine_.ActiveSceneIndex(), 1);

  Controler().gameUIControler->gameButtonManager->restartBtn->Click();
  Controler().gameUIControler->gameButtonManager->backBtn->Click();  // ignored: a change is under way
  Frames(120);
  EXPECT_EQ(engine_.ActiveSceneIndex(), 1) << "restarted";

  Play("RD");
  Frames(200);
  ASSERT_NE(EndMenu(), nullptr);
  EndMenu()->nextBtn->Click();
  EndMenu()->nextBtn->Click();
  Frames(120);
  EXPECT_EQ(engine_.ActiveSceneIndex(), 2);

  platform_.PressKey(Key::Escape);
  Frames(120);
  EXPECT_EQ(engine_.ActiveSceneIndex(), 0);
}

// The end menu from the keyboard or a controller: the arrows move a rim along
// the buttons that accept clicks, Enter presses the one it marks.
TEST_F(LevelPlayTest, TheEndMenusButtonsAreChosenWithTheArrowsAndPressedWithEnter) {
  Overlord::Load();
  Overlord::saveData->score = 0;  // so that the next level of world 0's last is not offered
  StartAt(0);
  tilepath::SceneTransitor::instance()->LoadScene(12);
  Frames(120);
  ASSERT_EQ(engine_.ActiveSceneIndex(), 12);
  Play("RD");
  Frames(200);
  ASSERT_NE(EndMenu(), nullptr);
  ASSERT_FALSE(EndMenu()->nextBtn->interactable);
  auto* focus = engine_.FindComponent<engine::ButtonFocus>();
  ASSERT_NE(focus, nullptr);
  ASSERT_TRUE(focus->highlight);
  const engine::Object& rim = focus->highlight->GetObject();
  EXPECT_EQ(focus->Focused(), -1) << "nothing chosen before a key";
  EXPECT_FALSE(rim.ActiveSelf());

  const struct {
    Key key;
    int focused;
  } steps[] = {
      {Key::Right, 0},  // the first button: restart
      {Key::Right, 1},  // menu
      {Key::Right, 1},  // next refuses clicks: the end of the row
      {Key::Left, 0},  {Key::Left, 0}, {Key::Down, 1},
  };
  for (const auto& step : steps) {
    platform_.PressKey(step.key);
    Frames(2);
    EXPECT_EQ(focus->Focused(), step.focused);
  }
  ASSERT_TRUE(rim.ActiveSelf());
  const engine::Rect button = EndMenu()->menuBtn->GetComponent<engine::RectTransform>()->ScreenRect();
  const engine::Rect around = focus->highlight->ScreenRect();
  EXPECT_LT(around.min.x, button.min.x);
  EXPECT_GT(around.max.x, button.max.x);
  EXPECT_NEAR(around.Centre().x, button.Centre().x, 0.5f);

  platform_.PressKey(Key::Enter);
  Frames(120);
  EXPECT_EQ(engine_.ActiveSceneIndex(), 0) << "Enter pressed the menu button";
}

TEST_F(LevelPlayTest, EnteringAWorldByItsLevelUnlocksIt) {
  Overlord::Load();
  StartAt(13);  // world 1, level 1
  EXPECT_EQ(Overlord::saveData->unlockedWorlds, (std::vector<std::int32_t>{0, 1}));
  const auto saved = std::move(Overlord::saveData);
  Overlord::Load();
  EXPECT_EQ(Overlord::saveData->unlockedWorlds, (std::vector<std::int32_t>{0, 1})) << "and saved";
}

TEST_F(LevelPlayTest, WithoutProgressTheLevelStillEndsButNothingIsSaved) {
  StartAt(1);
  Play("RD");
  ASSERT_TRUE(Controler().IsLevelCompleted());
  const auto& lines = engine::LoggedLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "No save data, level completed"), lines.end());
  EXPECT_FALSE(engine::FileExists(folder_.File("save1.dqx")));
  Frames(400);
  ASSERT_NE(EndMenu(), nullptr);
  EXPECT_EQ(EndMenu()->Score(), 3) << "counted up from 0";
  EXPECT_FALSE(EndMenu()->nextBtn->interactable);
  // A level scene whose transitor is gone cannot go on to the next level.
  ASSERT_NE(tilepath::SceneTransitor::instance(), nullptr);
  tilepath::SceneTransitor::instance()->GetObject().Destroy();
  Frames(1);
  ASSERT_NE(EndMenu(), nullptr);
  EndMenu()->nextBtn->interactable = true;
  EndMenu()->nextBtn->Click();
  EXPECT_EQ(engine_.ActiveSceneIndex(), 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "No scene transitor but level completed"), lines.end());
}

}  // namespace
