// The level solver: a breadth-first search over the boards a level can reach,
// played with the compact board model (tools/board_model.hpp), for a shortest
// solution — the fewest counted moves; a swipe that moves nothing is not a
// move. Solved boards end the game, so the search never goes on from them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/board_model.hpp"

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
  enum class Limit { None, States, Memory };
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

SolveResult Solve(const BoardRules& rules, const SolveOptions& options = {});

// The same search from any board of the level (`cells`, CellCount() of them,
// as the model lays them out), such as the board a player has reached.
SolveResult SolveFrom(const BoardRules& rules, const std::vector<BoardRules::Cell>& cells,
                      const SolveOptions& options = {});

}  // namespace tilepath
