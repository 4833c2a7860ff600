// The controller of a level scene: passes swipes to the board while it is at
// rest, counts moves against the budget, and when the board reports the level
// solved awards the points, records and saves progress, blows up the road
// barriers and opens the end-of-level menu. Restart, next level and back to the
// menu go through the scene transitor; Escape returns to the menu at any time.
#pragma once

#include <cstdint>
#include <string>

#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"
#include "level/game_input_manager.hpp"
#include "level/game_ui_controler.hpp"
#include "level/hint_display.hpp"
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

  std::int32_t MoveCount() const { return moveCount; }
  bool IsLevelCompleted() const { return levelCompleted; }
  // True while the swipes of a level left in progress are played again.
  bool IsReplaying() const { return replaying; }
  const LevelData* NextLevelData() const { return nextLevelData; }
  // Whether the end menu offered the next level (set when it opens).
  bool NextLevelOffered() const { return nextLevelOffered; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void SubscribeStreams();
  void OnButton(ButtonType button);
  void OnMoveStarted();
  void LevelCompleted();
  engine::Task DelayEndMenu(std::int32_t gained, std::int32_t before, std::int32_t score);
  // Plays the swipes of a level left in progress again, each once the board
  // is at rest; the player's swipes wait until it is done.
  engine::Task Replay(std::string moves);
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
  bool replaying = false;
  engine::SubscriptionBag subscriptions;
};

}  // namespace tilepath
