// The game's content and scene list: the catalogue and the level files,
// checked, and the scenes built from them (the menu is scene 0, then every
// level in catalogue order).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/daily_scene.hpp"
#include "engine/engine.hpp"
#include "format/level_file.hpp"
#include "progress/catalogue.hpp"

namespace app {

struct GameContent {
  tilepath::WorldList list;
  // The level file of every level, by scene index - 1, once it is read.
  std::vector<std::optional<tilepath::LevelFile>> levels;
  // The folder the level files are read from.
  std::string contentDir;
  // The daily puzzle's level while its scene is played (built again as it
  // is on Restart and Undo), and the day's level the menu's daily screen
  // made for the scene about to open.
  std::unique_ptr<DailyContent> daily;
  std::optional<tilepath::DailyLevel> chosenDaily;
  std::optional<tilepath::DailyLevel> lastDaily;  // the one played last
  // The daily puzzle's scene: the last, after every level.
  std::int32_t DailyScene() const { return static_cast<std::int32_t>(levels.size()) + 1; }

  // The level file of `level`, read now if it was not yet; nullptr, with
  // one clear `error`, when it is broken (it is read again next time).
  const tilepath::LevelFile* Level(const tilepath::LevelData& level, std::string& error);
};

// Reads content/catalogue.json and every level file it names. Nothing, with
// one clear `error` (the file, the place, what is wrong), when any of them is
// broken.
std::unique_ptr<GameContent> LoadGameContent(const std::string& contentDir, std::string& error);

// Reads content/catalogue.json only: each level file is read when its scene
// is first built (the menu needs the catalogue alone). Nothing, with one
// clear `error`, when the catalogue is broken.
std::unique_ptr<GameContent> LoadCatalogueContent(const std::string& contentDir, std::string& error);

// Told the error (the file, the place, what is wrong) of a level file that
// turned out broken as its scene was being built; that scene stays empty.
using BrokenLevel = std::function<void(const tilepath::LevelData& level, const tilepath::WorldData& world,
                                       const std::string& error)>;

// The scene list over `content`, which must outlive the engine's use of it:
// the menu, every level, then the daily puzzle of the day the scene is built.
// Every scene carries a ScreenRecorder (Space saves a capture) writing into
// `captureDir`, and every level scene's board a LevelEditorMb capturing
// there too; an empty `captureDir` stands for the data folder.
std::vector<engine::SceneEntry> GameScenes(GameContent& content, const std::string& captureDir = "",
                                           BrokenLevel broken = {});

}  // namespace app
