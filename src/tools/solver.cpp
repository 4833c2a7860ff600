#include "tools/solver.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tilepath {

namespace {

// The boards seen so far, in the order they were found (which is also the
// search's queue), with the move that first reached each and a hash set over
// them. Each board is one record, [packed board][parent][swipe][solved],
// kept in chunks of equal size, so that the store never copies itself to
// grow and its memory is known to the byte: it refuses a board rather than
// go past its byte limit.
class SeenBoards {
 public:
  SeenBoards(std::size_t boardSize, std::size_t limit, std::size_t maxBytes)
      : boardSize_(boardSize),
        recordSize_(boardSize + kTail),
        limit_(limit),
        maxBytes_(maxBytes),
        slots_(std::size_t{1} << 12, 0) {
    // A chunk of about kChunkBytes, a power of two of records.
    std::size_t perChunk = 1;
    while (perChunk * 2 * recordSize_ <= kChunkBytes) perChunk *= 2;
    chunkShift_ = static_cast<unsigned>(std::countr_zero(perChunk));
    chunkMask_ = perChunk - 1;
    bytes_ = slots_.size() * sizeof(std::uint64_t);
    peak_ = bytes_;
  }

  enum class Added { Old, New, Full, OutOfMemory };

  std::size_t Count() const { return count_; }
  std::size_t PeakBytes() const { return peak_; }
  const std::uint8_t* Board(std::size_t index) const {
    return chunks_[index >> chunkShift_].get() + (index & chunkMask_) * recordSize_;
  }
  std::uint32_t Parent(std::size_t index) const {
    std::uint32_t parent;
    std::memcpy(&parent, Board(index) + boardSize_, sizeof parent);
    return parent;
  }
  std::uint8_t Swipe(std::size_t index) const { return Board(index)[boardSize_ + 4]; }
  bool Solved(std::size_t index) const { return Board(index)[boardSize_ + 5] != 0; }
  void MarkSolved(std::size_t index) { Record(index)[boardSize_ + 5] = 1; }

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

  // Adds the board unless it has been seen, or a limit is reached.
  Added Add(const std::uint8_t* board, std::uint32_t tag, std::uint32_t parent, std::uint8_t swipe) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t entry = slots_[slot];
      if (entry == 0) {
        const std::size_t index = count_;
        if (index >= limit_) return Added::Full;
        // Room for the record and, once it is in, for the larger slot table
        // beside the old one while it is rebuilt.
        const bool newChunk = (index & chunkMask_) == 0;
        const bool grows = (index + 1) * 2 > slots_.size();
        const std::size_t chunkBytes = newChunk ? (chunkMask_ + 1) * recordSize_ : 0;
        const std::size_t slotBytes = grows ? slots_.size() * 2 * sizeof(std::uint64_t) : 0;
        if (bytes_ + chunkBytes + slotBytes > maxBytes_) return Added::OutOfMemory;
        if (newChunk) {
          chunks_.emplace_back(new std::uint8_t[chunkBytes]);  // left unset: every record is written whole
          bytes_ += chunkBytes;
          peak_ = std::max(peak_, bytes_);
        }
        slots_[slot] = (static_cast<std::uint64_t>(tag) << 32) | static_cast<std::uint64_t>(index + 1);
        std::uint8_t* record = Record(index);
        std::memcpy(record, board, boardSize_);
        std::memcpy(record + boardSize_, &parent, sizeof parent);
        record[boardSize_ + 4] = swipe;
        record[boardSize_ + 5] = 0;
        ++count_;
        if (grows) Grow();
        return Added::New;
      }
      if (static_cast<std::uint32_t>(entry >> 32) == tag) {
        const std::size_t index = static_cast<std::size_t>(entry & 0xFFFFFFFFu) - 1;
        if (std::memcmp(Board(index), board, boardSize_) == 0) return Added::Old;
      }
    }
  }

 private:
  static constexpr std::size_t kTail = 6;  // parent, swipe, solved
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 18;

  std::uint8_t* Record(std::size_t index) {
    return chunks_[index >> chunkShift_].get() + (index & chunkMask_) * recordSize_;
  }

  void Grow() {
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    peak_ = std::max(peak_, bytes_ + slots_.size() * sizeof(std::uint64_t));
    bytes_ += old.size() * sizeof(std::uint64_t);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t entry : old) {
      if (entry == 0) continue;
      std::size_t slot = static_cast<std::uint32_t>(entry >> 32) & mask;
      while (slots_[slot] != 0) slot = (slot + 1) & mask;
      slots_[slot] = entry;
    }
  }

  std::size_t boardSize_;
  std::size_t recordSize_;
  std::size_t limit_;
  std::size_t maxBytes_;
  unsigned chunkShift_ = 0;
  std::size_t chunkMask_ = 0;
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;  // chunks and slot table
  std::size_t peak_ = 0;   // the most at once, a rebuild of the slot table included
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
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
  SeenBoards seen(rules.PackedSize(), std::max<std::size_t>(options.maxStates, 1), options.maxMemory);
  auto finish = [&](SolveResult::Outcome outcome) {
    result.outcome = outcome;
    result.bytes = seen.PeakBytes();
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

  rules.Pack(board.data(), packed.data());
  if (seen.Add(packed.data(), SeenBoards::Tag(BoardRules::HashBytes(packed.data(), packedSize)), 0, 0) !=
      SeenBoards::Added::New) {
    result.limit = SolveResult::Limit::Memory;  // not even the start fits
    return finish(SolveResult::Outcome::GaveUp);
  }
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
    if (seen.Solved(head)) continue;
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
      if (added == SeenBoards::Added::Full || added == SeenBoards::Added::OutOfMemory) {
        result.states = index;
        result.limit =
            added == SeenBoards::Added::Full ? SolveResult::Limit::States : SolveResult::Limit::Memory;
        return finish(found ? SolveResult::Outcome::Solved : SolveResult::Outcome::GaveUp);
      }
      std::optional<engine::IVec2> loop;
      const bool isSolved = rules.Solved(&next[swipe * cellCount], &loop);
      if (isSolved) seen.MarkSolved(index);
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
