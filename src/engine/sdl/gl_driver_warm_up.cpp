#include "engine/sdl/gl_driver_warm_up.hpp"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>

namespace engine {

namespace {

// Xlib and GLX are reached the way SDL reaches GL, at run time: the game
// links neither, and where either is missing there is nothing to warm.
using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);
using DefaultScreen = int (*)(void*);
using Free = int (*)(void*);
using InitThreads = int (*)();
using GetFbConfigs = void** (*)(void*, int, int*);

template <class Function>
Function Symbol(void* library, const char* name) {
  void* symbol = library ? dlsym(library, name) : nullptr;
  Function function = nullptr;
  if (symbol) std::memcpy(&function, &symbol, sizeof function);
  return function;
}

bool Set(const char* name) {
  const char* value = ::getenv(name);
  return value && *value;
}

// SDL opens an X11 window when there is an X display and no other video
// driver is asked for (SDL 2 prefers X11 to Wayland).
bool WindowIsX11() {
  if (!Set("DISPLAY")) return false;
  const char* driver = ::getenv("SDL_VIDEODRIVER");
  return !driver || !*driver || std::strcmp(driver, "x11") == 0;
}

// The library SDL loads for GL on X11.
const char* GlLibrary() {
  const char* chosen = ::getenv("SDL_VIDEO_GL_DRIVER");
  return chosen && *chosen ? chosen : "libGL.so.1";
}

}  // namespace

GlDriverWarmUp::GlDriverWarmUp() {
  if (!WindowIsX11()) return;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  // Two threads use Xlib from here on (each with a display of its own); SDL
  // asks for the same when it starts.
  const auto initThreads = Symbol<InitThreads>(x11, "XInitThreads");
  if (!initThreads || !initThreads()) {
    if (x11) dlclose(x11);
    return;
  }
  dlclose(x11);  // SDL keeps it loaded; the thread opens it again
  thread_ = std::thread([this] { Load(); });
}

GlDriverWarmUp::~GlDriverWarmUp() {
  Release();
  if (thread_.joinable()) thread_.join();
}

void GlDriverWarmUp::Release() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    release_ = true;
  }
  released_.notify_all();
}

void GlDriverWarmUp::Load() {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  void* gl = dlopen(GlLibrary(), RTLD_LAZY | RTLD_LOCAL);
  const auto openDisplay = Symbol<OpenDisplay>(x11, "XOpenDisplay");
  const auto closeDisplay = Symbol<CloseDisplay>(x11, "XCloseDisplay");
  const auto defaultScreen = Symbol<DefaultScreen>(x11, "XDefaultScreen");
  const auto xFree = Symbol<Free>(x11, "XFree");
  const auto getFbConfigs = Symbol<GetFbConfigs>(gl, "glXGetFBConfigs");
  void* display =
      openDisplay && closeDisplay && defaultScreen && xFree && getFbConfigs ? openDisplay(nullptr) : nullptr;
  if (display) {
    // The first question about the display's GL configurations loads the
    // driver that serves it and sets it up for the screen.
    int count = 0;
    if (void** configs = getFbConfigs(display, defaultScreen(display), &count)) xFree(configs);
  }
  // The driver stays loaded while this display is open; the game's context
  // holds it after that.
  {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait(lock, [this] { return release_; });
  }
  if (display) closeDisplay(display);
  if (gl) dlclose(gl);
  if (x11) dlclose(x11);
}

}  // namespace engine
