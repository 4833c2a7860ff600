/*
 * Searches a level for a shortest solution and prints the result for people and scripts alike. The
 * level choice is resolved to a file, BoardRules is built from that file and the world's ID, and
 * Solve searches with those rules within the limits from the command line. The result is then
 * reported in a fixed order: solution or "unsolved" first, then the figures, then the reason.
 */
#include "app/solve_command.hpp"

#include <cstdio>
#include <memory>

#include "app/level_choice.hpp"
#include "solve/board_model.hpp"
#include "solve/solver.hpp"

namespace app {

namespace {

// Joins two option sets that are parsed separately; the content folder lives in `search`, not
// beside `level`.
struct SolveArgs {
  LevelChoice level;
  SearchArgs search;
};

}  // namespace

int RunSolveCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  static const CommandLine<SolveArgs> line{
      "tilepath solve",
      "usage: tilepath solve (--world W --level L | FILE [--world W] | CODE) [OPTIONS]\n"
      "Finds a shortest solution of a level (the fewest counted moves) by trying every board it can reach,\n"
      "with the rules of the level's world. Prints the solution as letters U, D, L, R on the first line (or\n"
      "\"unsolved\"), then the number of boards explored and the time. The search gives up after\n"
      "--max-states different boards, or before the boards it keeps take more than --max-memory.\n"
      "Exit status: 0 solved, 1 unsolved, 2 bad arguments.\n",
      Rows<SolveArgs>(
          {Within(&SolveArgs::level, LevelOptions()), Within(&SolveArgs::search, SearchOptions())}),
      [](SolveArgs& args, const std::string& file) { return TakeLevelFile(args.level, file); },
  };
  SolveArgs parsed;
  parsed.search.contentDir = defaultContentDir;
  if (const std::optional<int> exit = ReadCommandLine(line, args, parsed)) return *exit;
  const LevelChoice& choice = parsed.level;
  const std::string& contentDir = parsed.search.contentDir;
  const tilepath::SolveOptions& options = parsed.search.solve;
  std::string error;
  // These two come along with the shared level options, so they parse without error. They are
  // refused here, since ignoring them would suggest that they had changed the search.
  if (choice.movesTo3 || choice.movesTo2) {
    return line.Fail("--moves-to-3 and --moves-to-2 mean nothing to the solver (see --help)");
  }
  std::unique_ptr<ResolvedLevel> level = ResolveLevel(choice, contentDir, error);
  if (!level) return line.Fail(error);
  // The world's ID goes in beside the file because the rules depend on the world: one layout may
  // have different solutions in two worlds.
  std::shared_ptr<const tilepath::BoardRules> rules =
      tilepath::BoardRules::Build(level->file, level->World().ID, error);
  if (!rules) return line.Fail("the level cannot be played: " + error);

  const tilepath::SolveResult result = tilepath::Solve(*rules, options);
  const bool solved = result.outcome == tilepath::SolveResult::Outcome::Solved;
  if (solved) {
    // The letters stand alone on the first line, so that a script can take that line as it is.
    std::printf("%s\n", result.solution.c_str());
  } else if (result.limit == tilepath::SolveResult::Limit::Memory) {
    std::printf("unsolved: memory limit reached after %zu states\n", result.states);
  } else {
    std::printf("unsolved\n");
  }
  std::printf("states explored: %zu\n", result.states);
  std::printf("time: %.3f s\n", result.seconds);
  // The order of these tests matters. The memory limit is asked about before GaveUp, whose message
  // names the state limit and would give the wrong reason. An ordinary solution matches none of
  // them and adds no line.
  if (result.startSolved) {
    std::printf("the level is solved at the start: its first swipe completes it\n");
  } else if (result.outcome == tilepath::SolveResult::Outcome::Unsolvable) {
    std::printf("no solution: every reachable board has been tried\n");
  } else if (result.limit == tilepath::SolveResult::Limit::Memory) {
    std::printf("gave up at the memory limit of %zu bytes (--max-memory)\n", options.maxMemory);
  } else if (result.outcome == tilepath::SolveResult::Outcome::GaveUp) {
    std::printf("gave up at the state limit of %zu boards (--max-states)\n", options.maxStates);
  }
  // A fault is independent of the outcome: it goes to stderr, leaving the output on stdout and the
  // exit status as they were. Reached by the moves RRU it reads "after RRU"; with no moves, "at
  // the start".
  if (result.fault) {
    // The board's own guards keep play going, but the layout is faulty.
    const tilepath::ReachedFault& fault = *result.fault;
    const std::string when = fault.moves.empty() ? "at the start" : "after " + fault.moves;
    std::fprintf(stderr, "tilepath solve: warning: %s, %s at (%d, %d); see tilepath check\n", when.c_str(),
                 tilepath::BoardFaultText(fault.fault), fault.cell.x, fault.cell.y);
  }
  std::fflush(stdout);
  // A proven dead end and a search that gave up both return 1; only the printed reason tells them
  // apart.
  return solved ? 0 : 1;
}

}  // namespace app
