// `tilepath hint`: plays a level headless with its real components from a
// list of moves, then taps the level's hint button and prints what the hint
// says: the letter of the next swipe of a shortest solution, "solved" or
// "unsolved".
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the command with the arguments after "hint". Exit status: 0 when it
// printed a hint, 1 when the board never came to rest or no hint was found,
// 2 for a bad level or move list.
int RunHintCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);

std::string HintUsage();

}  // namespace app
