// A level played end to end through its real components: the board, the
// input, the controller, the display and end menu, progress and the scene
// transitor, on the headless platform.
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/map.hpp"
#include "engine/button_focus.hpp"
#include "engine/files.hpp"
#include "level/end_menu.hpp"
#include "level/game_controler.hpp"
#include "level/game_ui_controler.hpp"
#include "level/level_play_scene.hpp"
#include "level/solve_show.hpp"
#include "progress/daily_record.hpp"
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
    // The daily puzzle's scene, after every level.
    daily_.ID = 1;
    daily_.SceneID = scene;
    daily_.movesTo3 = 2;
    daily_.movesTo2 = 4;
    dailyWorld_.ID = 1;
    dailyWorld_.Name = "Daily";
    dailyWorld_.levels.push_back(daily_);
    scenes.push_back({"daily", [this](engine::Scene& s) {
                        const auto parts =
                            tilepath::BuildPlayableLevel(s, file_, dailyWorld_.levels[0], dailyWorld_, list_);
                        parts.controler->dailyDay = kDailyDay;
                      }});
    engine_.SetSceneList(std::move(scenes));
  }
  static constexpr std::int32_t kDailyDay = 20818;  // 2026-12-31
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
      platform_.PressKey(c == 'R'   ? Key::Right
                         : c == 'L' ? Key::Left
                         : c == 'U' ? Key::Up
                         : c == 'Z' ? Key::Z
                                    : Key::Down);
      engine_.Step();
      if (c == 'Z') {
        Changed();
        continue;
      }
      for (int guard = 0; guard < 600 && !Board().MoveSettled(); ++guard) engine_.Step();
    }
  }
  tilepath::EndMenu* EndMenu() { return engine_.FindComponent<tilepath::EndMenu>(); }
  // The board as a player sees it: each cell's block and its roads, then the
  // move counter and the stars of the display.
  std::string BoardText() {
    std::string text;
    const tilepath::Map& board = Board();
    for (int y = board.mapSize.y - 1; y >= 0; --y) {
      for (int x = 0; x < board.mapSize.x; ++x) {
        const tilepath::Block* block = board.GetBlock(x, y);
        text += block ? (block->IsStatic() ? "#" : "o") : ".";
        if (block) {
          for (const auto& road : block->roads) {
            for (const auto& end : road.Ends()) text += tilepath::FormatEnd(end);
          }
        }
        text += " ";
      }
      text += "\n";
    }
    const tilepath::GameUIControler& hud = *Controler().gameUIControler;
    text += hud.moveCounterTxt->text + " " + hud.budgetTxt->text;
    for (const auto& sign : hud.signImages) text += sign->GetObject().ActiveSelf() ? " *" : " -";
    return text + " count " + std::to_string(Controler().MoveCount());
  }
  // Runs frames until no scene change (an undo's) is under way.
  void Changed() {
    for (int guard = 0; guard < 600; ++guard) {
      const tilepath::SceneTransitor* transitor = tilepath::SceneTransitor::instance();
      if (!(transitor && transitor->IsLoading()) && !Controler().Replaying() && Board().MoveSettled()) return;
      engine_.Step();
    }
    ADD_FAILURE() << "the scene change did not end";
  }
  int Plays(const std::string& clip) { return test::PlayCount(platform_.Recorder(), clip); }

  test::TempFolder folder_;
  engine::HeadlessPlatform platform_;
  engine::Engine engine_;
  tilepath::LevelFile file_;
  tilepath::WorldList list_;
  tilepath::LevelData daily_;
  tilepath::WorldData dailyWorld_;
};

TEST_F(LevelPlayTest, ADailyPuzzleKeepsItsResultInTheDailyRecordAlone) {
  Overlord::Load();
  Overlord::saveData->score = 120;
  const tilepath::GameSaveData progress = *Overlord::saveData;
  const std::string path = engine::JoinPath(folder_.Path(), tilepath::kDailyFileName);
  StartAt(25);
  EXPECT_EQ(Controler().gameUIControler->levelDataTxt->text, "Daily");
  Play("RLRD");  // four moves: two stars
  Frames(300);
  std::string error;
  EXPECT_EQ(tilepath::LoadDailyRecord(path, error), (tilepath::DailyRecord{{{kDailyDay, 2, 4}}})) << error;
  EXPECT_FALSE(Controler().NextLevelOffered());
  // Again, better: the day's record rises; a worse try leaves it.
  StartAt(25);
  Play("RD");
  Frames(300);
  StartAt(25);
  Play("RLRLRD");
  Frames(300);
  EXPECT_EQ(tilepath::LoadDailyRecord(path, error), (tilepath::DailyRecord{{{kDailyDay, 3, 2}}})) << error;
  // The progress record is as it was: no level, no world unlocked, no score.
  EXPECT_EQ(*Overlord::saveData, progress);
  EXPECT_FALSE(Overlord::menuChangeData);
  // A daily record that cannot be read is left as it is.
  { std::ofstream(path, std::ios::binary) << "broken"; }
  StartAt(25);
  Play("RD");
  Frames(300);
  EXPECT_FALSE(tilepath::LoadDailyRecord(path, error));
}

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
      {Key::Right, 2},  // next, in the middle, refuses clicks: menu
      {Key::Right, 2},  // the end of the row
      {Key::Left, 0},  {Key::Left, 0}, {Key::Down, 2},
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

