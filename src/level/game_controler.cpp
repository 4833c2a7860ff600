#include "level/game_controler.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"
#include "sound/sound_request.hpp"

namespace tilepath {

namespace {

// The end menu shows the level's result once the save has reached lasting
// storage (at once on the desktop, within milliseconds in a browser), but
// never waits longer than this.
constexpr double kMaxStoringWait = 5.0;

}  // namespace

void GameControler::Start() {
  SubscribeStreams();
  if (!levelData || !worldData || !theList) {
    engine::Log("Level scene without its catalogue entry; nothing to play");
    return;
  }
  lastLevel = levelData->ID > 11;
  worldID = worldData->ID;
  if (map) map->worldID = worldID;
  if (lastLevel) {
    if (worldID + 1 < static_cast<std::int32_t>(theList->worlds.size())) {
      toUnlockNextWorld = theList->worlds[static_cast<std::size_t>(worldID + 1)].ScoreToUnlock;
    }
  } else if (static_cast<std::size_t>(levelData->ID) < worldData->levels.size()) {
    nextLevelData = &worldData->levels[static_cast<std::size_t>(levelData->ID)];
  }
  if (GameSaveData* save = Overlord::saveData.get()) {
    auto& unlocked = save->unlockedWorlds;
    if (std::find(unlocked.begin(), unlocked.end(), worldID) == unlocked.end()) {
      unlocked.push_back(worldID);
      Overlord::Save();
    }
  }
  if (gameUIControler) {
    gameUIControler->SetUp(levelData->ID, worldData->Name);
    gameUIControler->UpdateMovesCounter(0, NextThreshold(*levelData, 0), PointsFor(*levelData, 0));
  }
}

void GameControler::SubscribeStreams() {
  if (gameInputManager && map) {
    subscriptions.Add(
        gameInputManager->SwipeStream()
            .Where([this](const engine::IVec2&) { return map && !map->BlocksMoving() && !levelCompleted; })
            .Subscribe([this](const engine::IVec2& direction) { map->Move(direction); }));
  }
  if (gameUIControler) {
    subscriptions.Add(
        gameUIControler->uiButtonStream().Subscribe([this](const ButtonType& b) { OnButton(b); }));
  }
  if (hintDisplay) {
    subscriptions.Add(hintDisplay->buttonStream().Subscribe([this](const ButtonType& b) { OnButton(b); }));
  }
  if (map) {
    subscriptions.Add(map->moveStartedStream().Subscribe([this](const engine::Signal&) { OnMoveStarted(); }));
    subscriptions.Add(
        map->lvlCompletedStream().Subscribe([this](const engine::Signal&) { LevelCompleted(); }));
  }
}

void GameControler::OnMoveStarted() {
  RequestSound(SoundType::Slide);
  ++moveCount;
  if (gameUIControler && levelData) {
    gameUIControler->UpdateMovesCounter(moveCount, NextThreshold(*levelData, moveCount),
                                        PointsFor(*levelData, moveCount));
  }
}

void GameControler::OnButton(ButtonType button) {
  RequestSound(SoundType::ButtonClick);
  switch (button) {
    case ButtonType::NextLvl:
      LoadNextLevel();
      break;
    case ButtonType::Menu:
      ExitToMenu();
      break;
    case ButtonType::Restart:
      RestartLevel();
      break;
    default:
      break;
  }
}

void GameControler::Update() {
  if (engine::Input::Current().GetKeyDown(engine::Key::Escape)) ExitToMenu();
}

void GameControler::Load(std::int32_t sceneIndex) {
  if (SceneTransitor* transitor = SceneTransitor::instance()) {
    transitor->LoadScene(sceneIndex);
    return;
  }
  // Without a transitor (a level started on its own) the change happens
  // without a fade.
  engine::Engine::Current().LoadSceneAsync(sceneIndex)->AllowActivation();
}

void GameControler::RestartLevel() {
  if (levelData) Load(levelData->SceneID);
}

void GameControler::ExitToMenu() { Load(SceneIndex::Menu); }

void GameControler::LoadNextLevel() {
  SceneTransitor* transitor = SceneTransitor::instance();
  if (!transitor) {
    engine::Log("No scene transitor but level completed");
    return;
  }
  if (levelData) transitor->LoadScene(levelData->SceneID + 1);
}

void GameControler::LevelCompleted() {
  if (!levelData) return;
  const std::int32_t gained = PointsFor(*levelData, moveCount);
  GameSaveData* save = Overlord::saveData.get();
  if (!save) {
    engine::Log("No save data, level completed");
    levelCompleted = true;
    if (effectsManager) effectsManager->DestroyBarriers();
    StartTask(DelayEndMenu(gained, 0, 0));
    return;
  }
  LevelSaveData* entry = nullptr;
  for (LevelSaveData& level : save->levelSaveDatas) {
    if (level.worldID == worldID && level.levelID == levelData->ID) {
      entry = &level;
      break;
    }
  }
  if (!Overlord::menuChangeData)
    Overlord::menuChangeData = std::make_unique<MenuStateChangeData>(save->score);
  std::int32_t before = 0;
  if (entry) {
    before = entry->points;
    entry->points = std::max(entry->points, gained);
  } else {
    save->levelSaveDatas.emplace_back(worldID, levelData->ID, gained);
  }
  const std::int32_t scoreBefore = save->score;
  save->score = RaisedScore(save->score, gained - before);
  Overlord::Save();
  Overlord::menuChangeData->levelSaveDatas.emplace_back(worldID, levelData->ID, before);
  levelCompleted = true;
  if (effectsManager) effectsManager->DestroyBarriers();
  StartTask(DelayEndMenu(gained, before, scoreBefore));
}

engine::Task GameControler::DelayEndMenu(std::int32_t gained, std::int32_t before, std::int32_t score) {
  const int barriers = effectsManager ? effectsManager->RoadBarrierCount() : 0;
  co_await engine::WaitSeconds(barriers * 0.1 + 2.0);
  const engine::Engine& engine = engine::Engine::Current();
  if (engine.GetPlatform().StoringFiles()) {
    const double waitedFrom = engine.Time();
    co_await engine::WaitUntil([&engine, waitedFrom] {
      return !engine.GetPlatform().StoringFiles() || engine.Time() - waitedFrom > kMaxStoringWait;
    });
  }
  if (gameUIControler) gameUIControler->Disable();
  bool available = false;
  if (Overlord::saveData) {
    available = (toUnlockNextWorld != -1 && toUnlockNextWorld <= score) ||
                (nextLevelData != nullptr && nextLevelData->pointsToUnlock <= score);
  }
  nextLevelOffered = available;
  if (gameUIControler) gameUIControler->ActivateEndMenu(gained, score, available, before);
}

}  // namespace tilepath
