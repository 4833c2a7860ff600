#include "level/game_controler.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "progress/daily_record.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"
#include "sound/sound_request.hpp"

namespace tilepath {

namespace {

// The end menu shows the level's result once the save has reached lasting
// storage (at once on the desktop, within milliseconds in a browser), but
// never waits longer than this.
constexpr double kMaxStoringWait = 5.0;

// Swipes as the level in progress keeps them (as `tilepath play --moves`).
char LetterOf(engine::IVec2 direction) {
  if (direction.x > 0) return 'R';
  if (direction.x < 0) return 'L';
  return direction.y > 0 ? 'U' : 'D';
}

std::vector<engine::IVec2> DirectionsOf(const std::string& letters) {
  std::vector<engine::IVec2> directions;
  for (const char letter : letters) {
    directions.push_back(letter == 'R'   ? engine::IVec2{1, 0}
                         : letter == 'L' ? engine::IVec2{-1, 0}
                         : letter == 'U' ? engine::IVec2{0, 1}
                                         : engine::IVec2{0, -1});
  }
  return directions;
}

// The moves the next scene of a level replays at its start after an undo
// (kept across the change of scene).
struct PendingReplay {
  std::int32_t sceneID = -1;
  std::vector<engine::IVec2> moves;
};
PendingReplay pendingReplay;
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
  if (OffCatalogue()) {
    lastLevel = true;
  } else if (lastLevel) {
    if (worldID + 1 < static_cast<std::int32_t>(theList->worlds.size())) {
      toUnlockNextWorld = theList->worlds[static_cast<std::size_t>(worldID + 1)].ScoreToUnlock;
    }
  } else if (static_cast<std::size_t>(levelData->ID) < worldData->levels.size()) {
    nextLevelData = &worldData->levels[static_cast<std::size_t>(levelData->ID)];
  }
  if (GameSaveData* save = OffCatalogue() ? nullptr : Overlord::saveData.get()) {
    auto& unlocked = save->unlockedWorlds;
    if (std::find(unlocked.begin(), unlocked.end(), worldID) == unlocked.end()) {
      unlocked.push_back(worldID);
      Overlord::Save();
    }
  }
  if (gameUIControler) {
    gameUIControler->SetUp(levelData->ID, worldData->Name);
    if (dailyDay >= 0 && gameUIControler->levelDataTxt) gameUIControler->levelDataTxt->text = "Daily";
    gameUIControler->UpdateMovesCounter(0, NextThreshold(*levelData, 0), PointsFor(*levelData, 0));
  }
  // After an undo the moves before it are replayed, and the level in progress
  // holds them; a level left in progress by the last run goes on where it was
  // when the player asked for it; any other start is a fresh one.
  PendingReplay replay = std::exchange(pendingReplay, PendingReplay{});
  std::optional<LevelInProgress> resume = std::exchange(Overlord::resume, std::nullopt);
  if (replay.sceneID == levelData->SceneID && !replay.moves.empty()) {
    std::string letters;
    for (const engine::IVec2& direction : replay.moves) letters.push_back(LetterOf(direction));
    if (!OffCatalogue()) Overlord::KeepLevelInProgress(LevelInProgress{worldID, levelData->ID, letters});
    StartTask(Replay(std::move(replay.moves)));
  } else if (!OffCatalogue() && resume && resume->worldID == worldID && resume->levelID == levelData->ID &&
             map) {
    if (GameSaveData* save = Overlord::saveData.get()) save->levelInProgress = resume;
    StartTask(Replay(DirectionsOf(resume->moves)));
  } else if (!OffCatalogue() && Overlord::saveData && Overlord::saveData->levelInProgress) {
    // (A daily puzzle is no catalogue level: it leaves the one in progress.)
    Overlord::ClearLevelInProgress();
  }
}

bool GameControler::UndoOffered() const { return !levelCompleted && moveCount > 0 && !replaying; }

bool GameControler::CanUndo() const {
  const SceneTransitor* transitor = SceneTransitor::instance();
  return UndoOffered() && map && map->MoveSettled() && levelData && !(transitor && transitor->IsLoading());
}

void GameControler::Undo() {
  if (!CanUndo()) return;
  pendingReplay.sceneID = levelData->SceneID;
  pendingReplay.moves.assign(playedMoves.begin(), playedMoves.end() - 1);
  if (SceneTransitor* transitor = SceneTransitor::instance()) {
    transitor->HoldCover(!pendingReplay.moves.empty());
    transitor->LoadSceneInstant(levelData->SceneID);
    return;
  }
  engine::Engine::Current().LoadSceneAsync(levelData->SceneID)->AllowActivation();
}

engine::Task GameControler::Replay(std::vector<engine::IVec2> moves) {
  replaying = true;
  HoldSounds(true);
  engine::Engine::Current().SetTimeScale(kReplayTimeScale);
  // The board sets itself up before the first frame; moves start after it.
  co_await engine::NextFrame();
  for (const engine::IVec2& direction : moves) {
    co_await engine::WaitUntil([this] { return !map || map->MoveSettled(); });
    if (!map || levelCompleted) break;
    swipe = direction;
    map->Move(direction);
  }
  co_await engine::WaitUntil([this] { return !map || map->MoveSettled(); });
  EndReplay();
}

void GameControler::EndReplay() {
  if (!replaying) return;
  replaying = false;
  HoldSounds(false);
  engine::Engine::Current().SetTimeScale(1.0);
  if (SceneTransitor* transitor = SceneTransitor::instance()) transitor->HoldCover(false);
}

void GameControler::OnDestroy() { EndReplay(); }

void GameControler::SubscribeStreams() {
  if (gameInputManager && map) {
    subscriptions.Add(gameInputManager->SwipeStream()
                          .Where([this](const engine::IVec2&) {
                            return map && !map->BlocksMoving() && !levelCompleted && !replaying;
                          })
                          .Subscribe([this](const engine::IVec2& direction) {
                            swipe = direction;
                            const std::int32_t before = moveCount;
                            map->Move(direction);
                            // A swipe that moved a block is kept with the progress at once
                            // (unless it solved the level: then the level is over).
                            if (moveCount > before && !levelCompleted && levelData && !OffCatalogue()) {
                              Overlord::RecordMove(worldID, levelData->ID, LetterOf(direction));
                            }
                          }));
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
    // A swipe that moved nothing: the tiles nudge, softly heard.
    subscriptions.Add(
        map->moveBlockedStream().Subscribe([](const engine::IVec2&) { RequestSound(SoundType::Bump); }));
    subscriptions.Add(
        map->lvlCompletedStream().Subscribe([this](const engine::Signal&) { LevelCompleted(); }));
  }
}

void GameControler::OnMoveStarted() {
  RequestSound(SoundType::Slide);
  ++moveCount;
  playedMoves.push_back(swipe);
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
    case ButtonType::Undo:
      Undo();
      break;
    default:
      break;
  }
}

