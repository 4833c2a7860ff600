// `tilepath check`: validates every level of the catalogue and the catalogue
// itself (tools/level_checker.hpp). Prints one line per fault, "FILE: PLACE:
// WHAT", then a summary line.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the command with the arguments after "check". Returns the exit status:
// 0 when the content is sound, 1 when faults were found, 2 for bad arguments.
int RunCheckCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);

}  // namespace app
