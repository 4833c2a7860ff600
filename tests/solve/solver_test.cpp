// The level solver: shortest solutions (checked against a plain search that
// keeps no table of boards), its limits, the faults it meets, the packing of
// boards, and `tilepath solve`.
#include "solve/solver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/map.hpp"
#include "format/level_file.hpp"
#include "solve/board_model.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "support/run_binary.hpp"

namespace {

using tilepath::BoardFault;
using tilepath::BoardRules;
using tilepath::SolveOptions;
using tilepath::SolveResult;

// Both folder names end in a slash, because the tests append a bare file name to them.
const std::string kSamples = std::string(TILEPATH_CONTENT_DIR) + "/levels/samples/";
const std::string kTestLevels = std::string(TILEPATH_SOURCE_DIR) + "/tests/data/levels/";

// A loose piece at (0, 1) and a gap at (1, 0) under a stopper at (1, 2): only
// up, right onto the stopper and down fills the gap, so "URD" is the one
// shortest solution.
const char* const kThreeMoves = R"({
  "size": [3, 3],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [2, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [0, 1], "roads": [["L", "R"]]}
  ],
  "fields": [{"kind": "stopper", "cell": [1, 2]}],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]
})";

// Four loose pieces, two rotors and a stopper: seven moves.
const char* const kTurns = R"({
  "size": [4, 3],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [3, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [1, 1], "roads": [["L", "R"]]},
    {"cell": [1, 0], "roads": [["L", "D"]]},
    {"cell": [0, 1], "roads": [["L", "R"]]},
    {"cell": [3, 1], "roads": [["U", "D"]]},
    {"cell": [1, 2], "static": true}
  ],
  "fields": [
    {"kind": "rotor", "cell": [2, 1], "turn": -90},
    {"kind": "rotor", "cell": [2, 0], "turn": -90},
    {"kind": "stopper", "cell": [3, 2]}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [4, 0], "entry": "L"}]
})";

// A belt pushing onto a rock: a fault outside the belt world only.
const char* const kBlockedBelt = R"({
  "size": [3, 2],
  "blocks": [
    {"cell": [0, 0], "roads": [["L", "R"]]},
    {"cell": [2, 0], "static": true, "roads": [["L", "R"]]}
  ],
  "fields": [{"kind": "belt", "cell": [1, 0], "dir": "R"}],
  "mapRoads": [{"at": [-1, 1], "entry": "R"}, {"at": [3, 1], "entry": "L"}]
})";

// Five loose pieces among rocks and stoppers, and a map road at level 1 that
// no piece can join: over a hundred thousand reachable boards, none solved.
const char* const kManyBoards = R"({
  "size": [7, 6],
  "blocks": [
    {"cell": [0, 0], "roads": [["U", "R"]]}, {"cell": [2, 1], "roads": [["L", "R"]]},
    {"cell": [4, 2], "roads": [["U", "D"]]}, {"cell": [1, 3], "roads": [["L", "U"]]},
    {"cell": [3, 4], "roads": [["R", "D"]]},
    {"cell": [3, 2], "static": true}, {"cell": [5, 1], "static": true}
  ],
  "fields": [
    {"kind": "stopper", "cell": [1, 1]}, {"kind": "stopper", "cell": [4, 4]},
    {"kind": "stopper", "cell": [2, 5]}, {"kind": "stopper", "cell": [6, 3]}
  ],
  "mapRoads": [{"at": [-1, 2], "entry": "R"}, {"at": [7, 3], "entry": "L1"}]
})";

// A file that will not load is recorded as a failure, and the caller still gets an empty level to
// go on with. ASSERT_TRUE is no choice here: it returns without a value, which only a void
// function allows.
tilepath::LevelFile Load(const std::string& path) {
  std::string error;
  std::optional<tilepath::LevelFile> file = tilepath::LoadLevelFile(path, error);
  EXPECT_TRUE(file) << error;
  return file.value_or(tilepath::LevelFile{});
}

