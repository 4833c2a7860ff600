// `tilepath play`: plays a level headless, with the level's real components,
// from a list of moves, and prints what happened as one JSON object a line.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the command with the arguments after "play". Returns the exit status:
// 0 when it ran, 2 for a bad level or move list, 1 when the board never came
// to rest.
int RunPlayCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);

}  // namespace app
