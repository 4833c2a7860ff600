/*
 * Measures how good a puzzle a level is, by exhaustive search and by random play. GradeLevel
 * explores the boards reachable from the start into one graph, walks it backwards for the distance
 * to a solved board, and reads the solution and its length from it. That length then feeds the
 * later checks: random plays, removing each loose block, and playing without one field kind. Those
 * checks build their own rules and run Solve instead of using the graph, so they can also be
 * called alone with a smaller search limit.
 */
#include "generate/grade.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "generate/generator.hpp"
#include "generate/random.hpp"

namespace tilepath {

namespace {

// Every board reachable from the start, in the order a breadth-first search
// meets them, with the four swipes' results of each: the graph the grade's
// figures are read from. Solved boards end the game, so nothing leads on
// from them.
struct BoardGraph {
  static constexpr std::int32_t kNone = -1;
  // Must be set before the first Find, since hashing, comparing and storing all use it as the
  // stride.
  std::size_t packedSize = 0;
  std::vector<std::uint8_t> boards;    // packed, packedSize each
  std::vector<std::int32_t> children;  // 4 a board: the board a counted swipe leads to, or kNone
  std::vector<std::uint8_t> solved;
  // Stays kNone for the start, which is board 0.
  std::vector<std::int32_t> parent;
  std::vector<std::uint8_t> swipe;   // the swipe from the parent
  std::vector<std::uint32_t> slots;  // open addressing: board index + 1, 0 free
  // Turns false once the limit has refused a new board; the figures then describe only the
  // explored part.
  bool complete = true;

  std::size_t Count() const { return solved.size(); }
  const std::uint8_t* Board(std::size_t i) const { return &boards[i * packedSize]; }

  // The board's index, adding it when new; kNone when the graph is full.
  std::int32_t Find(const std::uint8_t* packed, std::size_t limit, bool& added) {
    added = false;
    // At most half the slots are in use, so the probing below always meets a free one. With 1024
    // slots and 512 boards, 513 * 2 exceeds 1024 and the table doubles first.
    if ((Count() + 1) * 2 > slots.size()) Grow();
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = BoardRules::HashBytes(packed, packedSize) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t entry = slots[slot];
      if (entry == 0) {
        // The limit is tested only at a free slot, so boards already known are still found in a
        // full graph.
        if (Count() >= limit) return kNone;
        slots[slot] = static_cast<std::uint32_t>(Count() + 1);
        // The insert may move the storage: packed must not point into boards, and pointers from
        // Board are stale after a Find that adds.
        boards.insert(boards.end(), packed, packed + packedSize);
        children.insert(children.end(), 4, kNone);
        solved.push_back(0);
        parent.push_back(kNone);
        swipe.push_back(0);
        added = true;
        return static_cast<std::int32_t>(Count() - 1);
      }
      if (std::memcmp(Board(entry - 1), packed, packedSize) == 0) return static_cast<std::int32_t>(entry - 1);
    }
  }

