// Whether there is a display to open a window on, before any window is
// tried: without one SDL would fall back to an invisible off-screen window
// and the game would run unseen.
#pragma once

namespace app {

// What the game says, and its exit status, when there is no display.
inline constexpr const char* kNoDisplayLine = "no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless";
inline constexpr int kNoDisplayExit = 1;

// True when DISPLAY or WAYLAND_DISPLAY names a display, or SDL_VIDEODRIVER
// chooses how to show the window (e.g. "offscreen" on purpose).
bool HasDisplay();

// For what is drawn to be written to a file, not seen (`tilepath shot`):
// without a display, SDL draws off-screen.
void UseOffscreenWithoutDisplay();

}  // namespace app
