#include "tools/solver.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tilepath {

namespace {

// The boards seen so far, in the order they were found (which is also the
// search's queue), with the move that first reached each and a hash set over
// them. Boards are stored packed, one after the other.
class SeenBoards {
 public:
  SeenBoards(std::size_t boardSize, std::size_t limit)
      : boardSize_(boardSize), limit_(limit), slots_(std::size_t{1} << 12, 0) {}

  enum class Added { Old, New, Full };

  std::size_t Count() const { return parents_.size(); }
  const std::uint8_t* Board(std::size_t index) const { return &boards_[index * boardSize_]; }
  std::uint32_t Parent(std::size_t index) const { return parents_[index]; }
  std::uint8_t Swipe(std::size_t index) const { return swipes_[index]; }

  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash ^ (hash >> 32)); }
  // Asks for the board's slot ahead of Add, so that the memory reads of
  // several boards overlap.
  void Prefetch(std::uint32_t tag) const {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&slots_[tag & (slots_.size() - 1)]);
#else
    (void)tag;
#endif
  }

  // Adds the board unless it has been seen, or the limit is reached.
  Added Add(const std::uint8_t* board, std::uint32_t tag, std::uint32_t parent, std::uint8_t swipe) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t entry = slots_[slot];
      if (entry == 0) {
        const std::size_t index = parents_.size();
        if (index >= limit_) return Added::Full;
        slots_[slot] = (static_cast<std::uint64_t>(tag) << 32) | static_cast<std::uint64_t>(index + 1);
        boards_.insert(boards_.end(), board, board + boardSize_);
        parents_.push_back(parent);
        swipes_.push_back(swipe);
        if (parents_.size() * 2 > slots_.size()) Grow();
        return Added::New;
      }
      if (static_cast<std::uint32_t>(entry >> 32) == tag) {
        const std::size_t index = static_cast<std::size_t>(entry & 0xFFFFFFFFu) - 1;
        if (std::memcmp(Board(index), board, boardSize_) == 0) return Added::Old;
      }
    }
  }

 private:
  void Grow() {
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t entry : old) {
      if (entry == 0) continue;
      std::size_t slot = static_cast<std::uint32_t>(entry >> 32) & mask;
      while (slots_[slot] != 0) slot = (slot + 1) & mask;
      slots_[slot] = entry;
    }
  }

  std::size_t boardSize_;
  std::size_t limit_;
  std::vector<std::uint8_t> boards_;
  std::vector<std::uint32_t> parents_;
  std::vector<std::uint8_t> swipes_;
  std::vector<std::uint64_t> slots_;  // (tag << 32) | (index + 1); 0 is free
};

std::string MovesTo(const SeenBoards& seen, std::size_t index) {
  std::string moves;
  while (index != 0) {
    moves.push_back(kSwipeLetters[seen.Swipe(index)]);
    index = seen.Parent(index);
  }
  std::reverse(moves.begin(), moves.end());
  return moves;
}

}  // namespace

SolveResult SolveFrom(const BoardRules& rules, const std::vector<BoardRules::Cell>& cells,
                      const SolveOptions& options) {
  const auto began = std::chrono::steady_clock::now();
  SolveResult result;
  auto finish = [&](SolveResult::Outcome outcome) {
    result.outcome = outcome;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
  };

  const std::size_t cellCount = static_cast<std::size_t>(rules.CellCount());
  const std::size_t packedSize = rules.PackedSize();
  std::vector<BoardRules::Cell> board(cells);
  // The four boards one swipe away from the board being played on, and the
  // same packed.
  std::vector<BoardRules::Cell> next(cellCount * 4);
  std::vector<std::uint8_t> packed(packedSize * 4);
  std::array<std::uint32_t, 4> tags{};
  std::array<bool, 4> counted{};
  SeenBoards seen(packedSize, std::max<std::size_t>(options.maxStates, 1));
  std::vector<std::uint8_t> solved;  // per board: solved, so not played on

  rules.Pack(board.data(), packed.data());
  seen.Add(packed.data(), SeenBoards::Tag(BoardRules::HashBytes(packed.data(), packedSize)), 0, 0);
  solved.push_back(0);
  result.states = 1;
  std::optional<engine::IVec2> startLoop;
  const bool startSolved = rules.Solved(board.data(), &startLoop);
  if (startLoop) result.fault = ReachedFault{BoardFault::RoadLoop, *startLoop, ""};
  if (startSolved) {
    result.startSolved = true;
    result.exhausted = true;  // the first swipe ends the level
    return finish(SolveResult::Outcome::Solved);
  }

  bool found = false;
  for (std::size_t head = 0; head < seen.Count(); ++head) {
    if (solved[head]) continue;
    rules.Unpack(seen.Board(head), board.data());
    for (std::size_t swipe = 0; swipe < 4; ++swipe) {
      BoardRules::Cell* child = &next[swipe * cellCount];
      std::memcpy(child, board.data(), cellCount);
      const MoveOutcome outcome = rules.Move(child, static_cast<int>(swipe));
      counted[swipe] = outcome.counted;
      if (!outcome.counted) continue;
      if (outcome.fault != BoardFault::None && !result.fault) {
        result.fault =
            ReachedFault{outcome.fault, outcome.faultCell, MovesTo(seen, head) + kSwipeLetters[swipe]};
      }
      std::uint8_t* key = &packed[swipe * packedSize];
      rules.Pack(child, key);
      tags[swipe] = SeenBoards::Tag(BoardRules::HashBytes(key, packedSize));
      seen.Prefetch(tags[swipe]);
    }
    for (std::size_t swipe = 0; swipe < 4; ++swipe) {
      if (!counted[swipe]) continue;
      const std::size_t index = seen.Count();
      const SeenBoards::Added added =
          seen.Add(&packed[swipe * packedSize], tags[swipe], static_cast<std::uint32_t>(head),
                   static_cast<std::uint8_t>(swipe));
      if (added == SeenBoards::Added::Old) continue;
      if (added == SeenBoards::Added::Full) {
        result.states = index;
        return finish(found ? SolveResult::Outcome::Solved : SolveResult::Outcome::GaveUp);
      }
      std::optional<engine::IVec2> loop;
      const bool isSolved = rules.Solved(&next[swipe * cellCount], &loop);
      solved.push_back(isSolved ? 1 : 0);
      if (loop && !result.fault)
        result.fault = ReachedFault{BoardFault::RoadLoop, *loop, MovesTo(seen, index)};
      if (isSolved && !found) {
        found = true;
        result.solution = MovesTo(seen, index);
        if (!options.exploreAll) {
          result.states = seen.Count();
          return finish(SolveResult::Outcome::Solved);
        }
      }
    }
  }
  result.states = seen.Count();
  result.exhausted = true;
  return finish(found ? SolveResult::Outcome::Solved : SolveResult::Outcome::Unsolvable);
}

SolveResult Solve(const BoardRules& rules, const SolveOptions& options) {
  return SolveFrom(rules, rules.StartCells(), options);
}

}  // namespace tilepath
