// The GL driver loaded ahead of the window. Opening the first GL window loads
// the system's driver (for Mesa's software renderer: LLVM, tens of
// milliseconds of loading and linking); SDL does that only after it has
// connected to the X server and set up its input. A GlDriverWarmUp loads the
// driver on a thread of its own meanwhile, through a display connection of
// its own, so that SDL's window then finds it loaded.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

class GlDriverWarmUp {
 public:
  // Starts the loading when the game's window will be an X11 one; does
  // nothing otherwise (no display, another video driver asked for, or no
  // X11 or GL library).
  GlDriverWarmUp();
  GlDriverWarmUp(const GlDriverWarmUp&) = delete;
  GlDriverWarmUp& operator=(const GlDriverWarmUp&) = delete;
  // Release(), then waits for the thread.
  ~GlDriverWarmUp();

  // The game's own GL context is open (the driver stays loaded with it):
  // the warm-up's connection is closed on its thread, which then ends.
  void Release();
  // Whether the loading was started.
  bool Started() const { return thread_.joinable(); }

 private:
  void Load();

  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::thread thread_;
};

}  // namespace engine
