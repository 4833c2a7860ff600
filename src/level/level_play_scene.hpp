// A level scene as the player gets it: the board built from its level file,
// the heads-up display with its end-of-level menu, the swipe input, the level
// controller and the scene transitor.
#pragma once

#include <vector>

#include "board/block.hpp"
#include "engine/engine.hpp"
#include "format/level_file.hpp"
#include "level/level_scene.hpp"
#include "progress/catalogue.hpp"

namespace tilepath {

class GameControler;
class GameInputManager;
class GameUIControler;
class HintDisplay;
class TipOverlay;

struct PlayableLevelParts {
  LevelSceneParts board;
  GameControler* controler = nullptr;
  GameUIControler* display = nullptr;
  GameInputManager* input = nullptr;
  HintDisplay* hint = nullptr;
  TipOverlay* tip = nullptr;  // none for a level without a tip
  // The level's blocks in the order of the level file.
  std::vector<engine::Ref<Block>> blocks;
};

// Adds the scene's transitor: a top-most canvas with a black full-screen cover.
// Every scene of the game carries one; only the first of the run stays.
void AddSceneTransitor(engine::Scene& scene);

// `everyLook`: see LevelSceneOptions.
PlayableLevelParts BuildPlayableLevel(engine::Scene& scene, const LevelFile& file, const LevelData& level,
                                      const WorldData& world, const WorldList& list, bool everyLook = false);

}  // namespace tilepath
