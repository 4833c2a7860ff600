// `tilepath code FILE [--world W]`: proves a level file as the editor's Check
// does (the layout, then a bounded search) and prints its level code on one
// line, so the level can be shared as text or in a link.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the command with the arguments after "code". Returns 0 with the code
// printed, 1 when the level cannot be proven (its sentence on stderr), 2 for
// bad arguments or a file that cannot be read.
int RunCodeCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);

}  // namespace app
