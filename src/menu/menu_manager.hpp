// The menu scene's controller. Before the first frame it makes sure the
// progress is in memory, sets up one world panel per world with the
// remembered world on screen, fills the menu bar and wires the menu's
// streams: slides and arrows change the world, the bar's buttons switch the
// sound or quit, a level button starts its level, an unlock button unlocks
// its world. It shows what the level scenes changed (the change record) once
// and clears it, and remembers the world on screen whenever the menu is left.
// On a first play it leaves for the first level at once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "menu/daily_screen.hpp"
#include "menu/menu_input_manager.hpp"
#include "menu/menu_ui_manager.hpp"
#include "menu/settings_screen.hpp"
#include "menu/world_panel.hpp"
#include "progress/catalogue.hpp"
#include "ui/button_type.hpp"

namespace tilepath {

class MenuManager : public engine::ComponentOf<MenuManager> {
 public:
  engine::Ref<MenuInputManager> inputManager;
  engine::Ref<MenuUIManager> uiManager;
  // The catalogue; it must outlive the scene.
  const WorldList* worldList = nullptr;
  // One panel per world, in world order.
  std::vector<engine::Ref<WorldPanel>> worldPanels;
  // Opened by the settings button; while it is open, Escape closes it and
  // slides leave the worlds alone.
  engine::Ref<SettingsScreen> settingsScreen;
  // The scene of the daily puzzle, opened by the Daily button (through the
  // daily screen when there is one); -1 for none.
  std::int32_t dailyScene = -1;
  engine::Ref<DailyScreen> dailyScreen;

  // Index of the world panel on screen.
  std::int32_t ActiveWorldPanelIndex() const { return activeWorldPanelIndex; }

  // The preference that remembers the world on screen.
  static constexpr const char* kActiveWorldPanelKey = "ActiveWorldPanelIndex";
  // The completion bar's maximum: six worlds of twelve levels at three points.
  static constexpr std::int32_t kMaxScore = 216;

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void SubscribeStreams();
  void SetUpWorldPanels();
  void SetUpUI();
  void ExitMenu(std::int32_t toScene);
  void ExitMenuInstant(std::int32_t toScene);

  void ChangePanel(bool left);
  void HandleMenuButton(ButtonType button);
  void HandleLevelClick(std::int32_t sceneID);
  void HandleWorldUnlock(std::int32_t worldIndex);
  // A world's opening has begun: it is remembered as shown.
  void HandleWorldOpening(std::int32_t worldIndex);
  void RememberPanel();
  // Paints the look of one world not shown yet, while nothing moves.
  void PaintALookAtRest();
  static constexpr double kPaintAheadAfter = 1.5;  // seconds after the menu opened
  // Panels that have a world of their own.
  std::int32_t PanelCount() const;

  std::int32_t activeWorldPanelIndex = 0;
  double startedAt_ = 0.0;
  engine::SubscriptionBag subscriptions_;
};

}  // namespace tilepath