// A swipe that moves nothing: every loose tile bumps towards it and comes back
// to its cell, with a soft sound; the move does not count.
TEST_F(LevelPlayTest, ASwipeThatMovesNothingNudgesTheTilesAgainstWhatStopsThem) {
  Overlord::Load();
  StartAt(1);
  platform_.Recorder().ClearPlays();
  const tilepath::Block& loose = *Board().GetBlock(0, 1);  // up is the board's edge
  const engine::Vec3 rest = loose.GetObject().LocalPosition();
  platform_.PressKey(Key::Up);
  Frames(3);
  const engine::Vec3 bumped = loose.GetObject().LocalPosition();
  EXPECT_GT(bumped.z, rest.z) << "towards the swipe (up is +z)";
  EXPECT_LE(bumped.z - rest.z, tilepath::Block::kNudgeDistance + 1e-4f) << "a bump, not a move";
  EXPECT_EQ(bumped.x, rest.x);
  EXPECT_EQ(Plays("bump"), 1);
  EXPECT_EQ(Plays("slide"), 0);
  EXPECT_FALSE(Board().BlocksMoving()) << "a nudge is not a move: the next swipe is taken at once";
  Frames(20);
  EXPECT_EQ(loose.GetObject().LocalPosition(), rest);
  EXPECT_EQ(Controler().MoveCount(), 0);
  EXPECT_EQ(Board().GetBlock(0, 1), &loose);
  // A finger held up past the threshold swipes again every frame: one bump,
  // played out while it stays down, and a new touch bumps again.
  for (int touch = 1; touch <= 2; ++touch) {
    SCOPED_TRACE("touch " + std::to_string(touch));
    std::vector<engine::Vec2> held(40, engine::Vec2(0.0f));
    held.front() = {0.0f, 120.0f};
    platform_.Swipe({270.0f, 480.0f}, held);
    Frames(30);
    EXPECT_EQ(Plays("bump"), 1 + touch);
    EXPECT_EQ(loose.GetObject().LocalPosition(), rest) << "back at rest with the finger still down";
    Frames(15);
  }
  EXPECT_EQ(Controler().MoveCount(), 0);
  // A real move right after a nudge starts from the tile's cell and ends on
  // the next.
  platform_.PressKey(Key::Left);
  Frames(2);
  Play("R");
  EXPECT_EQ(Controler().MoveCount(), 1);
  EXPECT_EQ(Board().GetBlock(1, 1), &loose);
  EXPECT_EQ(loose.GetObject().LocalPosition(), rest + engine::Vec3(1.0f, 0.0f, 0.0f));
}