// The result is null when the build fails, and the EXPECT only records that. Tests that keep the
// pointer in a loop therefore assert it before they use it. In calls such as Solve(*Rules(file))
// the temporary pointer keeps the rules alive until the whole expression has ended.
std::shared_ptr<const BoardRules> Rules(const tilepath::LevelFile& file, int world = 0) {
  std::string error;
  std::shared_ptr<const BoardRules> rules = BoardRules::Build(file, world, error);
  EXPECT_TRUE(rules) << error;
  return rules;
}

// The fewest counted moves by iterative deepening over the model, keeping no
// table of boards: slow, and plainly right. -1 when none within `maxDepth`.
int ShortestByDeepening(const BoardRules& rules, int maxDepth) {
  // A start that is already solved needs no move. The search below looks at a board only after a
  // move, so it would miss this case.
  std::vector<BoardRules::Cell> start = rules.StartCells();
  if (rules.Solved(start.data())) return 0;
  // A lambda cannot call itself by the name of an auto variable, so it is held in a std::function
  // and captured by reference. It answers whether a solved board lies within `depth` counted moves
  // of `board`.
  std::function<bool(const std::vector<BoardRules::Cell>&, int)> reach = [&](const auto& board, int depth) {
    for (int swipe = 0; swipe < 4; ++swipe) {
      // Move changes the cells in place, so each of the four swipes starts from its own copy of
      // the board.
      std::vector<BoardRules::Cell> next = board;
      // A swipe that does not count is no step of a solution, and following it would only use up
      // depth.
      if (!rules.Move(next.data(), swipe).counted) continue;
      if (rules.Solved(next.data())) return true;
      if (depth > 1 && reach(next, depth - 1)) return true;
    }
    return false;
  };
  // The depth grows by one a round, so the first round that succeeds gives the smallest number of
  // moves. For kThreeMoves the rounds of depth 1 and 2 fail and the round of depth 3 returns 3,
  // after at most 4 + 16 + 64 = 84 moves in that round.
  for (int depth = 1; depth <= maxDepth; ++depth) {
    if (reach(start, depth)) return depth;
  }
  // No solution has a length of -1, so a comparison with a solution's size fails when the depth
  // was too small.
  return -1;
}

// Plays `moves` on the model: whether every one counts, and the board is
// solved after the last and not before.
::testing::AssertionResult SolvesExactly(const BoardRules& rules, const std::string& moves) {
  // An empty `moves` skips the loop and passes only if the start is solved. A failure names its
  // move counting from 1: a dead second letter reads "move 2 moves nothing".
  std::vector<BoardRules::Cell> board = rules.StartCells();
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (rules.Solved(board.data())) return ::testing::AssertionFailure() << "solved before move " << i + 1;
    if (!rules.Move(board.data(), tilepath::SwipeIndex(moves[i])).counted) {
      return ::testing::AssertionFailure() << "move " << i + 1 << " moves nothing";
    }
  }
  if (!rules.Solved(board.data())) return ::testing::AssertionFailure() << "not solved after " << moves;
  return ::testing::AssertionSuccess();
}

