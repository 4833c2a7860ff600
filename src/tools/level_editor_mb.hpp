// Authoring aid for level scenes: shows the level in the look of another
// world (biome) by swapping the meshes of every block and of the board (and
// giving them that world's colours), and saves screenshots named after the
// game time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"
#include "look/biome_colours.hpp"

namespace tilepath {

class LevelEditorMb : public engine::ComponentOf<LevelEditorMb> {
 public:
  // Per world index: a block's base (its first child), a block's second part
  // (its second child) and the board (the Map's first child).
  std::vector<std::shared_ptr<const engine::Mesh>> blockBases;
  std::vector<std::shared_ptr<const engine::Mesh>> blockActives;
  std::vector<std::shared_ptr<const engine::Mesh>> maps;
  // Per world index: its colours. A world without an entry keeps the colours
  // as they are.
  std::vector<BiomeColours> colours;
  // Per world index: the objects of its setting round the board (the scenery
  // and the sky), shown only in that world's look. A world without an entry
  // hides every other world's setting.
  std::vector<std::vector<engine::Ref<engine::Object>>> settings;
  // Where ScreenShot writes; empty: the engine's data folder.
  std::string captureFolder;

  // Gives every block and the board the meshes of world `id`, and the scene
  // that world's colours (blocks, board, map roads, the camera's
  // background) and its setting; a block's third child (its roads) keeps its mesh. An id
  // without an entry in all three mesh lists changes nothing and logs one
  // line.
  void SetBiome(std::int32_t id);
  // Captures the screen to <capture folder>/<seconds since start>.png.
  void ScreenShot();
  // The file the next ScreenShot in this frame writes.
  std::string ScreenShotPath() const;
};

}  // namespace tilepath
