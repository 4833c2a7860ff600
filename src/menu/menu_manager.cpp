/*
 * Runs the world menu: slides, buttons and level clicks become panel changes, saves and scene
 * loads. Start finds the remembered panel and the save, subscribes to the streams, then sets up
 * the panels and last the UI. That order matters, since SetUpUI drops the change record that the
 * panels compare with. The save and the change record are shared through Overlord. Update paints
 * looks ahead while the menu rests and handles Escape.
 */
#include "menu/menu_manager.hpp"

#include <algorithm>
#include <memory>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"
#include "sound/sound_manager.hpp"

namespace tilepath {

namespace {

std::vector<LevelSaveData> RecordsOfWorld(const std::vector<LevelSaveData>& records, std::int32_t world) {
  std::vector<LevelSaveData> found;
  for (const LevelSaveData& record : records) {
    if (record.worldID == world) found.push_back(record);
  }
  return found;
}

// Callers must test the result: without a transitor the exit is logged and no scene is loaded.
SceneTransitor* Transitor() {
  SceneTransitor* transitor = SceneTransitor::instance();
  if (!transitor) engine::Log("Menu: no scene transitor; the menu stays");
  return transitor;
}

}  // namespace

void MenuManager::RemapReferences(const engine::CloneMap& map) {
  map.Remap(inputManager);
  map.Remap(uiManager);
  for (auto& panel : worldPanels) map.Remap(panel);
  map.Remap(settingsScreen);
  map.Remap(dailyScreen);
}

// The smaller of the two counts, so an index below it is valid in both the world list and the
// panels: 6 worlds with 5 panels give 5. Without a world list it is 0.
std::int32_t MenuManager::PanelCount() const {
  const std::size_t worlds = worldList ? worldList->worlds.size() : 0;
  return static_cast<std::int32_t>(std::min(worlds, worldPanels.size()));
}

void MenuManager::Start() {
  startedAt_ = engine::Time::Now();
  activeWorldPanelIndex = engine::Engine::Current().GetPrefs().GetInt(kActiveWorldPanelKey, 0);
  // A remembered world beyond the panels (the catalogue shrank, or the
  // preference file was edited) falls back to the nearest one, so that a
  // panel is always on screen.
  const std::int32_t panels = PanelCount();
  // A stored 7 with 6 panels becomes 5. With no panels the clamp is skipped, because its upper
  // bound would be -1, below the lower one, which std::clamp does not allow.
  activeWorldPanelIndex = panels > 0 ? std::clamp(activeWorldPanelIndex, 0, panels - 1) : 0;

  // A save already in memory is kept rather than read again. If loading leaves none, an empty one
  // is made, since the set-up methods below use it without a test.
  if (!Overlord::saveData) Overlord::Load();
  if (!Overlord::saveData) Overlord::saveData = std::make_unique<GameSaveData>();
  SubscribeStreams();
  SetUpWorldPanels();
  SetUpUI();

  if (Overlord::saveData && Overlord::saveData->firstPlay) {
    // Cleared and saved before leaving, so the next start stays in the menu.
    Overlord::saveData->firstPlay = false;
    Overlord::Save();
    ExitMenuInstant(1);
  }
}

// Escape closes one thing at a time: the settings if open, else the daily screen, else the game.
// Each Back returns true when it has used the key.
void MenuManager::Update() {
  PaintALookAtRest();
  if (engine::Input::Current().GetKeyDown(engine::Key::Escape)) {
    if (settingsScreen && settingsScreen->Back()) return;
    if (dailyScreen && dailyScreen->Back()) return;
    RememberPanel();
    engine::Engine::Current().Quit();
  }
}

void MenuManager::PaintALookAtRest() {
  // A look is painted in the frame that first shows it, 15 to 20 ms on a
  // desktop's core (bench/menu_bench.cpp): in a slide that frame would be
  // seen to stall. While nothing moves, one look a frame is painted ahead,
  // the nearest worlds first, a moment after the menu opened, never during
  // a world's opening.
  if (WorldPanel::MovingPanels() > 0 || engine::Time::Now() - startedAt_ < kPaintAheadAfter) return;
  if (uiManager && uiManager->RunningTaskCount() > 0) return;  // the completion bar fills
  const std::int32_t panels = PanelCount();
  for (std::int32_t i = 0; i < panels; ++i) {
    const WorldPanel* panel = worldPanels[static_cast<std::size_t>(i)].Get();
    if (panel && panel->Opening()) return;
  }
  // With panel 2 of 6 active the order is 2, 3, 1, 4, 0, 5. At distance 0 the same index comes
  // twice, which costs only a repeated test.
  for (std::int32_t away = 0; away < panels; ++away) {
    for (const std::int32_t i : {activeWorldPanelIndex + away, activeWorldPanelIndex - away}) {
      if (i < 0 || i >= panels) continue;
      const WorldPanel* panel = worldPanels[static_cast<std::size_t>(i)].Get();
      if (!panel || !panel->look || !panel->look->picture || panel->look->picture->PixelsMade()) continue;
      // Called for the painting it does, so the result is dropped. The return keeps it to one look
      // a frame.
      panel->look->picture->Pixels();
      return;
    }
  }
}

void MenuManager::SubscribeStreams() {
  if (inputManager && uiManager) {
    // Slides and the on-screen buttons are merged so that one test holds for both. A change calls
    // Activate on two panels, so a new one is refused while two still move; so is one while the
    // settings or daily screen covers the menu.
    subscriptions_.Add(inputManager->SlideStream()
                           .Merge(uiManager->MenuWPBtnStream())
                           .Where([this](const bool&) {
                             return WorldPanel::MovingPanels() < 2 &&
                                    !(settingsScreen && settingsScreen->IsOpen()) &&
                                    !(dailyScreen && dailyScreen->IsOpen());
                           })
                           .Subscribe([this](const bool& left) { ChangePanel(left); }));
  }
  if (uiManager) {
    subscriptions_.Add(
        uiManager->MenuBtnStream().Subscribe([this](const ButtonType& button) { HandleMenuButton(button); }));
  }
  for (std::size_t i = 0; i < worldPanels.size(); ++i) {
    WorldPanel* panel = worldPanels[i].Get();
    if (!panel) continue;
    subscriptions_.Add(panel->LvlBtnClickStream().Subscribe(
        [this](const std::int32_t& sceneID) { HandleLevelClick(sceneID); }));
    // Copied into the handlers by value, as the loop's counter is gone when they run. It is the
    // world's index as the save lists it.
    const auto world = static_cast<std::int32_t>(i);
    subscriptions_.Add(panel->UnlockClickStream().Subscribe(
        [this, world](const engine::Signal&) { HandleWorldUnlock(world); }));
    subscriptions_.Add(panel->OpeningStream().Subscribe(
        [this, world](const engine::Signal&) { HandleWorldOpening(world); }));
  }
}

// Each panel gets its records as they are now and as they were before the last change. Without a
// change record both are the same, so no gain shows.
void MenuManager::SetUpWorldPanels() {
  const GameSaveData& save = *Overlord::saveData;
  const MenuStateChangeData* change = Overlord::menuChangeData.get();
  const std::int32_t panels = PanelCount();
  for (std::int32_t i = 0; i < panels; ++i) {
    WorldPanel* panel = worldPanels[static_cast<std::size_t>(i)].Get();
    if (!panel) continue;
    const WorldData& world = worldList->worlds[static_cast<std::size_t>(i)];
    const bool isUnlocked =
        std::find(save.unlockedWorlds.begin(), save.unlockedWorlds.end(), i) != save.unlockedWorlds.end();
    const std::int32_t currentGlobalPoints = save.score;
    const std::int32_t lastGlobalPoints = change ? change->lastScore : save.score;
    const std::vector<LevelSaveData> current = RecordsOfWorld(save.levelSaveDatas, i);
    const std::vector<LevelSaveData> previous =
        RecordsOfWorld(change ? change->levelSaveDatas : save.levelSaveDatas, i);
    // The fourth argument is true for panels before the active one, which matches ChangePanel: a
    // panel left behind by a step to a higher index gets true as well.
    panel->SetUp(world.levels, world, i == activeWorldPanelIndex, i < activeWorldPanelIndex, isUnlocked,
                 currentGlobalPoints, lastGlobalPoints, current, previous);
    // Unlocked where the menu did not see it (a level of it entered): it
    // opens when the player first sees it.
    const bool shown =
        std::find(save.unlocksShown.begin(), save.unlocksShown.end(), i) != save.unlocksShown.end();
    if (isUnlocked && !shown) panel->AwaitOpening(world.ScoreToUnlock, i == activeWorldPanelIndex);
  }
}

void MenuManager::SetUpUI() {
  const GameSaveData& save = *Overlord::saveData;
  // Without a change the previous score equals the present one, so there is no difference to show.
  const std::int32_t previousScore =
      Overlord::menuChangeData ? Overlord::menuChangeData->lastScore : save.score;
  if (uiManager) uiManager->SetUp(save.score, kMaxScore, previousScore);
  // The change record has been shown: a later visit without a new completion
  // shows no change.
  Overlord::menuChangeData.reset();
}

// True goes to the lower index, false to the higher. There is no wrapping round: at either end the
// call returns without sound or movement. The index changes between the two Activate calls, so the
// first acts on the old panel and the second on the new.
void MenuManager::ChangePanel(bool left) {
  if (left) {
    if (activeWorldPanelIndex <= 0) return;
    RequestSound(SoundType::Slide);
    if (WorldPanel* shown = worldPanels[static_cast<std::size_t>(activeWorldPanelIndex)].Get()) {
      shown->Activate(false, false);
    }
    --activeWorldPanelIndex;
  } else {
    if (activeWorldPanelIndex >= PanelCount() - 1) return;
    RequestSound(SoundType::Slide);
    if (WorldPanel* shown = worldPanels[static_cast<std::size_t>(activeWorldPanelIndex)].Get()) {
      shown->Activate(false, true);
    }
    ++activeWorldPanelIndex;
  }
  if (WorldPanel* next = worldPanels[static_cast<std::size_t>(activeWorldPanelIndex)].Get()) {
    next->Activate(true, true);
  }
}

void MenuManager::HandleMenuButton(ButtonType button) {
  switch (button) {
    case ButtonType::Sound:
      if (SoundManager* sound = SoundManager::SoundManagerInstance()) sound->SwitchVolume();
      break;
    case ButtonType::Back:
      RememberPanel();
      engine::Engine::Current().Quit();
      break;
    case ButtonType::Settings:
      if (settingsScreen) settingsScreen->Open();
      break;
    case ButtonType::Daily:
      if (dailyScreen) {
        // The daily screen loads its scene itself, without ExitMenu, so the panel must be
        // remembered before it opens.
        RememberPanel();
        dailyScreen->Open();
      } else if (dailyScene > 0) {
        RequestSound(SoundType::ButtonClick);
        ExitMenu(dailyScene);
        // Returns past the shared request below, since the click was already asked for before
        // leaving; otherwise it would be requested twice.
        return;
      }
      break;
    default:
      break;  // the rest only click
  }
  RequestSound(SoundType::ButtonClick);
}

void MenuManager::HandleLevelClick(std::int32_t sceneID) {
  RequestSound(SoundType::ButtonClick);
  ExitMenu(sceneID);
}

// Marks the world both unlocked and shown before a single save. Without the second mark,
// SetUpWorldPanels would have its opening wait again on the next visit.
void MenuManager::HandleWorldUnlock(std::int32_t worldIndex) {
  RequestSound(SoundType::ButtonClick);
  if (!Overlord::saveData) return;
  Overlord::saveData->unlockedWorlds.push_back(worldIndex);
  // It opens before the player's eyes (WorldPanel's opening), at once.
  std::vector<std::int32_t>& shown = Overlord::saveData->unlocksShown;
  if (std::find(shown.begin(), shown.end(), worldIndex) == shown.end()) shown.push_back(worldIndex);
  Overlord::Save();
}

// Notes an opening seen for the first time, for worlds unlocked outside the menu. A world already
// noted returns early, which spares a save.
void MenuManager::HandleWorldOpening(std::int32_t worldIndex) {
  if (!Overlord::saveData) return;
  std::vector<std::int32_t>& shown = Overlord::saveData->unlocksShown;
  if (std::find(shown.begin(), shown.end(), worldIndex) != shown.end()) return;
  shown.push_back(worldIndex);
  Overlord::Save();
}

void MenuManager::RememberPanel() {
  engine::Engine::Current().GetPrefs().SetInt(kActiveWorldPanelKey, activeWorldPanelIndex);
}

// The panel is remembered before the load, so Start finds it when the menu comes back. This
// happens even if no transitor exists.
void MenuManager::ExitMenu(std::int32_t toScene) {
  RememberPanel();
  if (SceneTransitor* transitor = Transitor()) transitor->LoadScene(toScene);
}

// The way out that Start takes on a first play.
void MenuManager::ExitMenuInstant(std::int32_t toScene) {
  RememberPanel();
  if (SceneTransitor* transitor = Transitor()) transitor->LoadSceneInstant(toScene);
}

}  // namespace tilepath