  void Grow() {
    // After the swap old holds the entries and slots the larger empty table. Sizes start at 1024
    // and double, staying powers of two as the mask requires.
    std::vector<std::uint32_t> old(std::max<std::size_t>(slots.size() * 2, 1024), 0);
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (const std::uint32_t entry : old) {
      if (entry == 0) continue;
      // Entries are distinct boards, so a free slot is all that is looked for and nothing is
      // compared.
      std::size_t slot = BoardRules::HashBytes(Board(entry - 1), packedSize) & mask;
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = entry;
    }
  }
};

// The graph is its own queue: boards are appended as they are met and expanded in index order, so
// indices never fall as the distance from the start grows. The limit must be at least 1, or the
// start itself has no entry to read.
BoardGraph Explore(const BoardRules& rules, std::size_t limit) {
  BoardGraph graph;
  graph.packedSize = rules.PackedSize();
  std::vector<std::uint8_t> packed(graph.packedSize);
  std::vector<BoardRules::Cell> board(static_cast<std::size_t>(rules.CellCount()));
  std::vector<BoardRules::Cell> next(board.size());
  rules.Pack(rules.StartCells().data(), packed.data());
  bool added = false;
  graph.Find(packed.data(), limit, added);
  graph.solved[0] = rules.Solved(rules.StartCells().data()) ? 1 : 0;
  if (graph.solved[0]) return graph;
  for (std::size_t head = 0; head < graph.Count(); ++head) {
    if (graph.solved[head]) continue;
    rules.Unpack(graph.Board(head), board.data());
    for (int s = 0; s < 4; ++s) {
      next = board;
      // A swipe that does not count leaves its child at kNone, just like one refused by the limit.
      if (!rules.Move(next.data(), s).counted) continue;
      rules.Pack(next.data(), packed.data());
      const std::int32_t child = graph.Find(packed.data(), limit, added);
      if (child == BoardGraph::kNone) {
        // The search goes on, because later swipes may still lead to boards already stored.
        graph.complete = false;
        continue;
      }
      graph.children[head * 4 + static_cast<std::size_t>(s)] = child;
      // Only the first way to a board sets its parent, which makes the parent chain a shortest
      // path.
      if (added) {
        graph.parent[static_cast<std::size_t>(child)] = static_cast<std::int32_t>(head);
        graph.swipe[static_cast<std::size_t>(child)] = static_cast<std::uint8_t>(s);
        graph.solved[static_cast<std::size_t>(child)] = rules.Solved(next.data()) ? 1 : 0;
      }
    }
  }
  return graph;
}

// Per board, the fewest moves to a solved board, or kNone when there is no
// way: a breadth-first search backwards from every solved board.
std::vector<std::int32_t> MovesToSolved(const BoardGraph& graph) {
  const std::size_t n = graph.Count();
  // Counting sort of the edges. With 3 boards and edges into 1, 1 and 2, the counts 0 0 2 1 sum to
  // 0 0 2 3: board 1 owns edges 0 and 1, board 2 owns edge 2.
  std::vector<std::int32_t> first(n + 1, 0);  // reverse edges, grouped by their target
  for (const std::int32_t child : graph.children) {
    if (child != BoardGraph::kNone) ++first[static_cast<std::size_t>(child) + 1];
  }
  for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
  std::vector<std::int32_t> from(static_cast<std::size_t>(first[n]));
  // A moving copy of the group starts, so that first keeps the bounds for the search below.
  std::vector<std::int32_t> fill(first.begin(), first.end() - 1);
  for (std::size_t i = 0; i < graph.children.size(); ++i) {
    const std::int32_t child = graph.children[i];
    if (child != BoardGraph::kNone)
      from[static_cast<std::size_t>(fill[static_cast<std::size_t>(child)]++)] =
          static_cast<std::int32_t>(i / 4);
  }
  std::vector<std::int32_t> distance(n, BoardGraph::kNone);
  std::vector<std::int32_t> queue;
  // All solved boards start the queue together, so each distance is to the nearest of them.
  for (std::size_t i = 0; i < n; ++i) {
    if (graph.solved[i]) {
      distance[i] = 0;
      queue.push_back(static_cast<std::int32_t>(i));
    }
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::size_t at = static_cast<std::size_t>(queue[head]);
    for (std::int32_t e = first[at]; e < first[at + 1]; ++e) {
      const std::size_t prev = static_cast<std::size_t>(from[static_cast<std::size_t>(e)]);
      // Also skips a board listed twice because two of its swipes lead to the same place.
      if (distance[prev] != BoardGraph::kNone) continue;
      distance[prev] = distance[at] + 1;
      queue.push_back(static_cast<std::int32_t>(prev));
    }
  }
  return distance;
}

SolveOptions Bounded(std::size_t maxStates) {
  SolveOptions options;
  options.maxStates = maxStates;
  return options;
}

}  // namespace

// Plays up to moves swipes, drawn evenly from those that count. The start is not tested, so a
// level solved at the start needs a move that ends solved.
bool RandomPlaySolves(const BoardRules& rules, int moves, std::uint64_t& state, std::size_t* played) {
  Random random(SplitMix64(state));
  std::vector<BoardRules::Cell> board = rules.StartCells();
  std::array<std::vector<BoardRules::Cell>, 4> next;
  for (int move = 0; move < moves; ++move) {
    std::array<int, 4> counted{};
    std::uint32_t count = 0;
    for (int s = 0; s < 4; ++s) {
      next[static_cast<std::size_t>(s)].assign(board.begin(), board.end());
      if (rules.Move(next[static_cast<std::size_t>(s)].data(), s).counted) counted[count++] = s;
    }
    // Counts positions looked at, not swipes tried, and includes the one where play gets stuck.
    if (played) ++*played;
    if (count == 0) return false;
    board.swap(next[static_cast<std::size_t>(counted[random.Below(count)])]);
    if (rules.Solved(board.data())) return true;
  }
  return false;
}

