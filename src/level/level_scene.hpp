// Builds a level scene from a level file: the board with its Map, one object
// per block, field and map road at its scene position, the road barriers, the
// effects and sound objects, a camera and a light. The board reads the scene
// back through its own set-up before the first frame, exactly as it would a
// scene laid out by hand. The looks are simple procedural meshes.
#pragma once

#include <string>

#include "engine/engine.hpp"
#include "engine/render.hpp"
#include "level/level_file.hpp"

namespace tilepath {

class Map;
class EffectsManager;
class SoundManager;

struct LevelSceneOptions {
  int worldID = 0;        // written to Map::worldID
  std::string levelName;  // Map::levelName, for log lines
};

// The parts of a built level scene that other builders attach to.
struct LevelSceneParts {
  Map* map = nullptr;
  EffectsManager* effects = nullptr;
  SoundManager* sound = nullptr;
  engine::Camera* camera = nullptr;
};

// Heights of the drawn pieces, in scene units above the ground plane.
inline constexpr float kBlockBaseHeight = 0.2f;
inline constexpr float kRoadLevelHeight = 0.5f;  // a level-1 road end is drawn this much higher

// Creates the level's objects and components in `scene` (while it is being
// built: no hook runs yet). `level` must be a file that ParseLevelFile
// accepted.
LevelSceneParts BuildLevelScene(engine::Scene& scene, const LevelFile& level,
                                const LevelSceneOptions& options = {});

// The procedural mesh of a block's road pieces, in the block's own frame
// (cell centre at the origin): a strip from the centre to the edge for every
// end, a hub where a piece's strips meet, and a post joining the two levels of
// a piece that climbs.
std::shared_ptr<const engine::Mesh> MakeRoadMesh(const std::vector<LevelRoad>& roads);

// Where the camera stands and how it is turned so that the board and its
// map roads fill a screen of `aspect` (width / height) with the vertical
// field of view `fieldOfView` (degrees).
struct CameraPlacement {
  engine::Vec3 position;
  engine::Quat rotation;
};
CameraPlacement FrameBoard(const engine::IVec2& size, float aspect, float fieldOfView);

}  // namespace tilepath
