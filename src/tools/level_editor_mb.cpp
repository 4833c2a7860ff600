/*
 * Shows a level scene in one world's look by writing meshes and colours into the renderers of
 * child objects, picked by their position under each block, board or map road. One index selects
 * the entry in every list: the three mesh lists must all hold it before anything changes, while
 * the settings and colours may be shorter. Screenshots settle and create their folder first, then
 * hand the engine a path built from the game clock.
 */
#include "tools/level_editor_mb.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "board/block.hpp"
#include "board/map.hpp"
#include "board/map_road.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"

namespace tilepath {

namespace {

void SetMeshOfChild(engine::Object& object, std::size_t child,
                    const std::shared_ptr<const engine::Mesh>& mesh) {
  if (object.ChildCount() <= child) return;
  if (auto* renderer = object.Child(child).GetComponent<engine::MeshRenderer>()) renderer->mesh = mesh;
}

void SetColourOfChild(engine::Object& object, std::size_t child, const engine::Vec4& colour) {
  if (object.ChildCount() <= child) return;
  if (auto* renderer = object.Child(child).GetComponent<engine::MeshRenderer>()) {
    renderer->material.colour = colour;
  }
}

// The folder, or the engine's data folder when it is empty.
std::string FolderOr(const std::string& folder) {
  return folder.empty() ? engine::Engine::Current().DataFolder() : folder;
}

}  // namespace

void LevelEditorMb::SetBiome(std::int32_t id) {
  const auto index = static_cast<std::size_t>(id);
  // All three lists are tested before the first write, so a refused id leaves no half-changed
  // scene. With 6, 6 and 5 meshes, id 5 is refused and the log speaks of 5 worlds, the shortest
  // list.
  if (id < 0 || index >= blockBases.size() || index >= blockActives.size() || index >= maps.size()) {
    engine::Log("Level editor: no biome " + std::to_string(id) + " (meshes for " +
                std::to_string(std::min({blockBases.size(), blockActives.size(), maps.size()})) + " worlds)");
    return;
  }
  engine::Engine& engine = engine::Engine::Current();
  for (Block* block : engine.FindComponents<Block>()) {
    SetMeshOfChild(block->GetObject(), 0, blockBases[index]);
    SetMeshOfChild(block->GetObject(), 1, blockActives[index]);
  }
  if (Map* map = engine.FindComponent<Map>()) SetMeshOfChild(map->GetObject(), 0, maps[index]);
  if (!settings.empty()) {
    // Goes through every world's parts, not just the chosen one's, because those of the look shown
    // before must be switched off.
    for (std::size_t world = 0; world < settings.size(); ++world) {
      for (const engine::Ref<engine::Object>& part : settings[world]) {
        if (engine::Object* object = part.Get()) object->SetActive(world == index);
      }
    }
  }
  // Meshes and settings have switched by now; a world without colours skips only the recolouring
  // below.
  if (index >= colours.size()) return;

  const BiomeColours& look = colours[index];
  for (Block* block : engine.FindComponents<Block>()) {
    engine::Object& object = block->GetObject();
    SetColourOfChild(object, 0, block->isStatic ? look.staticBlock : look.block);
    SetColourOfChild(object, 1, look.active);
    SetColourOfChild(object, 2, look.road);
  }
  if (Map* map = engine.FindComponent<Map>()) SetColourOfChild(map->GetObject(), 0, look.plate);
  // A map road: its ground, then its road.
  for (MapRoad* road : engine.FindComponents<MapRoad>()) {
    SetColourOfChild(road->GetObject(), 0, look.plate);
    SetColourOfChild(road->GetObject(), 1, look.road);
  }
  if (engine::Camera* camera = engine::Camera::Main()) camera->background = look.background;
}

std::string LevelEditorMb::ScreenShotPath() const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", engine::Time::Now());
  const std::string folder = FolderOr(captureFolder);
  const std::string name = std::string(seconds) + ".png";
  return folder.empty() ? name : engine::JoinPath(folder, name);
}

void LevelEditorMb::ScreenShot() {
  const std::string folder = FolderOr(captureFolder);
  std::string error;
  // The folder is empty here only when the data folder is empty too; nothing is created then and
  // the path is the bare file name.
  if (!folder.empty() && !engine::MakeFolders(folder, error)) {
    engine::Log("Level editor: no screenshot, the folder " + folder + " is unusable: " + error);
    return;
  }
  engine::Engine::Current().CaptureScreenshot(ScreenShotPath());
}

}  // namespace tilepath
