// A head start for the desktop window. Opening the first GL window is the
// slowest part of the game's start, and most of it is not the game's: SDL
// reads the input method's compose table while it connects to the display,
// and the window's first GL context loads the system's GL driver (for Mesa,
// one large library with LLVM beside it: tens of milliseconds of mapping,
// linking and constructors). A WindowHeadStart, made on the main thread
// before any other thread starts and before SDL starts:
// - skips the compose table (the game reads keys, never typed text), unless
//   the player chose one with XCOMPOSEFILE;
// - starts SDL's events, the part of SDL's start that opens a library (the
//   loader lets one thread load at a time, and the thread below holds it for
//   tens of milliseconds);
// - loads the GL driver's libraries on a thread of its own while the game
//   loads its content and SDL connects. The thread only loads libraries (the
//   dynamic loader is safe beside other threads); it calls nothing of GL, so
//   SDL and the driver start exactly as they would without it, and find the
//   libraries loaded. They stay loaded for the life of the process, as the
//   driver's would.
#pragma once

#include <string>
#include <thread>

namespace engine {

class WindowHeadStart {
 public:
  // Does nothing where no GL window will open: no display, or SDL asked for
  // another video driver than X11's or Wayland's.
  WindowHeadStart();
  WindowHeadStart(const WindowHeadStart&) = delete;
  WindowHeadStart& operator=(const WindowHeadStart&) = delete;
  // Waits for the loading thread; SDL's events end with the window's SDL, or
  // here when no window opened.
  ~WindowHeadStart();

  // Whether the driver's libraries are being loaded and not yet waited for.
  bool Loading() const { return loader_.joinable(); }
  // Waits until they are; what was loaded, one path a line (for tests).
  std::string Wait();

 private:
  std::string loaded_;
  bool sdlEvents_ = false;
  std::jthread loader_;
};

// The driver library Mesa would load beside its GLX or EGL library found at
// `vendorLibrary`, honouring LIBGL_DRIVERS_PATH as Mesa does: its software
// rasteriser, which Debian's Mesa builds as one file with its hardware
// drivers; empty when there is none.
std::string MesaDriverBeside(const std::string& vendorLibrary, const char* driversPath);

}  // namespace engine
