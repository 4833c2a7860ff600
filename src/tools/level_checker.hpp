// The level checker: validates the shipped levels and the catalogue that
// names them. A level must be laid out as the board expects (map roads one
// step outside the grid pointing into their border cell, blocks and fields on
// the grid, teleporters in consistent pairs, no closed loop of belts, no belt
// that pushes a block onto an occupied cell or off the grid in any reachable
// board), must not be solved at the start, must be solvable, and its move
// thresholds must follow from its shortest solution (docs/levels.md, "Move
// thresholds").
//
// Every fault is one line "FILE: PLACE: WHAT", PLACE a JSON pointer into the
// file at fault (/ for the whole file), as the level file reader reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/level_file.hpp"
#include "solve/solver.hpp"

namespace tilepath {

struct LevelCheck {
  // "PLACE: WHAT", without the file name, in the order found.
  std::vector<std::string> faults;
  // "PLACE: warning: WHAT": allowed, but likely not what the author meant.
  std::vector<std::string> warnings;
  // The search's result, when the layout let the search run.
  std::optional<SolveResult> solve;
};

// The faults of the layout alone, without playing it.
std::vector<std::string> LayoutFaults(const LevelFile& level);
// What the layout allows but an author likely did not mean: a static block
// standing on a belt, teleporter or wrecking ball, which acts on it after a
// move as on any block.
std::vector<std::string> LayoutWarnings(const LevelFile& level);

// Checks one level as played in world `worldID`: its layout, then a search
// over the boards it can reach. The search runs through every reachable board
// when belts outside the belt world could misbehave in one of them.
LevelCheck CheckLevel(const LevelFile& level, int worldID, const SolveOptions& options = {});

// The same check a slice at a time, so that a game can spread it over
// frames: the layout is checked when it is made, then each Step searches at
// most `budget` more boards. The level must outlive the search.
class LevelCheckSearch {
 public:
  LevelCheckSearch(const LevelFile& level, int worldID, const SolveOptions& options = {});
  ~LevelCheckSearch();
  LevelCheckSearch(const LevelCheckSearch&) = delete;
  LevelCheckSearch& operator=(const LevelCheckSearch&) = delete;

  // True once the check is over.
  bool Step(std::size_t budget);
  bool Done() const { return done_; }
  std::size_t Explored() const;
  // Final once Done.
  const LevelCheck& Check() const { return check_; }

 private:
  void Finish(const SolveResult& result);

  const LevelFile& level_;
  SolveOptions options_;
  std::shared_ptr<const BoardRules> rules_;
  std::optional<SolveSearch> search_;
  LevelCheck check_;
  bool everyBoard_ = false;
  bool done_ = false;
};

struct ContentCheck {
  std::vector<std::string> faults;    // whole lines, "FILE: PLACE: WHAT"
  std::vector<std::string> warnings;  // whole lines, "FILE: PLACE: warning: WHAT"
  int levels = 0;                     // catalogue entries checked
  int files = 0;                      // different level files (per world) played
};

// Checks the catalogue in `contentDir` and every level it names.
ContentCheck CheckContent(const std::string& contentDir, const SolveOptions& options = {});

}  // namespace tilepath
