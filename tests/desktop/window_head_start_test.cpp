// The window's head start: nothing where no GL window will open; where one
// will, the compose table is skipped unless the player chose one, and the GL
// driver's libraries are loaded (no display server is needed for that).
#include "engine/sdl/window_head_start.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/headless_engine.hpp"

namespace {

// Sets (or, with nullopt, removes) an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string Env(const char* name) {
  const char* value = ::getenv(name);
  return value ? value : "(unset)";
}

TEST(WindowHeadStart, DoesNothingWhereNoGlWindowWillOpen) {
  const ScopedEnv compose("XCOMPOSEFILE", std::nullopt);
  const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  {
    const ScopedEnv display("DISPLAY", std::nullopt);
    const ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    EXPECT_FALSE(engine::WindowHeadStart().Loading());
  }
  {
    // The shot command without a display: SDL draws into memory.
    const ScopedEnv display("DISPLAY", ":0");
    const ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    EXPECT_FALSE(engine::WindowHeadStart().Loading());
  }
  EXPECT_EQ(Env("XCOMPOSEFILE"), "(unset)");
}

TEST(WindowHeadStart, LoadsTheGlLibrariesAndSkipsTheComposeTableUnlessChosen) {
  // Nothing listens there: the head start never connects to the display.
  const ScopedEnv display("DISPLAY", ":9987");
  const ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
  {
    const ScopedEnv compose("XCOMPOSEFILE", std::nullopt);
    engine::WindowHeadStart start;
    EXPECT_TRUE(start.Loading());
    EXPECT_EQ(Env("XCOMPOSEFILE"), "/dev/null");
    const std::string loaded = start.Wait();
    EXPECT_NE(loaded.find("libGL.so.1"), std::string::npos) << loaded;
    // Where Mesa is installed, its driver is loaded from beside its GLX.
    if (loaded.find("libGLX_mesa.so.0") != std::string::npos) {
      EXPECT_NE(loaded.find("/dri/swrast_dri.so"), std::string::npos) << loaded;
    }
    EXPECT_EQ(start.Wait(), loaded);  // a second wait is no wait
  }
  {
    const ScopedEnv compose("XCOMPOSEFILE", "/home/player/.XCompose");
    const engine::WindowHeadStart start;
    EXPECT_EQ(Env("XCOMPOSEFILE"), "/home/player/.XCompose");
  }
}

TEST(WindowHeadStart, FindsMesasDriverWhereMesaWouldLookForIt) {
  const test::TempFolder root;
  const std::filesystem::path lib = std::filesystem::path(root.Path()) / "lib";
  const std::filesystem::path extra = std::filesystem::path(root.Path()) / "extra";
  std::filesystem::create_directories(lib / "dri");
  std::filesystem::create_directories(extra);
  std::ofstream(lib / "dri" / "swrast_dri.so") << "x";
  std::ofstream(extra / "swrast_dri.so") << "x";
  const std::string vendor = (lib / "libGLX_mesa.so.0").string();
  const std::string besideVendor = (lib / "dri" / "swrast_dri.so").string();
  const std::string inExtra = (extra / "swrast_dri.so").string();
  const std::string empty = (std::filesystem::path(root.Path()) / "empty").string();
  const struct {
    const char* what;
    std::string vendor;
    std::optional<std::string> driversPath;
    std::string expected;
  } cases[] = {
      {"beside the GLX library", vendor, std::nullopt, besideVendor},
      {"an empty path is no path", vendor, "", besideVendor},
      {"no driver beside", (extra / "libGLX_mesa.so.0").string(), std::nullopt, ""},
      {"no GLX library", "", std::nullopt, ""},
      {"the drivers' path first", vendor, extra.string(), inExtra},
      {"the first folder that has it", vendor, empty + "::" + (lib / "dri").string() + ":" + extra.string(),
       besideVendor},
      {"a drivers' path without it: nothing", vendor, empty, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::MesaDriverBeside(c.vendor, c.driversPath ? c.driversPath->c_str() : nullptr),
              c.expected)
        << c.what;
  }
}

}  // namespace