// stopAbove is a number of solved plays, not a per mille: with 3, play ends at the fourth success.
// The result is then only a lower bound, as the division is still by all plays.
int RandomSolvedPerMille(const BoardRules& rules, int moves, int stopAbove, std::size_t* played) {
  // Starting from the same seed on each call gives a level the same figure every time.
  std::uint64_t state = kRandomPlaySeed;
  int solved = 0;
  for (int play = 0; play < kRandomPlays && solved <= stopAbove; ++play)
    solved += RandomPlaySolves(rules, moves, state, played) ? 1 : 0;
  return solved * 1000 / kRandomPlays;
}

// Empty for a level that cannot be built, has no solution, is solved at the start or exceeds
// maxStates; callers cannot tell these apart. boards is added to, not set.
std::optional<int> Optimum(const LevelFile& level, int worldID, std::size_t maxStates, std::size_t* boards) {
  std::string error;
  const std::shared_ptr<const BoardRules> rules = BoardRules::Build(level, worldID, error);
  if (!rules) return std::nullopt;
  const SolveResult result = Solve(*rules, Bounded(maxStates));
  if (boards) *boards += result.states;
  if (result.outcome != SolveResult::Outcome::Solved || result.startSolved) return std::nullopt;
  return static_cast<int>(result.solution.size());
}

// Solves the level once per loose block with that block taken out. True when there are no loose
// blocks.
bool LooseBlocksMatter(const LevelFile& level, int worldID, int optimum, std::size_t maxStates,
                       std::size_t* boards) {
  for (std::size_t i = 0; i < level.blocks.size(); ++i) {
    if (level.blocks[i].isStatic) continue;
    LevelFile without = level;
    without.blocks.erase(without.blocks.begin() + static_cast<std::ptrdiff_t>(i));
    std::string error;
    const std::shared_ptr<const BoardRules> rules = BoardRules::Build(without, worldID, error);
    if (!rules) return false;
    const SolveResult result = Solve(*rules, Bounded(maxStates));
    if (boards) *boards += result.states;
    if (result.outcome == SolveResult::Outcome::Unsolvable) continue;
    if (result.outcome != SolveResult::Outcome::Solved) return false;  // gave up: not proven
    // A shorter solution counts as a change as much as a longer one: for an optimum of 7, both 6
    // and 8 pass, while 7 or a solved start fails.
    if (!result.startSolved && static_cast<int>(result.solution.size()) != optimum) continue;
    return false;
  }
  return true;
}

LevelFile WithoutKind(const LevelFile& level, FieldKind kind) {
  LevelFile out = level;
  out.fields.clear();
  // Old index to new, -1 for removed fields. If field 0 goes and 1 and 2 are partners, they become
  // 0 and 1 and their partners 1 and 0.
  std::vector<int> index(level.fields.size(), -1);
  for (std::size_t i = 0; i < level.fields.size(); ++i) {
    if (level.fields[i].kind == kind) continue;
    index[i] = static_cast<int>(out.fields.size());
    out.fields.push_back(level.fields[i]);
  }
  // Needs the finished map, since a partner may come later in the list. A partner that was removed
  // becomes -1.
  for (LevelField& field : out.fields) {
    if (field.partner >= 0 && static_cast<std::size_t>(field.partner) < index.size())
      field.partner = index[static_cast<std::size_t>(field.partner)];
  }
  return out;
}

// Both rules play each move from the same board, and the first difference ends the test. Until
// then the boards agree, so carrying on with either is the same.
bool MovesNeedFields(const BoardRules& rules, const BoardRules& without, const std::string& moves) {
  std::vector<BoardRules::Cell> board = rules.StartCells();
  std::vector<BoardRules::Cell> other;
  for (const char letter : moves) {
    const int swipe = SwipeIndex(letter);
    if (swipe < 0) continue;
    other = board;
    rules.Move(board.data(), swipe);
    without.Move(other.data(), swipe);
    if (board != other) return true;
  }
  return false;
}

