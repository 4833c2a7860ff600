// The GL driver made ready on a thread while SDL starts, for a window that
// SDL opens on an X display.
#pragma once

#include <thread>

namespace engine {

class DriverPreload {
 public:
  DriverPreload() = default;
  DriverPreload(const DriverPreload&) = delete;
  DriverPreload& operator=(const DriverPreload&) = delete;
  ~DriverPreload() { Finish(); }

  // Starts the thread where SDL will open an X11 window (there is an X
  // display and no other video driver is asked for); does nothing otherwise.
  void Start();
  // Waits for the thread and lets go of what it made. Called once the first
  // frame is on the screen: until the window's context exists, what the
  // thread holds keeps the driver loaded.
  void Finish();

 private:
  void Run();

  std::thread thread_;
  void* x11_ = nullptr;
  void* gl_ = nullptr;
  void* display_ = nullptr;
  void* context_ = nullptr;
  int (*closeDisplay_)(void*) = nullptr;
  void (*destroyContext_)(void*, void*) = nullptr;
};

}  // namespace engine
