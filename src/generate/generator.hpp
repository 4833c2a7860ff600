// The level generator: builds candidate levels of a world from its own field
// kind and the earlier worlds' ones, proves each with the solver and keeps
// those that make good puzzles (docs/levels.md, "Generated levels"):
//
//   - solvable, not solved at the start, in the asked range of moves;
//   - in every world after the first, the world's own field kind is needed:
//     every shortest solution has a move in which one of its fields changes
//     something (KindNeeded: a rotor level that can be solved as fast without
//     a rotor turning a block is refused);
//   - every loose block matters (removing it changes the shortest solution or
//     makes the level unsolvable);
//   - random swiping solves it no more often than it solves the shipped
//     levels of the same length (RandomPlayBar);
//   - no level repeats another of the same run, turned or mirrored.
//
// Longer solutions are found by hill climbing: a level is changed a little
// (a block or field moved, a rock added or taken away, a tile turned) and the
// change is kept when the solution does not get shorter.
//
// Everything is deterministic: the random numbers are the generator's own
// (random.hpp), every choice is integer arithmetic in a fixed order, and the
// budgets are counted in boards searched, never in time. The same options
// give the same levels on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "format/level_file.hpp"

namespace tilepath {

inline constexpr int kGeneratedWorlds = 6;

// The field kind a world brings (none for world 0), and whether a kind acts
// in world `worldID` at all: the belt world runs its belts alone after a
// move, so teleporters and wrecking balls do nothing there.
bool WorldHasOwnKind(int worldID);
FieldKind WorldKind(int worldID);
bool KindActsIn(FieldKind kind, int worldID);

struct GenerateOptions {
  static constexpr std::size_t kDefaultBudget = 40'000'000;
  static constexpr std::size_t kDefaultSearchStates = 300'000;
  int world = 0;
  std::uint64_t seed = 1;
  int count = 1;
  int minMoves = 5;
  int maxMoves = 9;
  engine::IVec2 size{0, 0};  // {0, 0}: chosen per level from the moves asked for
  bool mixKinds = true;      // fields of earlier worlds may join the world's own
  // Boards searched for each level, at most; and for any one search.
  std::size_t budget = kDefaultBudget;
  std::size_t searchStates = kDefaultSearchStates;
};

struct GeneratedLevel {
  LevelFile level;
  int optimum = 0;
  std::string solution;
  int randomSolvedPerMille = 0;
  std::size_t boards = 0;  // boards searched to find it
};

struct GenerateResult {
  std::vector<GeneratedLevel> levels;
  std::size_t boards = 0;  // boards searched in all
  // Empty when every level asked for was found; else why not.
  std::string error;
};

// The generator as a search carried out a step at a time, so that a game can
// spread it over many frames: each Step proves one candidate (one search of
// at most `searchStates` boards) and, for a candidate in the asked range, the
// checks of the list above (a few more such searches and the random plays).
// The steps give the same levels as GenerateLevels, however they are spread.
class LevelGenerator {
 public:
  explicit LevelGenerator(const GenerateOptions& options);
  ~LevelGenerator();
  LevelGenerator(LevelGenerator&&) noexcept;
  LevelGenerator& operator=(LevelGenerator&&) noexcept;

  // One step; true once the generator is done (every level found, or the
  // budget of a level spent).
  bool Step();
  bool Done() const;
  // What it found so far; final once Done.
  const GenerateResult& Result() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs a LevelGenerator to its end.
GenerateResult GenerateLevels(const GenerateOptions& options);

// The level file's text of a generated level, with its one comment line
// saying where it came from (`origin`: "seed 1", "daily 2027-01-01").
std::string GeneratedLevelText(const GeneratedLevel& level, int world, const std::string& origin);

// The move range's sizes of board, for options without a size.
engine::IVec2 DefaultSize(int maxMoves, std::uint32_t choice);

}  // namespace tilepath
