// The hint for a stuck player: the next swipe of a shortest solution from the
// board as it stands now, found by the level solver on the board model. The
// hint button and `tilepath hint` both ask here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "solve/board_model.hpp"
#include "solve/solver.hpp"

namespace tilepath {

class Map;

struct LevelHint {
  enum class Kind {
    Move,        // swipe `swipe` next
    Solved,      // the level is solved: nothing left to do
    Unsolvable,  // no sequence of swipes solves the board any more
    Unknown,     // the board could not be read, or the search gave up
  };
  Kind kind = Kind::Unknown;
  int swipe = -1;          // an index into kSwipeSteps when kind is Move
  std::size_t states = 0;  // boards the search looked at

  engine::IVec2 Direction() const;
  // "R", "L", "U" or "D"; "solved", "unsolved" or "unknown".
  std::string Text() const;
};

// More boards than any shipped level can reach: beyond this the hint gives up
// rather than keep on searching and holding the memory.
inline constexpr std::size_t kHintMaxStates = 500'000;

// The boards the hint button's search explores in one frame at most: about
// a millisecond here on the worst shipped board, a few on a phone's browser.
inline constexpr std::size_t kHintBoardsPerFrame = 1000;

// The blocks on `map` as the model's cells for `rules`; nothing when a block
// is not one the level's rules know (its roads were changed by hand).
std::optional<std::vector<BoardRules::Cell>> ReadBoard(const Map& map, const BoardRules& rules);

// The hint for the board on `map` as it stands when the search is made,
// found a slice at a time so that the hint button can spread it over
// frames. `levelCompleted` says whether the level has been solved already.
// The rules must outlive the search.
class HintSearch {
 public:
  HintSearch(const Map& map, const BoardRules& rules, bool levelCompleted);

  // Explores at most `budget` more boards; true once the hint is known.
  bool Step(std::size_t budget);
  bool Done() const { return done_; }
  std::size_t Explored() const { return search_ ? search_->Explored() : 0; }
  // Unknown until Done.
  const LevelHint& Hint() const { return hint_; }

 private:
  void Finish();

  const BoardRules& rules_;
  std::vector<BoardRules::Cell> cells_;
  std::optional<SolveSearch> search_;
  LevelHint hint_;
  bool done_ = false;
};

// The hint for the board on `map`, searched all at once.
LevelHint HintFor(const Map& map, const BoardRules& rules, bool levelCompleted);

}  // namespace tilepath
