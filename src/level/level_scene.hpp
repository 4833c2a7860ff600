// Builds a level scene from a level file: the board with its Map, one object
// per block, field and map road at its scene position, the road barriers, the
// effects and sound objects, a camera and a light. The board reads the scene
// back through its own set-up before the first frame, exactly as it would a
// scene laid out by hand. The scene wears the look of its world (biomes.hpp);
// the board also carries a LevelEditorMb, which a tool can ask to hold all
// six looks. How things look is in src/look; this file puts it together.
//
// A block's object has the children "Base" and "Active" (the two meshes a
// biome gives it) and "Roads" (its own road pieces, the same in every look);
// a static block is lower and darker, has no lit "Active" part and wears
// rough grain and four bolts ("Bolts"), so that it reads as fixed without
// its colour.
#pragma once

#include <string>

#include "engine/engine.hpp"
#include "engine/render.hpp"
#include "format/level_file.hpp"
#include "look/biomes.hpp"
#include "look/road_mesh.hpp"

namespace tilepath {

class Map;
class EffectsManager;
class SoundManager;
class LevelEditorMb;

struct LevelSceneOptions {
  int worldID = 0;        // written to Map::worldID
  std::string levelName;  // Map::levelName, for log lines
  // The LevelEditorMb gets the meshes and colours of all six looks (for
  // the authoring tools' previews); otherwise only the level's own look is
  // built.
  bool everyLook = false;
};

// The parts of a built level scene that other builders attach to.
struct LevelSceneParts {
  Map* map = nullptr;
  EffectsManager* effects = nullptr;
  SoundManager* sound = nullptr;
  engine::Camera* camera = nullptr;
  LevelEditorMb* editor = nullptr;  // on the board's object
};

// Creates the level's objects and components in `scene` (while it is being
// built: no hook runs yet). `level` must be a file that ParseLevelFile
// accepted.
LevelSceneParts BuildLevelScene(engine::Scene& scene, const LevelFile& level,
                                const LevelSceneOptions& options = {});

}  // namespace tilepath
