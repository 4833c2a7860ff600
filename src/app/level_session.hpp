// A level played headless through its real scene, as `tilepath play` plays
// it: the headless platform and engine, a fresh progress record in the data
// folder, the game's scene list with the chosen level built by
// BuildPlayableLevel, and arrow keys pressed one at a time once the board is
// at rest. The level tools' differential test plays through it too.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/level_choice.hpp"
#include "board/block.hpp"
#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/stream.hpp"
#include "level/level_play_scene.hpp"

namespace tilepath {
class GameControler;
class HintDisplay;
class TipOverlay;
class Map;
}  // namespace tilepath

namespace app {

class LevelSession {
 public:
  // `level` must outlive the session; progress is kept in `dataDir`.
  LevelSession(const ResolvedLevel& level, const std::string& dataDir, const std::string& contentDir);
  LevelSession(const LevelSession&) = delete;
  LevelSession& operator=(const LevelSession&) = delete;
  ~LevelSession();

  // Builds the level's scene (again, for a restart) and runs its first frame.
  // False when the scene has no board.
  bool Open();

  struct KeyResult {
    bool counted = false;  // the board started a move
    bool rested = true;    // false: the board was still busy after the frame limit
  };
  // Presses the key and runs frames until the board is at rest (nothing
  // moves and the move's completion test has run) or the level is completed;
  // after an undo (Z), until the level has been built again and has replayed
  // the moves before the last one. `counted`: the key started a move, or
  // (Z) took one back.
  KeyResult Press(engine::Key key);
  // Runs frames until `done` holds (tested before each frame), at most as
  // many as one key may take; false when they ran out first.
  bool RunUntil(const std::function<bool()>& done);

  tilepath::Map& Board() const { return *parts_.board.map; }
  tilepath::GameControler& Controler() const { return *parts_.controler; }
  tilepath::HintDisplay* Hint() const { return parts_.hint; }
  tilepath::TipOverlay* Tip() const { return parts_.tip; }
  // The level's blocks in the order of the level file (removed ones read as
  // none).
  const std::vector<engine::Ref<tilepath::Block>>& Blocks() const { return parts_.blocks; }
  int MoveCompletedSignals() const { return completedSignals_; }
  engine::HeadlessPlatform& Platform() { return platform_; }

 private:
  // Watches the board of the scene just built.
  void Watch();
  bool Busy() const;

  const ResolvedLevel& level_;
  engine::HeadlessPlatform platform_;
  engine::Engine engine_;
  tilepath::PlayableLevelParts parts_;
  engine::Subscription startedWatch_;
  engine::Subscription completedWatch_;
  int started_ = 0;
  int completedSignals_ = 0;
};

}  // namespace app
