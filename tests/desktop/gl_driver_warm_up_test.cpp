// The GL driver's loading ahead of the window: started only for an X11
// window, and never keeping its owner from ending.
#include "engine/sdl/gl_driver_warm_up.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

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

TEST(GlDriverWarmUp, NothingStartsWithoutAnX11Window) {
  {
    const ScopedEnv display("DISPLAY", std::nullopt);
    const ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    EXPECT_FALSE(engine::GlDriverWarmUp().Started());
  }
  {
    // SDL is asked to draw into memory (the shot command without a display).
    const ScopedEnv display("DISPLAY", ":0");
    const ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    EXPECT_FALSE(engine::GlDriverWarmUp().Started());
  }
}

TEST(GlDriverWarmUp, EndsWithItsOwnerWhenTheDisplayCannotBeOpened) {
  // No X server answers there: the thread finds no display and waits to be
  // released, which its owner's end does.
  const ScopedEnv display("DISPLAY", ":9987");
  const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  engine::GlDriverWarmUp warmUp;
  EXPECT_TRUE(warmUp.Started());
  warmUp.Release();
  warmUp.Release();
}

TEST(GlDriverWarmUp, EndsWithItsOwnerWhenNeverReleased) {
  const ScopedEnv display("DISPLAY", ":9987");
  const ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
  const engine::GlDriverWarmUp warmUp;
  EXPECT_TRUE(warmUp.Started());
}

}  // namespace