// Each level is checked twice. The length must match the plain search, which shows that nothing
// shorter was missed, and the letters are replayed, which shows that they really solve the board.
// Both searches play on the same BoardRules, so this tests the search and not the rules of a move.
TEST(Solver, FindsShortestSolutionsAsAPlainSearchDoes) {
  const struct {
    const char* name;
    tilepath::LevelFile file;
    int world;
  } cases[] = {
      {"three moves", test::ParseTestLevel(kThreeMoves), 0},
      {"turns", test::ParseTestLevel(kTurns), 0},
      {"turns in the belt world", test::ParseTestLevel(kTurns), tilepath::Map::kBeltWorldID},
      {"bridge sample", Load(kSamples + "bridge.json"), 0},
      {"wrecking ball sample", Load(kSamples + "wrecking_ball.json"), 0},
      {"teleporter sample", Load(kSamples + "teleporter.json"), 0},
      {"belt sample in the belt world", Load(kSamples + "belt.json"), tilepath::Map::kBeltWorldID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rules = Rules(c.file, c.world);
    ASSERT_TRUE(rules);
    const SolveResult result = tilepath::Solve(*rules);
    ASSERT_EQ(result.outcome, SolveResult::Outcome::Solved);
    // Only the lengths are compared, since a level may have several shortest solutions. The depth
    // of 8 leaves one move to spare over the seven of kTurns; a level that needs more than 8 would
    // give -1 here and fail.
    EXPECT_EQ(static_cast<int>(result.solution.size()), ShortestByDeepening(*rules, 8));
    EXPECT_TRUE(SolvesExactly(*rules, result.solution));
  }
  // Here the very letters can be expected, because this level has just one shortest solution.
  const SolveResult three = tilepath::Solve(*Rules(test::ParseTestLevel(kThreeMoves)));
  EXPECT_EQ(three.solution, "URD");
  EXPECT_FALSE(three.exhausted) << "the search stops at the first solution";
}

TEST(Solver, TellsUnsolvableFromGivingUpAndFromSolvedAtTheStart) {
  // Teleporters do nothing in the belt world, so the teleporter sample's
  // block can never reach the gap there.
  const SolveResult none =
      tilepath::Solve(*Rules(Load(kSamples + "teleporter.json"), tilepath::Map::kBeltWorldID));
  // Unsolvable is a claim about every reachable board, so it has to come with `exhausted`. The
  // search that gives up below must leave that flag false.
  EXPECT_EQ(none.outcome, SolveResult::Outcome::Unsolvable);
  EXPECT_TRUE(none.exhausted);
  EXPECT_EQ(none.solution, "");

  SolveOptions tight;
  // The way to the solution passes four boards: the start and those after U, R and D. With room
  // for three the search has to stop before it sees the solved one.
  tight.maxStates = 3;
  const SolveResult limited = tilepath::Solve(*Rules(test::ParseTestLevel(kThreeMoves)), tight);
  EXPECT_EQ(limited.outcome, SolveResult::Outcome::GaveUp);
  EXPECT_EQ(limited.states, 3u) << "never more boards than the limit";
  EXPECT_FALSE(limited.exhausted);

  tilepath::LevelFile done = test::ParseTestLevel(kThreeMoves);
  // blocks[2] is the loose piece only because it stands third in kThreeMoves; the two before it
  // are the static ends of the road.
  done.blocks[2].cell = {1, 0};  // the piece already in the gap
  const SolveResult start = tilepath::Solve(*Rules(done));
  EXPECT_EQ(start.outcome, SolveResult::Outcome::Solved);
  // The solution is empty here as it is for an unsolvable level, so a caller has to tell the two
  // apart by the outcome or by startSolved.
  EXPECT_TRUE(start.startSolved);
  EXPECT_EQ(start.solution, "");
}

TEST(Solver, PlaysOnlyMovesTheFieldsTakenAwayDoNotChangeAndStopsAtItsBoundOfMoves) {
  const auto rules = Rules(test::ParseTestLevel(kThreeMoves));
  SolveOptions bounded;
  // One move fewer than "URD" needs. The bound is inclusive: with 3, below, the solution is found.
  bounded.maxMoves = 2;
  const SolveResult short_ = tilepath::Solve(*rules, bounded);
  EXPECT_EQ(short_.outcome, SolveResult::Outcome::GaveUp);
  EXPECT_EQ(short_.limit, SolveResult::Limit::Moves);
  EXPECT_FALSE(short_.exhausted);
  bounded.maxMoves = 3;
  EXPECT_EQ(tilepath::Solve(*rules, bounded).solution, "URD");
  // Without the stopper's halt on (1, 2) the gap cannot be reached.
  tilepath::LevelFile bare = test::ParseTestLevel(kThreeMoves);
  bare.fields.clear();
  const auto noStopper = Rules(bare);
  SolveOptions alike;
  // `without` is a plain pointer and owns nothing, so noStopper has to outlive the search that
  // uses it.
  alike.without = noStopper.get();
  const SolveResult without = tilepath::Solve(*rules, alike);
  EXPECT_EQ(without.outcome, SolveResult::Outcome::Unsolvable);
  // The comparison is with a run that explores everything. An ordinary run stops at its solution,
  // so its count would not stand for all the boards that can be reached.
  EXPECT_LT(without.states, tilepath::Solve(*rules, SolveOptions{.exploreAll = true}).states);
  // Compared with itself, every move is alike.
  alike.without = rules.get();
  // With its own rules for comparison no move is ruled out, so the option by itself must not cost
  // the search its solution.
  EXPECT_EQ(tilepath::Solve(*rules, alike).solution, "URD");
}

TEST(Solver, StopsBeforeTheBoardsItKeepsOutgrowTheMemoryLimit) {
  const auto rules = Rules(test::ParseTestLevel(kManyBoards));
  const SolveResult free = tilepath::Solve(*rules);
  ASSERT_EQ(free.outcome, SolveResult::Outcome::Unsolvable);
  EXPECT_EQ(free.limit, SolveResult::Limit::None);
  // This makes sure that each of the three limits really cuts the search short. On a smaller level
  // the largest limit would never be reached, and the loop would test nothing.
  ASSERT_GT(free.bytes, std::size_t{3} << 20) << "the level must need more than the limits below";
  std::size_t fewer = 0;
  // The limits must stay in rising order, because each round expects more boards than the round
  // before, whose count is kept in `fewer`.
  for (const std::size_t limit : {std::size_t{1} << 20, std::size_t{2} << 20, std::size_t{3} << 20}) {
    SolveOptions options;
    options.maxMemory = limit;
    const SolveResult limited = tilepath::Solve(*rules, options);
    SCOPED_TRACE(limit);
    EXPECT_EQ(limited.outcome, SolveResult::Outcome::GaveUp);
    EXPECT_EQ(limited.limit, SolveResult::Limit::Memory);
    EXPECT_LE(limited.bytes, limit) << "never more than the limit, even while the hash table grows";
    EXPECT_GT(limited.states, fewer) << "more memory, more boards";
    EXPECT_LT(limited.states, free.states);
    fewer = limited.states;
  }
  // The state limit is told apart from the memory limit.
  SolveOptions states;
  // A hundred boards are far fewer than even the 1 MiB run may keep, so it is the state limit that
  // ends this search.
  states.maxStates = 100;
  EXPECT_EQ(tilepath::Solve(*rules, states).limit, SolveResult::Limit::States);
}

TEST(Solver, ExploringEveryBoardKeepsTheShortestSolution) {
  const auto rules = Rules(test::ParseTestLevel(kTurns));
  const SolveResult first = tilepath::Solve(*rules);
  SolveOptions all;
  all.exploreAll = true;
  const SolveResult every = tilepath::Solve(*rules, all);
  // The strings must be equal, not just as long: going on after the first solution must not
  // replace it with another.
  EXPECT_EQ(every.solution, first.solution);
  EXPECT_TRUE(every.exhausted);
  EXPECT_GE(every.states, first.states);
}

// The boards a player can reach, by a plain search over sets of boards: the
// game ends on a solved board, so no move is played from one. How many, and
// how many of them are not solved.
struct Reachable {
  // `boards` counts the start and the solved boards too. `unsolved` counts those from which moves
  // are played, so the difference is the number of boards on which the game ends.
  std::size_t boards = 0;
  std::size_t unsolved = 0;
};
Reachable ReachableBoards(const BoardRules& rules) {
  // The set tells which boards are known, and the vector holds them in the order they were found.
  // `head` walks along the vector while it grows, so the loop ends when no new board turns up.
  std::set<std::vector<BoardRules::Cell>> seen{rules.StartCells()};
  std::vector<std::vector<BoardRules::Cell>> queue{rules.StartCells()};
  Reachable reachable;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    // This must be a copy. The push_back below can move the vector's storage, and a reference into
    // it would then dangle while later swipes still read the board.
    const std::vector<BoardRules::Cell> board = queue[head];
    // A solved board stays in `seen` and is counted, but nothing is played from it.
    if (rules.Solved(board.data())) continue;
    ++reachable.unsolved;
    for (int swipe = 0; swipe < 4; ++swipe) {
      std::vector<BoardRules::Cell> next = board;
      // The order of the two tests matters: a board enters the set only if its move counted, and
      // `second` is false for a board already known, so each board is queued once.
      if (rules.Move(next.data(), swipe).counted && seen.insert(next).second) queue.push_back(next);
    }
  }
  reachable.boards = seen.size();
  return reachable;
}