// Undo takes the last move back, as often as asked: the board, the move
// counter and the stars are those of the level restarted and played without
// that move.
TEST_F(LevelPlayTest, UndoGivesTheBoardOfARestartAndTheEarlierMoves) {
  Overlord::Load();
  const struct {
    std::string played;
    std::string same;  // the moves that give the same board
  } cases[] = {
      {"RZ", ""}, {"RLZ", "R"}, {"RLRLRZ", "RLRL"}, {"RLRZZ", "R"}, {"RLZRZ", "R"}, {"RLRLRZZZ", "RL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.played);
    StartAt(1);
    Play(c.same);
    const std::string expected = BoardText();
    StartAt(1);
    Play(c.played);
    EXPECT_EQ(BoardText(), expected);
    EXPECT_FALSE(Controler().Replaying());
    EXPECT_EQ(engine_.TimeScale(), 1.0) << "game time runs normally again";
    EXPECT_LE(tilepath::SceneTransitor::instance()->transitionImg->colour.a, 0.0f) << "uncovered";
  }
  // The moves are the level's own: after an undo it is solved as before.
  StartAt(1);
  Play("RLZD");
  EXPECT_TRUE(Controler().IsLevelCompleted());
  EXPECT_EQ(Controler().MoveCount(), 2);
  EXPECT_EQ(Overlord::saveData->levelSaveDatas.back().points, 3);
}

// The undo button: not there before the first move, there from it on, taking
// taps only while the board rests, gone once the level is solved; undoing
// makes no sound of the replayed moves.
TEST_F(LevelPlayTest, UndoIsOfferedFromTheFirstMoveUntilTheLevelIsSolved) {
  Overlord::Load();
  StartAt(1);
  engine::Button& undo = *Controler().gameUIControler->gameButtonManager->undoBtn;
  Frames(1);
  EXPECT_FALSE(undo.GetObject().ActiveInHierarchy());
  platform_.PressKey(Key::Z);  // nothing to take back
  Frames(2);
  EXPECT_FALSE(tilepath::SceneTransitor::instance()->IsLoading());
  platform_.PressKey(Key::Right);
  Frames(2);
  EXPECT_TRUE(undo.GetObject().ActiveInHierarchy());
  EXPECT_FALSE(undo.interactable) << "not while the tile slides";
  Play("");
  for (int guard = 0; guard < 60 && !Board().MoveSettled(); ++guard) Frames(1);
  Frames(1);
  EXPECT_TRUE(undo.interactable);
  Play("L");
  platform_.Recorder().ClearPlays();
  ASSERT_TRUE(Controler().gameUIControler->gameButtonManager->undoBtn->Click());
  Changed();
  EXPECT_EQ(Controler().MoveCount(), 1);
  EXPECT_EQ(Plays("slide"), 0) << "the replayed move is silent";
  engine::Button& again = *Controler().gameUIControler->gameButtonManager->undoBtn;
  Frames(1);
  EXPECT_TRUE(again.GetObject().ActiveInHierarchy());
  Play("D");
  ASSERT_TRUE(Controler().IsLevelCompleted());
  Frames(1);
  EXPECT_FALSE(again.GetObject().ActiveInHierarchy());
}

// The reward of a solve, in order within the design's wait: the light along
// the road with its joins flashing, then the stars one by one with their
// rising sound, then the barriers, then the end menu saying why.
TEST_F(LevelPlayTest, ASolveIsRewardedInOrderBeforeTheEndMenu) {
  Overlord::Load();
  StartAt(1);
  Play("R");
  platform_.Recorder().ClearPlays();
  Play("D");  // solved in 2 moves: 3 stars
  ASSERT_TRUE(Controler().IsLevelCompleted());
  const long long solved = engine_.FrameCount();
  const tilepath::SolveShow& show = *Controler().solveShow;
  EXPECT_TRUE(show.Playing());
  ASSERT_EQ(show.Lights().size(), 1u) << "one road, from map road to map road";
  const int flashesSoon = show.Flashes();
  Frames(20);
  EXPECT_GT(show.Flashes(), flashesSoon) << "the joins flash as the light passes";
  EXPECT_EQ(show.StarsShown(), 0) << "the stars after the light";
  Frames(30);  // 0.83 s
  EXPECT_TRUE(show.Lights().empty()) << "the light has run its road";
  // Three joins: map road to fixed tile, to the loose tile, to fixed tile, to map road.
  EXPECT_EQ(show.Flashes(), 4);
  Frames(150);
  ASSERT_NE(EndMenu(), nullptr);

  std::vector<double> stars;
  std::vector<double> blasts;
  for (const auto& play : platform_.Recorder().Plays()) {
    const double at = static_cast<double>(play.frame - solved) / 60.0;
    if (play.clip == "star") stars.push_back(at);
    if (play.clip == "explosion") blasts.push_back(at);
  }
  ASSERT_EQ(stars.size(), 3u);
  EXPECT_NEAR(stars[0], tilepath::SolveShow::kStarsAt, 0.05);
  EXPECT_NEAR(stars[2] - stars[0], 2 * tilepath::SolveShow::kStarInterval, 0.05);
  ASSERT_EQ(blasts.size(), 2u);
  EXPECT_GT(blasts[0], stars[2] + tilepath::SolveShow::kPopSeconds - 0.02) << "the barriers after the stars";
  EXPECT_FALSE(Controler().solveShow->starsRoot->ActiveSelf()) << "the end menu shows the stars now";
  EXPECT_EQ(EndMenu()->Reason(), "Solved in 2 moves: \u2605\u2605\u2605 needs 2, \u2605\u2605 needs 4");
  EXPECT_EQ(EndMenu()->reasonTxt->GetText(), "Solved in 2 moves:");
  EXPECT_EQ(EndMenu()->limitsTxt->StarCount(), 5) << "drawn as the game's stars";
  EXPECT_EQ(EndMenu()->limitsTxt->Words(), " needs 2,  needs 4");

  // One point: two missing stars pop in as outlines, without a sound.
  StartAt(1);
  Play("RLRL");
  platform_.Recorder().ClearPlays();
  Play("RD");
  Frames(90);
  EXPECT_EQ(Controler().solveShow->StarsShown(), 3);
  EXPECT_EQ(Plays("star"), 1);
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