void GameControler::Update() {
  const engine::Input& input = engine::Input::Current();
  if (input.GetKeyDown(engine::Key::Escape)) ExitToMenu();
  if (input.GetKeyDown(engine::Key::Z) && CanUndo()) {
    RequestSound(SoundType::ButtonClick);
    Undo();
  }
  if (gameUIControler) gameUIControler->ShowUndo(UndoOffered(), CanUndo());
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

void GameControler::ExitToMenu() { Load(backSceneIndex); }

void GameControler::LoadNextLevel() {
  SceneTransitor* transitor = SceneTransitor::instance();
  if (!transitor) {
    engine::Log("No scene transitor but level completed");
    return;
  }
  // Goes by scene index, so the next level's scene must directly follow this one in the scene
  // list.
  if (levelData) transitor->LoadScene(levelData->SceneID + 1);
}

void GameControler::DailyCompleted() {
  const std::int32_t gained = PointsFor(*levelData, moveCount);
  std::int32_t before = 0;
  const std::string& folder = engine::Engine::Current().DataFolder();
  if (!folder.empty()) {
    // A record that cannot be read or locked is left as it is: this result
    // is not kept.
    std::string error;
    if (const std::optional<std::int32_t> earlier =
            RecordDailyInFolder(folder, dailyDay, gained, moveCount, error)) {
      before = *earlier;
    } else {
      engine::Log("The daily record was not saved: " + error);
    }
  }
  levelCompleted = true;
  if (effectsManager) effectsManager->DestroyBarriers();
  // The end menu shows the day's stars; nothing is counted into the score.
  const std::int32_t score = Overlord::saveData ? Overlord::saveData->score : 0;
  StartTask(DelayEndMenu(gained, std::max(before, gained), score));
}

void GameControler::LevelCompleted() {
  if (!levelData) return;
  if (dailyDay >= 0) {
    DailyCompleted();
    return;
  }
  const std::int32_t gained = PointsFor(*levelData, moveCount);
  GameSaveData* save = ownLevelCompleted ? nullptr : Overlord::saveData.get();
  if (ownLevelCompleted) ownLevelCompleted(moveCount, gained);
  if (!save) {
    if (!ownLevelCompleted) engine::Log("No save data, level completed");
    levelCompleted = true;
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
  save->levelInProgress.reset();  // solved: nothing to continue
  Overlord::Save();
  Overlord::menuChangeData->levelSaveDatas.emplace_back(worldID, levelData->ID, before);
  levelCompleted = true;
  StartTask(DelayEndMenu(gained, before, scoreBefore));
}

// The wait before the end menu (2 s and 0.1 s a barrier) is filled: the
// solve's show first (a light along the roads, the joins flashing, the stars
// popping in), then the barriers go, then the menu opens.
engine::Task GameControler::DelayEndMenu(std::int32_t gained, std::int32_t before, std::int32_t score) {
  const int barriers = effectsManager ? effectsManager->RoadBarrierCount() : 0;
  const double wait = barriers * 0.1 + 2.0;
  if (solveShow) solveShow->Play(gained);
  const double barriersAt = solveShow ? SolveShow::kBarriersAt : 0.0;
  if (barriersAt > 0.0) co_await engine::WaitSeconds(barriersAt);
  if (effectsManager) effectsManager->DestroyBarriers();
  co_await engine::WaitSeconds(wait - barriersAt);
  const engine::Engine& engine = engine::Engine::Current();
  if (engine.GetPlatform().StoringFiles()) {
    const double waitedFrom = engine.Time();
    co_await engine::WaitUntil([&engine, waitedFrom] {
      return !engine.GetPlatform().StoringFiles() || engine.Time() - waitedFrom > kMaxStoringWait;
    });
  }
  if (solveShow) solveShow->Hide();
  if (gameUIControler) gameUIControler->Disable();
  bool available = false;
  if (Overlord::saveData && !ownLevelCompleted) {
    available = (toUnlockNextWorld != -1 && toUnlockNextWorld <= score) ||
                (nextLevelData != nullptr && nextLevelData->pointsToUnlock <= score);
  }
  nextLevelOffered = available;
  if (gameUIControler && levelData) {
    gameUIControler->SetSolveReason(moveCount, levelData->movesTo3, levelData->movesTo2);
    gameUIControler->ActivateEndMenu(gained, score, available, before);
  }
}

}  // namespace tilepath
