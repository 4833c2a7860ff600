#include "solve/solver.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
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

struct SolveSearch::Impl {
  Impl(const BoardRules& r, const SolveOptions& o)
      : rules(r),
        options(o),
        cellCount(static_cast<std::size_t>(r.CellCount())),
        packedSize(r.PackedSize()),
        seen(packedSize, std::max<std::size_t>(o.maxStates, 1), o.maxMemory),
        next(cellCount * 4),
        alike(o.without ? cellCount : 0),
        packed(packedSize * 4) {}

  void Finish(SolveResult::Outcome outcome) {
    result.outcome = outcome;
    result.bytes = seen.PeakBytes();
    done = true;
  }
  // Plays the four swipes from board `head` of the queue and adds what they
  // reach; false when that ended the search.
  bool Explore(std::size_t head);

  const BoardRules& rules;
  const SolveOptions options;
  const std::size_t cellCount;
  const std::size_t packedSize;
  SeenBoards seen;
  SolveResult result;
  std::size_t head = 0;      // the next board of the queue to explore
  std::size_t explored = 0;  // boards explored
  // The queue holds the boards in order of their distance from the start:
  // `depth` is the distance of the board taken from it last, and the boards
  // at that distance end before index `depthEnd`.
  std::int32_t depth = 0;
  std::size_t depthEnd = 1;
  bool found = false;
  bool done = false;
  // The board being explored, the four boards one swipe away from it, and
  // the same packed.
  std::vector<BoardRules::Cell> board;
  std::vector<BoardRules::Cell> next;
  std::vector<BoardRules::Cell> alike;  // a swipe's board under options.without
  std::vector<std::uint8_t> packed;
  std::array<std::uint32_t, 4> tags{};
  std::array<bool, 4> counted{};
};

bool SolveSearch::Impl::Explore(std::size_t from) {
  rules.Unpack(seen.Board(from), board.data());
  for (std::size_t swipe = 0; swipe < 4; ++swipe) {
    BoardRules::Cell* child = &next[swipe * cellCount];
    std::memcpy(child, board.data(), cellCount);
    const MoveOutcome outcome = rules.Move(child, static_cast<int>(swipe));
    counted[swipe] = outcome.counted;
    if (!outcome.counted) continue;
    if (options.without) {
      std::memcpy(alike.data(), board.data(), cellCount);
      options.without->Move(alike.data(), static_cast<int>(swipe));
      if (std::memcmp(alike.data(), child, cellCount) != 0) {
        counted[swipe] = false;  // the fields taken away changed something
        continue;
      }
    }
    if (outcome.fault != BoardFault::None && !result.fault) {
      result.fault =
          ReachedFault{outcome.fault, outcome.faultCell, MovesTo(seen, from) + kSwipeLetters[swipe]};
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
        seen.Add(&packed[swipe * packedSize], tags[swipe], static_cast<std::uint32_t>(from),
                 static_cast<std::uint8_t>(swipe));
    if (added == SeenBoards::Added::Old) continue;
    if (added == SeenBoards::Added::Full || added == SeenBoards::Added::OutOfMemory) {
      result.states = index;
      result.limit =
          added == SeenBoards::Added::Full ? SolveResult::Limit::States : SolveResult::Limit::Memory;
      Finish(found ? SolveResult::Outcome::Solved : SolveResult::Outcome::GaveUp);
      return false;
    }
    std::optional<engine::IVec2> loop;
    const bool isSolved = rules.Solved(&next[swipe * cellCount], &loop);
    if (isSolved) seen.MarkSolved(index);
    if (loop && !result.fault) result.fault = ReachedFault{BoardFault::RoadLoop, *loop, MovesTo(seen, index)};
    if (isSolved && !found) {
      found = true;
      result.solution = MovesTo(seen, index);
      if (!options.exploreAll) {
        result.states = seen.Count();
        Finish(SolveResult::Outcome::Solved);
        return false;
      }
    }
  }
  return true;
}

SolveSearch::SolveSearch(const BoardRules& rules, const std::vector<BoardRules::Cell>& cells,
                         const SolveOptions& options)
    : impl_(std::make_unique<Impl>(rules, options)) {
  const auto began = std::chrono::steady_clock::now();
  Impl& s = *impl_;
  s.board = cells;
  rules.Pack(s.board.data(), s.packed.data());
  if (s.seen.Add(s.packed.data(), SeenBoards::Tag(BoardRules::HashBytes(s.packed.data(), s.packedSize)), 0,
                 0) != SeenBoards::Added::New) {
    s.result.limit = SolveResult::Limit::Memory;  // not even the start fits
    s.Finish(SolveResult::Outcome::GaveUp);
  } else {
    s.result.states = 1;
    std::optional<engine::IVec2> startLoop;
    const bool startSolved = rules.Solved(s.board.data(), &startLoop);
    if (startLoop) s.result.fault = ReachedFault{BoardFault::RoadLoop, *startLoop, ""};
    if (startSolved) {
      s.result.startSolved = true;
      s.result.exhausted = true;  // the first swipe ends the level
      s.Finish(SolveResult::Outcome::Solved);
    }
  }
  s.result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

SolveSearch::~SolveSearch() = default;
SolveSearch::SolveSearch(SolveSearch&&) noexcept = default;
SolveSearch& SolveSearch::operator=(SolveSearch&&) noexcept = default;

bool SolveSearch::Step(std::size_t budget) {
  Impl& s = *impl_;
  if (s.done) return true;
  const auto began = std::chrono::steady_clock::now();
  for (std::size_t spent = 0; spent < budget;) {
    if (s.head == s.seen.Count()) {
      s.result.states = s.seen.Count();
      s.result.exhausted = true;
      s.Finish(s.found ? SolveResult::Outcome::Solved : SolveResult::Outcome::Unsolvable);
      break;
    }
    const std::size_t from = s.head++;
    if (from == s.depthEnd) {
      ++s.depth;
      s.depthEnd = s.seen.Count();
    }
    if (s.options.maxMoves > 0 && s.depth >= s.options.maxMoves) {
      // Every board within maxMoves has been seen: none was solved.
      s.result.states = s.seen.Count();
      s.result.limit = SolveResult::Limit::Moves;
      s.Finish(s.found ? SolveResult::Outcome::Solved : SolveResult::Outcome::GaveUp);
      break;
    }
    if (s.seen.Solved(from)) continue;  // the game ends there: nothing to explore
    ++spent;
    ++s.explored;
    if (!s.Explore(from)) break;
  }
  s.result.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return s.done;
}

bool SolveSearch::Done() const { return impl_->done; }
std::size_t SolveSearch::Explored() const { return impl_->explored; }
std::size_t SolveSearch::Seen() const { return impl_->seen.Count(); }
const SolveResult& SolveSearch::Result() const { return impl_->result; }

SolveResult SolveFrom(const BoardRules& rules, const std::vector<BoardRules::Cell>& cells,
                      const SolveOptions& options) {
  SolveSearch search(rules, cells, options);
  while (!search.Step(std::numeric_limits<std::size_t>::max())) {
  }
  return search.Result();
}

std::int32_t MovesTo2For(std::int32_t movesTo3) { return movesTo3 + std::max<std::int32_t>(2, movesTo3 / 2); }

SolveResult Solve(const BoardRules& rules, const SolveOptions& options) {
  return SolveFrom(rules, rules.StartCells(), options);
}

}  // namespace tilepath
