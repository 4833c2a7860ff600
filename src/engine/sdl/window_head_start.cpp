#include "engine/sdl/window_head_start.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

std::string Env(const char* name) {
  const char* value = ::getenv(name);
  return value ? value : "";
}

// SDL opens its GL window through X11 or Wayland, whichever it finds,
// unless it is asked for another driver (the off-screen one of `shot`).
bool GlWindowWillOpen() {
  const std::string driver = Env("SDL_VIDEODRIVER");
  if (!driver.empty() && driver != "x11" && driver != "wayland") return false;
  return !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty();
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Where the loader found a library it opened.
std::string PathOf(void* library) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return "";
  return map->l_name;
}

}  // namespace

std::string MesaDriverBeside(const std::string& vendorLibrary, const char* driversPath) {
  constexpr const char* kDriver = "swrast_dri.so";
  if (driversPath && *driversPath) {
    std::string_view folders = driversPath;
    while (!folders.empty()) {
      const std::size_t colon = folders.find(':');
      const std::string_view folder = folders.substr(0, colon);
      if (!folder.empty()) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / kDriver;
        if (IsFile(candidate)) return candidate.string();
      }
      if (colon == std::string_view::npos) break;
      folders.remove_prefix(colon + 1);
    }
    return "";
  }
  if (vendorLibrary.empty()) return "";
  const std::filesystem::path candidate =
      std::filesystem::path(vendorLibrary).parent_path() / "dri" / kDriver;
  return IsFile(candidate) ? candidate.string() : "";
}

WindowHeadStart::WindowHeadStart() {
  if (!GlWindowWillOpen()) return;
  // Set before any thread starts: the environment is not safe to change
  // beside a thread that may read it.
  ::setenv("XCOMPOSEFILE", "/dev/null", 0);
  sdlEvents_ = SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
  const std::string driversPath = Env("LIBGL_DRIVERS_PATH");
  loader_ = std::jthread([this, driversPath] {
    // SDL's GL library first, then Mesa's GLX (X11) or EGL (Wayland) library,
    // whose folder holds the driver; the driver last, so that once the
    // driver's own loading has returned in the window, this thread is done.
    const auto open = [this](const char* name, int flags) {
      void* library = dlopen(name, flags);
      if (library) loaded_ += PathOf(library) + "\n";
      return library;
    };
    open("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    void* vendor = open("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!vendor) vendor = open("libEGL_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!vendor) return;
    const std::string driver = MesaDriverBeside(PathOf(vendor), driversPath.c_str());
    // The flags Mesa itself opens its driver with.
    if (!driver.empty()) open(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
  });
}

WindowHeadStart::~WindowHeadStart() {
  Wait();
  if (!sdlEvents_) return;
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
  // The last part of SDL to end ends SDL's own start (its D-Bus connection).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::string WindowHeadStart::Wait() {
  if (loader_.joinable()) loader_.join();
  return loaded_;
}

}  // namespace engine
