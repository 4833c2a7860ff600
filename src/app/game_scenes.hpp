// The game's content and scene list: the catalogue and every level file, read
// and checked once at start, and the scenes built from them (the menu is
// scene 0, then every level in catalogue order).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "level/level_file.hpp"
#include "progress/catalogue.hpp"

namespace app {

struct GameContent {
  tilepath::WorldList list;
  // The level file of every level, by scene index - 1.
  std::vector<tilepath::LevelFile> levels;
};

// Reads content/catalogue.json and every level file it names. Nothing, with
// one clear `error` (the file, the place, what is wrong), when any of them is
// broken.
std::unique_ptr<GameContent> LoadGameContent(const std::string& contentDir, std::string& error);

// The scene list over `content`, which must outlive the engine's use of it.
// Every scene carries a ScreenRecorder (Space saves a capture) writing into
// `captureDir`, and every level scene's board a LevelEditorMb capturing
// there too; an empty `captureDir` stands for the data folder.
std::vector<engine::SceneEntry> GameScenes(const GameContent& content, const std::string& captureDir = "");

}  // namespace app
