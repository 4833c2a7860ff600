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

// The hint button's search runs a slice of this many boards at a time (about
// 0.2 ms here on the worst shipped board, well under a millisecond in a
// phone's browser), and as many slices a frame as fit in
// kHintSecondsPerFrame: the time between slices is measured, so the search
// takes what the machine can give and no more.
inline constexpr std::size_t kHintBoardsPerSlice = 250;
// A quarter of a frame at 60 frames a second: the rest of a level's frame
// at rest takes far less than the other three quarters.
inline constexpr double kHintSecondsPerFrame = 0.004;
// While a tap waits on "Thinking…" nothing else on the board moves, and the
// player is waiting for this answer alone: the search may take 10 ms of the
// frame (on the worst shipped board natively, a tap at rest waits 3 frames
// instead of 7, the slowest of them 10 ms; bench/hint_bench.cpp).
inline constexpr double kHintWaitingSecondsPerFrame = 0.010;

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
