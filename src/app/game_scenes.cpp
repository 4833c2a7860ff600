#include "app/game_scenes.hpp"

#include "engine/files.hpp"
#include "level/level_play_scene.hpp"
#include "menu/menu_scene.hpp"
#include "tools/level_editor_mb.hpp"
#include "tools/screen_recorder.hpp"

namespace app {

std::unique_ptr<GameContent> LoadGameContent(const std::string& contentDir, std::string& error) {
  auto content = std::make_unique<GameContent>();
  auto list = tilepath::LoadCatalogue(engine::JoinPath(contentDir, "catalogue.json"), error);
  if (!list) return nullptr;
  content->list = std::move(*list);
  for (const auto& world : content->list.worlds) {
    for (const auto& level : world.levels) {
      auto file = tilepath::LoadLevelFile(engine::JoinPath(contentDir, level.file), error);
      if (!file) return nullptr;
      content->levels.push_back(std::move(*file));
    }
  }
  return content;
}

namespace {

// Made before the scene's other objects: the scene transitor moves its own
// object out of the first scene of a run while the scene is woken, and the
// object after it would be passed over.
void AddScreenRecorder(engine::Scene& scene, const std::string& captureDir) {
  auto& recorder = scene.CreateObject("Screen recorder").AddComponent<tilepath::ScreenRecorder>();
  if (!captureDir.empty()) {
    recorder.filePath = engine::JoinPath(captureDir, tilepath::ScreenRecorder::kFileName);
  }
}

}  // namespace

std::vector<engine::SceneEntry> GameScenes(const GameContent& content, const std::string& captureDir) {
  std::vector<engine::SceneEntry> scenes;
  scenes.push_back({"menu", [&content, captureDir](engine::Scene& scene) {
                      AddScreenRecorder(scene, captureDir);
                      tilepath::BuildMenuScene(scene, content.list);
                    }});
  for (const auto& world : content.list.worlds) {
    for (const auto& level : world.levels) {
      const tilepath::LevelFile& file = content.levels[static_cast<std::size_t>(level.SceneID - 1)];
      scenes.push_back({world.Name + " " + std::to_string(level.ID),
                        [&content, &file, &level, &world, captureDir](engine::Scene& scene) {
                          AddScreenRecorder(scene, captureDir);
                          const auto parts =
                              tilepath::BuildPlayableLevel(scene, file, level, world, content.list);
                          if (parts.board.editor) parts.board.editor->captureFolder = captureDir;
                        }});
    }
  }
  return scenes;
}

}  // namespace app
