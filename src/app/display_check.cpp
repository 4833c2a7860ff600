/*
 * Judges from environment variables alone whether a window can be shown; an empty variable counts
 * as unset.
 */
#include "app/display_check.hpp"

#include <stdlib.h>

namespace app {

namespace {
bool Set(const char* name) {
  const char* value = ::getenv(name);
  return value && *value;
}
}  // namespace

bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER"); }

void UseOffscreenWithoutDisplay() {
  // An SDL_VIDEODRIVER already set counts as a display, so a driver chosen on purpose is not
  // replaced.
  if (!HasDisplay()) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace app
