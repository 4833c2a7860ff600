// The level solver: a breadth-first search over the boards a level can reach,
// played with the compact board model (tools/board_model.hpp), for a shortest
// solution — the fewest counted moves; a swipe that moves nothing is not a
// move. Solved boards end the game, so the search never goes on from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "solve/board_model.hpp"

namespace tilepath {

struct SolveOptions {
  static constexpr std::size_t kDefaultMaxStates = 4'000'000;
  static constexpr std::size_t kDefaultMaxMemory = std::size_t{1} << 30;  // 1 GiB
  // The search gives up once it has seen this many different boards.
  std::size_t maxStates = kDefaultMaxStates;
  // It also gives up before the boards it keeps would take more than this
  // many bytes (a board of a large level takes kilobytes).
  std::size_t maxMemory = kDefaultMaxMemory;
  // Go on past the shortest solution until every reachable board has been
  // seen (the level checker looks for faults in all of them).
  bool exploreAll = false;
  // When given: the rules of the same level with some of its fields taken
  // away (the same blocks, so the same kinds). Only the moves that end on
  // the same board under both rules are played, so the search finds the
  // shortest solution in which those fields never change anything. The
  // rules must outlive the search.
  const BoardRules* without = nullptr;
  // When above 0, the search gives up (Limit::Moves) once every board within
  // this many moves has been seen without a solution.
  std::int32_t maxMoves = 0;
};

// A fault of the layout met in some reachable board, and the moves that lead
// to it from the start.
struct ReachedFault {
  BoardFault fault = BoardFault::None;
  engine::IVec2 cell{0, 0};
  std::string moves;  // the swipe that shows the fault is the last letter
};

struct SolveResult {
  enum class Outcome {
    Solved,      // `solution` is a shortest solution
    Unsolvable,  // every reachable board was seen and none is solved
    GaveUp,      // a limit came first
  };
  // The limit that ended the search before every reachable board was seen.
  enum class Limit { None, States, Memory, Moves };
  Outcome outcome = Outcome::GaveUp;
  Limit limit = Limit::None;
  // The solution's swipes as letters U, D, L, R. Empty when the level is
  // solved at the start (the first swipe, whatever it moves, completes it).
  std::string solution;
  bool startSolved = false;
  bool exhausted = false;  // every reachable board was seen
  std::size_t states = 0;  // different boards seen
  std::size_t bytes = 0;   // the most the boards seen took at once
  double seconds = 0.0;
  std::optional<ReachedFault> fault;  // the first one met, when any
};

// One search, carried out a slice at a time: each Step explores no more than
// the boards it is allowed, and the next Step goes on where it stopped, so a
// game can spread a long search over many frames. Solve and SolveFrom run
// one to its end. The rules must outlive the search.
class SolveSearch {
 public:
  // Starts from `cells` (CellCount() of them, as the model lays them out);
  // only the first board is looked at here.
  SolveSearch(const BoardRules& rules, const std::vector<BoardRules::Cell>& cells,
              const SolveOptions& options = {});
  ~SolveSearch();
  SolveSearch(SolveSearch&&) noexcept;
  SolveSearch& operator=(SolveSearch&&) noexcept;

  // Explores at most `budget` more boards (each plays the four swipes from one
  // board of the queue); true once the search is over.
  bool Step(std::size_t budget);
  bool Done() const;
  std::size_t Explored() const;  // boards explored so far
  std::size_t Seen() const;      // different boards met so far
  // What the search found; final once Done. `seconds` is the time spent in
  // the search's own calls.
  const SolveResult& Result() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The 2-point threshold for a level whose shortest solution takes
// `movesTo3` moves: movesTo3 + max(2, movesTo3 / 2).
std::int32_t MovesTo2For(std::int32_t movesTo3);

SolveResult Solve(const BoardRules& rules, const SolveOptions& options = {});

// The same search from any board of the level (`cells`, CellCount() of them,
// as the model lays them out), such as the board a player has reached.
SolveResult SolveFrom(const BoardRules& rules, const std::vector<BoardRules::Cell>& cells,
                      const SolveOptions& options = {});

}  // namespace tilepath
