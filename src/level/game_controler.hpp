// The controller of a level scene: passes swipes to the board while it is at
// rest, counts moves against the budget, and when the board reports the level
// solved awards the points, records and saves progress, blows up the road
// barriers and opens the end-of-level menu. Restart, next level and back to the
// menu go through the scene transitor; Escape returns to the menu at any time.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"
#include "level/game_input_manager.hpp"
#include "level/game_ui_controler.hpp"
#include "level/hint_display.hpp"
#include "level/solve_show.hpp"
#include "progress/catalogue.hpp"
#include "ui/button_type.hpp"

namespace tilepath {

class GameControler : public engine::ComponentOf<GameControler> {
 public:
  // --- authored: the level of this scene and its parts ---
  const LevelData* levelData = nullptr;
  const WorldData* worldData = nullptr;
  const WorldList* theList = nullptr;
  engine::Ref<Map> map;
  engine::Ref<GameInputManager> gameInputManager;
  engine::Ref<GameUIControler> gameUIControler;
  engine::Ref<EffectsManager> effectsManager;
  // The hint button's display; its Restart offer comes here like the HUD's.
  engine::Ref<HintDisplay> hintDisplay;
  // A level outside the catalogue (one being made, or one of the player's
  // own): its end is told here instead of written to the save, and Menu
  // goes back to `backSceneIndex`.
  std::function<void(std::int32_t moves, std::int32_t points)> ownLevelCompleted;
  std::int32_t backSceneIndex = SceneIndex::Menu;
  // A daily puzzle or a level of the player's own: nothing of it goes into
  // the progress record (no level in progress, no unlocked world, no next
  // level).
  bool OffCatalogue() const { return dailyDay >= 0 || ownLevelCompleted != nullptr; }
  // The reward played in the wait before the end menu; none to leave it out.
  engine::Ref<SolveShow> solveShow;
  // The day (days since 1970-01-01) of a daily puzzle, or -1 for a level of
  // the catalogue. A daily puzzle's result goes to the daily record
  // (progress/daily_record.hpp), never to the progress record: it unlocks
  // nothing, earns no score and has no next level.
  std::int32_t dailyDay = -1;

  std::int32_t MoveCount() const { return moveCount; }
  // The directions of the moves that counted, in order.
  const std::vector<engine::IVec2>& PlayedMoves() const { return playedMoves; }
  // Undo is offered from the first move until the level is solved, and it
  // takes effect while the board is at rest.
  bool UndoOffered() const;
  bool CanUndo() const;
  // Takes back the last move: the level starts again and the moves before
  // it are replayed at once behind the scene change's cover, which gives the
  // same board (the board is deterministic) and the same move count.
  void Undo();
  // True while the moves before an undo are being replayed.
  bool Replaying() const { return replaying; }
  bool IsLevelCompleted() const { return levelCompleted; }
  const LevelData* NextLevelData() const { return nextLevelData; }
  // Whether the end menu offered the next level (set when it opens).
  bool NextLevelOffered() const { return nextLevelOffered; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Game time runs this many times faster during a replay: every slide and
  // wait of a move ends within a frame or two. Measured in the level tests'
  // scenes: a replayed move takes about 3 frames, an undo with nothing to
  // replay 22 frames from the key to the uncovered board (the instant cover,
  // the new scene, the 1/3 s fade), and with 4 moves to replay 32 frames.
  static constexpr double kReplayTimeScale = 1000.0;
  engine::Task Replay(std::vector<engine::IVec2> moves);
  void EndReplay();

  void SubscribeStreams();
  void OnButton(ButtonType button);
  void OnMoveStarted();
  void LevelCompleted();
  void DailyCompleted();
  engine::Task DelayEndMenu(std::int32_t gained, std::int32_t before, std::int32_t score);
  void RestartLevel();
  void LoadNextLevel();
  void ExitToMenu();
  void Load(std::int32_t sceneIndex);

  const LevelData* nextLevelData = nullptr;
  bool lastLevel = false;
  std::int32_t worldID = -1;
  std::int32_t toUnlockNextWorld = -1;
  std::int32_t moveCount = 0;
  bool levelCompleted = false;
  bool nextLevelOffered = false;
  std::vector<engine::IVec2> playedMoves;
  engine::IVec2 swipe{0, 0};  // the direction of the swipe being resolved
  bool replaying = false;
  engine::SubscriptionBag subscriptions;
};

}  // namespace tilepath
