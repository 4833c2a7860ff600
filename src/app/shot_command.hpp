// `tilepath shot`: draws a level in a window, in the look of any world, and
// writes the picture to a PNG file (the README's pictures and the level
// previews are made with it). Without a display it draws off-screen.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs the command with the arguments after "shot". Returns the exit status:
// 0 when the picture was written, 2 for bad arguments or a bad level, 1 when
// no window opened or the picture could not be written.
int RunShotCommand(const std::vector<std::string>& args, const std::string& defaultContentDir);

}  // namespace app
