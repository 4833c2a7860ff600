#include "app/solve_command.hpp"

#include <cstdio>
#include <memory>

#include "app/level_choice.hpp"
#include "tools/board_model.hpp"
#include "tools/solver.hpp"

namespace app {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tilepath solve: %s\n", message.c_str());
  return 2;
}

}  // namespace

std::string SolveUsage() {
  return "usage: tilepath solve (--world W --level L | FILE [--world W]) [--max-states N] [--max-memory "
         "SIZE]\n"
         "                      [--content-dir DIR]\n"
         "Finds a shortest solution of a level (the fewest counted moves) by trying every board it can "
         "reach,\n"
         "with the rules of the level's world. Prints the solution as letters U, D, L, R on the first line "
         "(or\n"
         "\"unsolved\"), then the number of boards explored and the time. The search gives up after\n"
         "--max-states different boards (default " +
         std::to_string(tilepath::SolveOptions::kDefaultMaxStates) +
         "), or before the boards it keeps take more than --max-memory\n"
         "(default 1G; K, M, G are powers of 1024).\n"
         "Exit status: 0 solved, 1 unsolved, 2 bad arguments.\n";
}

int RunSolveCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  LevelChoice choice;
  std::string contentDir = defaultContentDir;
  tilepath::SolveOptions options;
  std::string error;
  for (std::size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(SolveUsage().c_str(), stdout);
      return 0;
    }
    if (ReadSearchOption(args, i, contentDir, options, error)) {
      if (!error.empty()) return Fail(error + " (see --help)");
      continue;
    }
    if (ReadLevelOption(args, i, choice, error)) {
      if (!error.empty()) return Fail(error + " (see --help)");
      continue;
    }
    return Fail("unknown option '" + arg + "' (see --help)");
  }
  if (choice.movesTo3 || choice.movesTo2) {
    return Fail("--moves-to-3 and --moves-to-2 mean nothing to the solver (see --help)");
  }
  std::unique_ptr<ResolvedLevel> level = ResolveLevel(choice, contentDir, error);
  if (!level) return Fail(error);
  std::shared_ptr<const tilepath::BoardRules> rules =
      tilepath::BoardRules::Build(level->file, level->World().ID, error);
  if (!rules) return Fail("the level cannot be played: " + error);

  const tilepath::SolveResult result = tilepath::Solve(*rules, options);
  const bool solved = result.outcome == tilepath::SolveResult::Outcome::Solved;
  if (solved) {
    std::printf("%s\n", result.solution.c_str());
  } else if (result.limit == tilepath::SolveResult::Limit::Memory) {
    std::printf("unsolved: memory limit reached after %zu states\n", result.states);
  } else {
    std::printf("unsolved\n");
  }
  std::printf("states explored: %zu\n", result.states);
  std::printf("time: %.3f s\n", result.seconds);
  if (result.startSolved) {
    std::printf("the level is solved at the start: its first swipe completes it\n");
  } else if (result.outcome == tilepath::SolveResult::Outcome::Unsolvable) {
    std::printf("no solution: every reachable board has been tried\n");
  } else if (result.limit == tilepath::SolveResult::Limit::Memory) {
    std::printf("gave up at the memory limit of %zu bytes (--max-memory)\n", options.maxMemory);
  } else if (result.outcome == tilepath::SolveResult::Outcome::GaveUp) {
    std::printf("gave up at the state limit of %zu boards (--max-states)\n", options.maxStates);
  }
  if (result.fault) {
    // The board's own guards keep play going, but the layout is faulty.
    const tilepath::ReachedFault& fault = *result.fault;
    const std::string when = fault.moves.empty() ? "at the start" : "after " + fault.moves;
    std::fprintf(stderr, "tilepath solve: warning: %s, %s at (%d, %d); see tilepath check\n", when.c_str(),
                 tilepath::BoardFaultText(fault.fault), fault.cell.x, fault.cell.y);
  }
  std::fflush(stdout);
  return solved ? 0 : 1;
}

}  // namespace app
