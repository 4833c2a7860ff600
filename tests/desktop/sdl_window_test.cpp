// The desktop window as a desktop game's: F11 and Alt+Enter switch full screen
// (Alt+Enter is not an Enter for the game), and the window opens with the
// size it had at the end of the last run unless a size is asked for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::InputEvents;
using engine::Key;

// May return null: the failure is recorded here with EXPECT, as ASSERT cannot be used in a
// function that returns a value, and the caller has to check before using the platform. The final
// 0 given to setenv keeps a video driver already chosen in the environment.
std::unique_ptr<engine::SdlPlatform> Open(engine::IVec2 size, bool remember) {
  // With no display, SDL draws into memory.
  if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::SetLogEcho(false);
  engine::SdlConfig config;
  config.size = size;
  config.rememberWindow = remember;
  std::string error;
  auto platform = engine::SdlPlatform::Create(config, error);
  EXPECT_NE(platform, nullptr) << error;
  return platform;
}

// The modifier travels inside the event, with no Alt key event before it. SDL copies the event
// into its queue, so the local may go out of scope.
void PushKey(SDL_Scancode key, Uint16 mod) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = key;
  event.key.keysym.mod = mod;
  event.key.state = SDL_PRESSED;
  SDL_PushEvent(&event);
}

bool EnterPressed(const InputEvents& events) {
  return std::any_of(events.Events().begin(), events.Events().end(), [](const InputEvents::Event& e) {
    return e.kind == InputEvents::Event::Kind::KeyDown && e.key == Key::Enter;
  });
}

TEST(SdlWindow, F11AndAltEnterSwitchFullScreenAndAltEnterIsNoGameKey) {
  const auto platform = Open({200, 120}, false);
  if (!platform) return;
  // The steps share one window, so each expected state builds on the step before: windowed at
  // first, then full, windowed, full, still full after a plain Enter, windowed. Reordering the
  // rows changes what they should expect.
  const struct {
    const char* what;
    SDL_Scancode key;
    Uint16 mod;
    bool fullScreen;
    bool enter;
  } steps[] = {
      {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, true, false},
      {"F11", SDL_SCANCODE_F11, KMOD_NONE, false, false},
      {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT, true, false},
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, true, true},
      {"F11 again", SDL_SCANCODE_F11, KMOD_NONE, false, false},
  };
  for (const auto& step : steps) {
    PushKey(step.key, step.mod);
    // New for each step, so an Enter from an earlier one is not counted again.
    InputEvents events;
    platform->BeginFrame(events);
    EXPECT_EQ(platform->FullScreen(), step.fullScreen) << step.what;
    EXPECT_EQ(EnterPressed(events), step.enter) << step.what;
  }
}

TEST(SdlWindow, TheWindowOpensWithTheSizeItHadUnlessOneIsAskedFor) {
  const test::TempFolder folder;
  // Each call is one run of the game, with platform and engine gone before it returns, so the next
  // run can learn the size just from the shared folder. A window that fails to open gives 0, 0,
  // which matches none of the sizes expected below.
  const auto run = [&](engine::IVec2 size, bool remember) {
    auto platform = Open(size, remember);
    if (!platform) return engine::IVec2{0};
    engine::IVec2 shown{0};
    {
      engine::Engine engine(*platform, engine::EngineConfig{.dataFolder = folder.Path()});
      shown = engine.ScreenSize();
    }
    return shown;
  };
  EXPECT_EQ(run({320, 240}, true), engine::IVec2(320, 240)) << "first run: the size asked for";
  EXPECT_EQ(run({200, 100}, true), engine::IVec2(320, 240)) << "the size of the last run";
  EXPECT_EQ(run({250, 150}, false), engine::IVec2(250, 150)) << "a size asked for wins";
  EXPECT_EQ(run({200, 100}, true), engine::IVec2(320, 240)) << "and leaves the kept size alone";
  engine::Prefs prefs;
  prefs.Open(folder.Path());
  // The default of 0 shows up a key that was never written.
  EXPECT_EQ(prefs.GetInt("WindowWidth", 0), 320);
  EXPECT_EQ(prefs.GetInt("WindowHeight", 0), 240);
  // Presence is enough here, as the position depends on where the window was placed.
  EXPECT_TRUE(prefs.HasKey("WindowX") && prefs.HasKey("WindowY"));
}

}  // namespace