bool KindNeeded(const LevelFile& level, int worldID, FieldKind kind, int optimum, std::size_t maxStates,
                std::size_t* boards) {
  std::string error;
  const std::shared_ptr<const BoardRules> rules = BoardRules::Build(level, worldID, error);
  const std::shared_ptr<const BoardRules> without =
      BoardRules::Build(WithoutKind(level, kind), worldID, error);
  // The two rules can be compared only from equal start cells.
  if (!rules || !without || optimum < 1 || rules->StartCells() != without->StartCells()) return false;
  SolveOptions options = Bounded(maxStates);
  options.without = without.get();
  // Looks for a counterexample no longer than the optimum; the kind is needed when there is none.
  options.maxMoves = optimum;
  const SolveResult result = Solve(*rules, options);
  if (boards) *boards += result.states;
  // Running out of moves proves that, running out of states does not and yields false.
  return result.outcome == SolveResult::Outcome::Unsolvable ||
         (result.outcome == SolveResult::Outcome::GaveUp && result.limit == SolveResult::Limit::Moves);
}

LevelGrade GradeLevel(const LevelFile& level, int worldID, int movesTo2) {
  LevelGrade grade;
  // Counted before the build, so it is filled in even for a level that is refused.
  for (const LevelBlock& block : level.blocks) grade.looseBlocks += block.isStatic ? 0 : 1;
  std::string error;
  const std::shared_ptr<const BoardRules> rules = BoardRules::Build(level, worldID, error);
  if (!rules) return grade;
  const BoardGraph graph = Explore(*rules, kGradeMaxBoards);
  grade.reachable = graph.Count();
  grade.complete = graph.complete;
  if (graph.solved[0]) {
    grade.startSolved = true;
    return grade;
  }
  const std::vector<std::int32_t> distance = MovesToSolved(graph);
  // In an incomplete graph this includes boards whose way out was not explored.
  for (const std::int32_t d : distance) grade.dead += d == BoardGraph::kNone ? 1 : 0;
  // The first solved board met is one a shortest solution reaches.
  std::size_t goal = 0;
  while (goal < graph.Count() && !graph.solved[goal]) ++goal;
  // Leaves solvable false; only with complete set does that prove there is no solution.
  if (goal == graph.Count()) return grade;
  grade.solvable = true;
  // Walks from the goal back to board 0, so the letters come out last move first.
  for (std::size_t at = goal; at != 0; at = static_cast<std::size_t>(graph.parent[at]))
    grade.solution.push_back(kSwipeLetters[graph.swipe[at]]);
  std::reverse(grade.solution.begin(), grade.solution.end());
  grade.optimum = static_cast<int>(grade.solution.size());
  // The first four children belong to the start. With an optimum of 5, a first move is optimal
  // when it leaves 4.
  for (std::size_t s = 0; s < 4; ++s) {
    const std::int32_t child = graph.children[s];
    if (child != BoardGraph::kNone && distance[static_cast<std::size_t>(child)] == grade.optimum - 1)
      ++grade.optimalFirstMoves;
  }
  grade.randomSolvedPerMille =
      RandomSolvedPerMille(*rules, movesTo2 > 0 ? movesTo2 : MovesTo2For(grade.optimum));
  grade.looseBlocksMatter = LooseBlocksMatter(level, worldID, grade.optimum, SolveOptions::kDefaultMaxStates);
  if (WorldHasOwnKind(worldID)) {
    grade.ownKindNeeded =
        KindNeeded(level, worldID, WorldKind(worldID), grade.optimum, SolveOptions::kDefaultMaxStates);
  }
  return grade;
}

int RandomPlayBar(int optimum) {
  // Per shortest solution of 1 to 12 moves: the median of the shipped
  // levels' random-play figures (per mille).
  static constexpr std::array<int, 12> kBar{{329, 737, 153, 45, 8, 13, 2, 2, 0, 1, 0, 0}};
  if (optimum < 1) return 0;
  // Longer solutions share the last entry: 3 moves read 153, 15 moves read the 0 of 12.
  return kBar[static_cast<std::size_t>(std::min(optimum, static_cast<int>(kBar.size())) - 1)];
}

}  // namespace tilepath