TEST(Solver, ExploringEveryBoardPlaysNoMoveFromASolvedOne) {
  SolveOptions all;
  all.exploreAll = true;
  const struct {
    const char* name;
    tilepath::LevelFile file;
    int world;
  } cases[] = {
      // Past its solution more boards, and a belt's fault, lie.
      {"belt past the solution", Load(kTestLevels + "belt-past-the-solution.json"), 0},
      {"turns", test::ParseTestLevel(kTurns), 0},
      {"three moves", test::ParseTestLevel(kThreeMoves), 0},
      {"belt sample in the belt world", Load(kSamples + "belt.json"), tilepath::Map::kBeltWorldID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rules = Rules(c.file, c.world);
    ASSERT_TRUE(rules);
    const Reachable reachable = ReachableBoards(*rules);
    // The search is driven by hand instead of through Solve, because Explored() is asked of the
    // search object. Step returns true once the search has ended, so the loop needs no body.
    tilepath::SolveSearch search(*rules, rules->StartCells(), all);
    while (!search.Step(1000)) {
    }
    const SolveResult& result = search.Result();
    EXPECT_EQ(result.outcome, SolveResult::Outcome::Solved);
    EXPECT_TRUE(result.exhausted);
    EXPECT_EQ(result.states, reachable.boards);
    EXPECT_EQ(search.Explored(), reachable.unsolved) << "every board explored is one not solved";
    // The message reads through `fault` only when the check fails, and then there is a fault to
    // read.
    EXPECT_FALSE(result.fault) << result.fault->moves;
  }
  const Reachable belt = ReachableBoards(*Rules(Load(kTestLevels + "belt-past-the-solution.json")));
  // Fixed numbers, so that the two searches cannot agree on a wrong count: of four boards one is
  // solved, and moves are played from the other three.
  EXPECT_EQ(belt.boards, 4u);
  EXPECT_EQ(belt.unsolved, 3u);
}

TEST(Solver, ReportsAFaultWithTheMovesThatShowIt) {
  const tilepath::LevelFile file = test::ParseTestLevel(kBlockedBelt);
  const SolveResult result = tilepath::Solve(*Rules(file, 0));
  ASSERT_TRUE(result.fault);
  EXPECT_EQ(result.fault->fault, BoardFault::BeltBlocked);
  // The fault names the cell of the belt, (1, 0), and not that of the static piece at (2, 0) it
  // pushes against. The extra parentheses keep the macro from splitting its argument at the comma
  // in the braces.
  EXPECT_EQ(result.fault->cell, (engine::IVec2{1, 0}));
  // The moves lead to it: their last one shows the fault.
  const auto rules = Rules(file, 0);
  std::vector<BoardRules::Cell> board = rules->StartCells();
  tilepath::MoveOutcome last;
  // Each move overwrites the outcome of the one before, so only the last letter's outcome is
  // checked.
  for (const char letter : result.fault->moves)
    last = rules->Move(board.data(), tilepath::SwipeIndex(letter));
  EXPECT_EQ(last.fault, BoardFault::BeltBlocked);

  EXPECT_FALSE(tilepath::Solve(*Rules(file, tilepath::Map::kBeltWorldID)).fault)
      << "in the belt world a blocked belt is part of the game";
}

TEST(SolveSearch, InSlicesFindsWhatOneRunFinds) {
  SolveOptions memory;
  memory.maxMemory = std::size_t{1} << 20;
  SolveOptions states;
  states.maxStates = 1000;
  SolveOptions all;
  all.exploreAll = true;
  const struct {
    const char* name;
    tilepath::LevelFile file;
    int world;
    SolveOptions options;
  } cases[] = {
      {"solved", test::ParseTestLevel(kTurns), 0, {}},
      {"solved, every board explored", test::ParseTestLevel(kTurns), 0, all},
      {"unsolvable", Load(kSamples + "teleporter.json"), tilepath::Map::kBeltWorldID, {}},
      {"a fault on the way", test::ParseTestLevel(kBlockedBelt), 0, {}},
      {"stopped by the memory limit", test::ParseTestLevel(kManyBoards), 0, memory},
      {"stopped by the state limit", test::ParseTestLevel(kManyBoards), 0, states},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rules = Rules(c.file, c.world);
    ASSERT_TRUE(rules);
    // The run in one go is the yardstick. Every sliced search below must match it in all its
    // results, down to the bytes used, so where a search pauses must leave no trace.
    const SolveResult whole = tilepath::Solve(*rules, c.options);
    for (const std::size_t budget : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
      SCOPED_TRACE(budget);
      tilepath::SolveSearch search(*rules, rules->StartCells(), c.options);
      // A budget of zero must neither start the search nor end it; the slices that follow begin
      // from an untouched count.
      EXPECT_FALSE(search.Step(0)) << "nothing explored, nothing found";
      EXPECT_EQ(search.Explored(), 0u);
      int steps = 0;
      for (bool done = false; !done; ++steps) {
        const std::size_t before = search.Explored();
        done = search.Step(budget);
        // The budget is an upper bound for every step and an exact count for all but the last. Ten
        // boards to explore with a budget of 7 would give a step of 7 that returns false and then
        // one of 3 that returns true.
        EXPECT_LE(search.Explored() - before, budget) << "step " << steps;
        if (!done) {
          EXPECT_EQ(search.Explored() - before, budget) << "only the last step falls short of its budget";
        }
        // Ends the test if a search never reports that it is done.
        ASSERT_LT(steps, 1'000'000);
      }
      EXPECT_TRUE(search.Done());
      EXPECT_TRUE(search.Step(budget)) << "a finished search stays finished";
      const SolveResult& sliced = search.Result();
      EXPECT_EQ(sliced.outcome, whole.outcome);
      EXPECT_EQ(sliced.limit, whole.limit);
      EXPECT_EQ(sliced.solution, whole.solution);
      EXPECT_EQ(sliced.states, whole.states);
      EXPECT_EQ(sliced.bytes, whole.bytes);
      EXPECT_EQ(sliced.exhausted, whole.exhausted);
      // Whether there is a fault is compared first. The moves are read only when both have one, so
      // an empty optional is never dereferenced.
      EXPECT_EQ(sliced.fault.has_value(), whole.fault.has_value());
      if (sliced.fault && whole.fault) {
        EXPECT_EQ(sliced.fault->moves, whole.fault->moves);
      }
      if (budget == 1) {
        EXPECT_GT(steps, 2) << "the case must need several slices";
      }
    }
  }
}

TEST(BoardPacking, RoundTripsEveryCellWidth) {
  // A block without roads is one kind; a piece with two ends is four (its
  // turns). A 7 x 5 board packs 1, 2, 4 or 8 bits a cell.
  auto rock = [](int x, bool isStatic) {
    // Rocks lie in row 0 and pieces in row 1, each at its own x, so no two blocks of a case share
    // a cell.
    tilepath::LevelBlock block;
    block.cell = {x, 0};
    block.isStatic = isStatic;
    return block;
  };
  auto piece = [](int x, int level, bool junction = false) {
    tilepath::LevelBlock block;
    block.cell = {x, 1};
    // One road with two ends, the second at the given level. A different level, or the third end
    // of a junction, makes another sort of piece, which is how the last case gets past the 16
    // values that four bits can hold.
    block.roads = {{{{1, 0, 0}, {0, 1, level}}}};
    if (junction) block.roads[0].ends.push_back({-1, 0, 0});
    return block;
  };
  const struct {
    std::vector<tilepath::LevelBlock> blocks;
    // In bytes, for 35 cells: 1, 2, 4 and 8 bits a cell make 35, 70, 140 and 280 bits, rounded up
    // to 5, 9, 18 and 35 bytes. The single piece needs 4 bits because its four turns and the empty
    // cell are five values, one more than 2 bits hold.
    std::size_t packedSize;
  } cases[] = {
      {{rock(0, true)}, 5},
      {{rock(0, true), rock(1, false)}, 9},
      {{piece(0, 0)}, 18},
      {{piece(0, 0), piece(1, 1), piece(2, 0, true), piece(3, 1, true), rock(4, true), rock(5, false)}, 35},
  };
  for (const auto& c : cases) {
    tilepath::LevelFile file;
    file.size = {7, 5};
    file.blocks = c.blocks;
    const auto rules = Rules(file);
    ASSERT_TRUE(rules);
    SCOPED_TRACE(std::to_string(rules->KindCount()) + " kinds");
    EXPECT_EQ(rules->PackedSize(), c.packedSize);
    // A fixed seed for each case, so a failing board comes up again on the next run.
    std::mt19937 random(static_cast<unsigned>(rules->KindCount()));
    std::vector<BoardRules::Cell> cells(static_cast<std::size_t>(rules->CellCount()));
    std::vector<BoardRules::Cell> back(cells.size());
    std::vector<std::uint8_t> packed(rules->PackedSize());
    for (int round = 0; round < 20; ++round) {
      // These boards need not be possible in play, since packing treats a cell as a mere number
      // below KindCount().
      for (auto& cell : cells) cell = static_cast<BoardRules::Cell>(random() % rules->KindCount());
      cells.back() = static_cast<BoardRules::Cell>(rules->KindCount() - 1);  // the largest kind too
      rules->Pack(cells.data(), packed.data());
      rules->Unpack(packed.data(), back.data());
      ASSERT_EQ(back, cells);
    }
  }
}

class SolveCommand : public ::testing::Test {
 protected:
  // Every call writes the same level.json, so a second call in a test replaces the level of the
  // first. The stream is a temporary that closes at the end of its statement, so the text is on
  // disk before the path is handed on.
  std::string Write(const std::string& text) {
    const std::string path = folder_.File("level.json");
    std::ofstream(path) << text;
    return path;
  }
  test::TempFolder folder_;
};

TEST_F(SolveCommand, PrintsTheSolutionFirstThenTheSearch) {
  const test::BinaryRun run = test::RunTilepath({"solve", Write(kThreeMoves)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = run.OutLines();
  // An ASSERT, because the lines are indexed right below.
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], "URD");
  // rfind with position 0 can match only at the very start, so this checks how the line begins and
  // leaves the number after it open.
  EXPECT_EQ(lines[1].rfind("states explored: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("time: ", 0), 0u) << lines[2];

  const test::BinaryRun catalogue = test::RunTilepath({"solve", "--world", "0", "--level", "1"});
  ASSERT_EQ(catalogue.exitCode, 0) << catalogue.err;
  const std::string letters = catalogue.OutLines().at(0);
  EXPECT_FALSE(letters.empty());
  // Only the form is checked: at least one letter, and none but the four swipes.
  EXPECT_EQ(letters.find_first_not_of("UDLR"), std::string::npos) << letters;
}

TEST_F(SolveCommand, SaysUnsolvedAndWhy) {
  // The world given on the command line applies to a level file as well: this sample is solvable
  // in world 0 and not in world 5.
  const test::BinaryRun none = test::RunTilepath({"solve", kSamples + "teleporter.json", "--world", "5"});
  EXPECT_EQ(none.exitCode, 1);
  ASSERT_FALSE(none.OutLines().empty());
  EXPECT_EQ(none.OutLines()[0], "unsolved");
  EXPECT_NE(none.out.find("no solution"), std::string::npos) << none.out;

  // Giving up has the same exit code, 1, as having no solution, so only the text tells them apart.
  // Two boards are too few for a solution that passes four.
  const test::BinaryRun limited = test::RunTilepath({"solve", Write(kThreeMoves), "--max-states", "2"});
  EXPECT_EQ(limited.exitCode, 1);
  ASSERT_FALSE(limited.OutLines().empty());
  EXPECT_EQ(limited.OutLines()[0], "unsolved");
  EXPECT_NE(limited.out.find("gave up at the state limit of 2"), std::string::npos) << limited.out;

  const test::BinaryRun memory = test::RunTilepath({"solve", Write(kManyBoards), "--max-memory", "1M"});
  EXPECT_EQ(memory.exitCode, 1);
  ASSERT_FALSE(memory.OutLines().empty());
  // At the memory limit the first line itself carries the reason, unlike the bare "unsolved" of
  // the two runs above. The 1M of the option is 1024 * 1024 = 1048576 bytes.
  EXPECT_EQ(memory.OutLines()[0].rfind("unsolved: memory limit reached after ", 0), 0u) << memory.out;
  EXPECT_NE(memory.out.find("gave up at the memory limit of 1048576 bytes"), std::string::npos) << memory.out;
}

TEST_F(SolveCommand, BadArgumentsGetOneClearLine) {
  // A level that can be solved, so in the cases that use it only the option can be what is
  // refused.
  const std::string level = Write(kThreeMoves);
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"solve"}, "name a level"},
      {{"solve", level, "--max-states", "0"}, "--max-states takes a whole number"},
      {{"solve", level, "--max-states", "many"}, "not 'many'"},
      {{"solve", level, "--max-states"}, "--max-states needs a whole number"},
      {{"solve", level, "--max-memory", "0"}, "--max-memory takes a size from 1M to 1024G"},
      {{"solve", level, "--max-memory", "512K"}, "not '512K'"},
      {{"solve", level, "--max-memory", "1025G"}, "not '1025G'"},
      {{"solve", level, "--max-memory", "2T"}, "not '2T'"},
      {{"solve", level, "--max-memory", "-1G"}, "not '-1G'"},
      {{"solve", level, "--max-memory"}, "--max-memory needs"},
      {{"solve", level, "--bogus"}, "unknown option '--bogus'"},
      {{"solve", level, "--moves-to-3", "2"}, "mean nothing to the solver"},
      {{"solve", folder_.File("missing.json")}, "no such level file"},
      {{"solve", "--world", "0", "--level", "13"}, "--level takes a whole number"},
  };
  for (const auto& c : cases) {
    const test::BinaryRun run = test::RunTilepath(c.args);
    SCOPED_TRACE(c.says);
    // Wrong arguments give 2, apart from the 1 of a level left unsolved. Nothing goes to the
    // standard output, where a reader would take the first line for the answer.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // Exactly one newline means that the message is a single line and that the line is ended.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
