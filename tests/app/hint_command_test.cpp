// `tilepath hint` through the real binary: one line, the same answer as the
// solver from the board the moves leave, and one clear message for bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/level_choice.hpp"
#include "solve/board_model.hpp"
#include "solve/solver.hpp"
#include "support/run_binary.hpp"

namespace {

const std::string kSamples = std::string(TILEPATH_CONTENT_DIR) + "/levels/samples/";

// The line for a shipped level after one swipe, from the solver on the model.
std::string ModelHint(int world, int level, char swipe) {
  app::LevelChoice choice;
  choice.world = world;
  choice.level = level;
  std::string error;
  const auto resolved = app::ResolveLevel(choice, TILEPATH_CONTENT_DIR, error);
  const auto rules = resolved ? tilepath::BoardRules::Build(resolved->file, world, error) : nullptr;
  if (!rules) return error;
  std::vector<tilepath::BoardRules::Cell> cells = rules->StartCells();
  rules->Move(cells.data(), tilepath::SwipeIndex(swipe));
  const tilepath::SolveResult result = tilepath::SolveFrom(*rules, cells);
  if (result.outcome == tilepath::SolveResult::Outcome::Unsolvable) return "unsolved";
  return result.solution.substr(0, 1);
}

TEST(HintCommand, PrintsTheNextMoveOrWhatTheBoardHasBecome) {
  // The first move of the solver's solution is the hint at the start.
  const test::BinaryRun solved = test::RunTilepath({"solve", "--world", "2", "--level", "3"});
  ASSERT_EQ(solved.exitCode, 0) << solved.err;
  const std::string solution = solved.OutLines().at(0);
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--world", "2", "--level", "3"}, solution.substr(0, 1)},
      // Half way along the solution, the rest of it.
      {{"--world", "2", "--level", "3", "--moves", solution.substr(0, 1)}, solution.substr(1, 1)},
      {{"--world", "2", "--level", "3", "--moves", solution}, "solved"},
      // The piece rests on the wrecking ball: gone.
      {{kSamples + "wrecking_ball.json", "--world", "0", "--moves", "R"}, "unsolved"},
      // A search of many frames: the line waits for its end.
      {{"--world", "5", "--level", "11", "--moves", "R"}, ModelHint(5, 11, 'R')},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"hint"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::BinaryRun run = test::RunTilepath(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.line + "\n") << args.back();
  }
}

TEST(HintCommand, BadLevelsAndMoveListsGetOneClearMessage) {
  const struct {
    std::vector<std::string> args;
    const char* words;
  } cases[] = {
      {{"--world", "0", "--level", "1", "--moves", "RX"},
       "--moves takes the letters U, D, L, R and Z, not 'X'"},
      {{"--world", "9", "--level", "1"}, "no world 9"},
      {{"--world", "0", "--level", "1", "--moves"}, "--moves needs the letters U, D, L, R and Z"},
      {{"--world", "0", "--level", "1", "--fast"}, "unknown option '--fast'"},
      {{"--world", "0", "--level", "1", "--moves-to-3", "2"}, "mean nothing to a hint"},
      {{kSamples + "missing.json"}, "missing.json"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"hint"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::BinaryRun run = test::RunTilepath(args);
    EXPECT_EQ(run.exitCode, 2) << c.words;
    EXPECT_EQ(run.out, "") << c.words;
    EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

}  // namespace
