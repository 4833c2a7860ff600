#include "app/game_scenes.hpp"

#include "engine/files.hpp"
#include "level/level_play_scene.hpp"
#include "menu/menu_scene.hpp"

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

std::vector<engine::SceneEntry> GameScenes(const GameContent& content) {
  std::vector<engine::SceneEntry> scenes;
  scenes.push_back({"menu", [&content](engine::Scene& scene) { tilepath::BuildMenuScene(scene, content.list); }});
  for (const auto& world : content.list.worlds) {
    for (const auto& level : world.levels) {
      const tilepath::LevelFile& file = content.levels[static_cast<std::size_t>(level.SceneID - 1)];
      scenes.push_back({world.Name + " " + std::to_string(level.ID),
                        [&content, &file, &level, &world](engine::Scene& scene) {
                          tilepath::BuildPlayableLevel(scene, file, level, world, content.list);
                        }});
    }
  }
  return scenes;
}

}  // namespace app
