// Builds the menu scene (scene 0): the menu bar across the top, or down the
// left when held sideways (score, completion bar with its two percentage labels,
// settings, sound and exit buttons, the arrows between worlds) and, below or
// beside it, one world panel per world with its twelve level buttons and
// its lock overlay; then the slide input, the point particles with an
// orthographic camera and a light, the sound set and the scene transitor with
// its full-screen cover. Each panel shows its world's look behind it; held
// sideways the look goes on under the bar's column, which is a translucent
// band over it.
#pragma once

#include <vector>

#include "engine/engine.hpp"
#include "progress/catalogue.hpp"

namespace tilepath {

class DailyScreen;
class MenuManager;
class MenuUIManager;
class MenuInputManager;
class MenuParticleManager;
class WorldPanel;

// The parts of a built menu scene, for whoever builds on it.
struct MenuSceneParts {
  MenuManager* manager = nullptr;
  MenuUIManager* ui = nullptr;
  MenuInputManager* input = nullptr;
  MenuParticleManager* particles = nullptr;
  DailyScreen* daily = nullptr;  // none without a daily puzzle
  std::vector<WorldPanel*> panels;
};

// Layout of the menu, in canvas units: the world panels are this wide (a
// panel waiting off-screen stands one width to the side), under the bar
// when upright and beside it when held sideways.
inline constexpr float kMenuWidth = 1080.0f;
inline constexpr float kMenuBarHeight = 350.0f;
inline constexpr float kMenuButtonSize = 140.0f;
// A finger must slide this share of the screen's width to change the world.
inline constexpr float kSlideShareOfWidth = 0.08f;

// Creates the menu's objects and components in `scene` (while it is being
// built). `worlds` must outlive the scene: the controller reads it. With a
// `dailyScene` (the scene index of the daily puzzle) the bar has a Daily
// button that opens the daily screen (menu/daily_screen.hpp), whose Play
// and calendar open that scene.
MenuSceneParts BuildMenuScene(engine::Scene& scene, const WorldList& worlds, std::int32_t dailyScene = -1);

// Draws the pictures the menu shows first (its own, and the shared stars)
// unless they are drawn already. It may run on a thread of its own while the
// window opens, as long as nothing else uses the pictures before it ends: the
// game joins it before its engine starts.
void MakeMenuPictures();
// Paints the look of the first of `worlds` (the world a new player's menu
// opens on) unless it is painted already; like MakeMenuPictures, it may run
// on a thread of its own until the engine starts.
void MakeFirstWorldLook(const WorldList& worlds);

}  // namespace tilepath
