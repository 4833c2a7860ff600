// A level left in progress, over the shipped content: its swipes are kept
// with the progress as they are made, and the next run offers to continue it
// where it was, move count and board included.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_scenes.hpp"
#include "board/block.hpp"
#include "board/map.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "menu/menu_notice.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"

namespace {

using tilepath::Overlord;

struct GameRun {
  explicit GameRun(app::GameContent& content, const std::string& data)
      : platform(engine::IVec2{360, 640}), engine(platform, engine::EngineConfig{.dataFolder = data}) {
    engine.SetSceneList(app::GameScenes(content));
  }
  bool StepUntil(const std::function<bool()>& done) {
    for (int frame = 0; frame < 60 * 120; ++frame) {
      if (done()) return true;
      engine.Step();
    }
    return done();
  }
  tilepath::GameControler* Controler() const { return engine.FindComponent<tilepath::GameControler>(); }
  std::vector<engine::Vec3> Blocks() const {
    std::vector<engine::Vec3> at;
    for (const tilepath::Block* block : engine.FindComponents<tilepath::Block>()) {
      at.push_back(block->GetObject().Position());
    }
    return at;
  }
  engine::HeadlessPlatform platform;
  engine::Engine engine;
};

tilepath::GameSaveData Saved(const std::string& data) {
  std::string error;
  const auto bytes = engine::ReadFile(data + "/save1.dqx");
  return tilepath::DecodeSaveData(bytes.value_or(""), error).value_or(tilepath::GameSaveData{});
}

TEST(ContinueLevel, ALevelLeftInProgressGoesOnWhereItWas) {
  engine::SetLogEcho(false);
  std::string error;
  const auto content = app::LoadGameContent(TILEPATH_CONTENT_DIR, error);
  ASSERT_TRUE(content) << error;
  test::TempFolder data;
  Overlord::saveData.reset();
  Overlord::menuChangeData.reset();

  std::int32_t moves = 0;
  std::vector<engine::Vec3> board;
  std::string kept;
  {
    GameRun first(*content, data.Path());
    Overlord::Load();
    first.engine.OpenScene(2);  // the second level of the first world
    first.engine.Step();
    auto* controler = first.Controler();
    ASSERT_TRUE(controler);
    for (const engine::Key key :
         {engine::Key::Up, engine::Key::Left, engine::Key::Right, engine::Key::Left}) {
      first.platform.PressKey(key);
      first.engine.Step();
      ASSERT_TRUE(first.StepUntil([&] {
        return controler->IsLevelCompleted() || first.engine.FindComponent<tilepath::Map>()->MoveSettled();
      }));
      ASSERT_FALSE(controler->IsLevelCompleted());
      // Kept at once: a run killed now loses nothing.
      const auto saved = Saved(data.Path());
      EXPECT_EQ(saved.levelInProgress ? static_cast<std::int32_t>(saved.levelInProgress->moves.size()) : 0,
                controler->MoveCount());
    }
    for (int frame = 0; frame < 120; ++frame)
      first.engine.Step();  // a nudge of a swipe that moved nothing ends
    moves = controler->MoveCount();
    ASSERT_GE(moves, 2) << "the level's board moves in some of these directions";
    board = first.Blocks();
    kept = Saved(data.Path()).levelInProgress->moves;
  }  // the game is closed in the level

  Overlord::saveData.reset();
  GameRun second(*content, data.Path());
  second.engine.OpenScene(0);
  second.engine.Step();
  second.engine.Step();
  tilepath::MenuNotice* notice = second.engine.FindComponent<tilepath::MenuNotice>();
  ASSERT_TRUE(notice);
  const std::string offer = "Continue " + content->list.worlds[0].Name +
                            " level 2 where you left it, after " + std::to_string(moves) +
                            (moves == 1 ? " move" : " moves");
  EXPECT_EQ(notice->Shown(), offer);
  const engine::Vec2 at = notice->continueBtn->GetComponent<engine::RectTransform>()->ScreenRect().Centre();
  second.platform.InputAt(0).TouchDown(0, at);
  second.platform.InputAt(1).TouchUp(0, at);
  ASSERT_TRUE(second.StepUntil([&] { return second.engine.ActiveSceneIndex() == 2; }));
  second.engine.Step();  // the level's first frame: the replay starts
  ASSERT_TRUE(second.StepUntil([&] {
    return !second.Controler()->Replaying() && second.engine.FindComponent<tilepath::Map>()->MoveSettled();
  }));
  for (int frame = 0; frame < 120; ++frame) second.engine.Step();  // the scene change's fade ends
  EXPECT_EQ(second.Controler()->MoveCount(), moves);
  const std::vector<engine::Vec3> replayed = second.Blocks();
  ASSERT_EQ(replayed.size(), board.size());
  for (std::size_t i = 0; i < board.size(); ++i) {
    EXPECT_LT(glm::distance(replayed[i], board[i]), 1e-4f) << "block " << i;
  }
  EXPECT_EQ(Saved(data.Path()).levelInProgress->moves, kept) << "and it is kept on";

  // An undo takes the last move out of the level in progress too.
  ASSERT_TRUE(second.Controler()->CanUndo());
  second.Controler()->Undo();
  ASSERT_TRUE(second.StepUntil([&] {
    const auto* controler = second.Controler();
    return controler && controler->MoveCount() == moves - 1 && !controler->Replaying() &&
           second.engine.FindComponent<tilepath::Map>()->MoveSettled();
  }));
  for (int frame = 0; frame < 3; ++frame) second.engine.Step();  // the new scene has started
  const auto afterUndo = Saved(data.Path()).levelInProgress;
  EXPECT_EQ(afterUndo ? afterUndo->moves : "", kept.substr(0, kept.size() - 1));

  // Entered afresh (a restart, another level), the level has no moves.
  second.engine.OpenScene(2);
  second.engine.Step();
  EXPECT_FALSE(Saved(data.Path()).levelInProgress);
  Overlord::saveData.reset();
}

}  // namespace
