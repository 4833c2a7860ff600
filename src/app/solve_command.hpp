// `tilepath solve`: a shortest solution of a level, found by the level solver
// (solve/solver.hpp). The first line of the output is the solution alone, as
// letters U, D, L, R, or the word "unsolved"; then the number of boards
// explored and the time taken.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the command with the arguments after "solve". Returns the exit status:
// 0 when a solution was found, 1 when none was (none exists, or the state
// limit came first), 2 for bad arguments or a level that cannot be read.
int RunSolveCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);

}  // namespace app
