// Where a window opens again, from what a preference file (which anyone may
// edit) remembers: only on a display there is now, whatever the numbers.
#include "engine/window_placement.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using engine::PixelRect;

// The centre decides, not the corner: at x -200 a window 540 wide has its centre at 70, on the
// first display, while at y 1100 a height of 960 puts it at 1580, below both. With a position of
// INT_MAX, adding half the size would overflow an int, and the answer must still be no.
TEST(WindowPlacement, APlaceIsKeptOnlyWithItsCentreOnADisplay) {
  const std::vector<PixelRect> displays = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
  const struct {
    const char* name;
    PixelRect kept;
    bool placed;
  } cases[] = {
      {"on the first", {100, 100, 540, 960}, true},
      {"on the second", {2000, 0, 540, 960}, true},
      {"half off the first's left edge", {-200, 100, 540, 960}, true},
      {"below both", {100, 1100, 540, 960}, false},
      {"on a monitor that is gone", {-3000, 0, 540, 960}, false},
      {"the largest position", {INT_MAX, 0, 16384, 960}, false},
      {"the largest position both ways", {INT_MAX, INT_MAX, 16384, 16384}, false},
      {"the smallest position", {INT_MIN, INT_MIN, 16384, 16384}, false},
      {"the largest size at the origin", {0, 0, INT_MAX, INT_MAX}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::CentreOnADisplay(c.kept, displays), c.placed) << c.name;
  EXPECT_FALSE(engine::CentreOnADisplay({0, 0, 540, 960}, {})) << "no display";
  EXPECT_FALSE(engine::CentreOnADisplay({0, 0, 540, 960}, {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}}));
  // The centre is at INT_MAX - 68, inside a display whose right edge is exactly INT_MAX, so large
  // numbers alone are no reason to refuse.
  EXPECT_TRUE(engine::CentreOnADisplay({INT_MAX - 100, 0, 64, 64}, {{INT_MAX - 200, 0, 200, 100}}));
}

TEST(WindowPlacement, ASizeIsKeptWithinItsLimits) {
  // Both limits are themselves allowed. The next two cases miss one limit by a single pixel with
  // the other side usable, so one bad side is enough to refuse.
  EXPECT_TRUE(engine::UsableWindowSize(64, 16384));
  EXPECT_FALSE(engine::UsableWindowSize(63, 100));
  EXPECT_FALSE(engine::UsableWindowSize(100, 16385));
  EXPECT_FALSE(engine::UsableWindowSize(INT_MIN, INT_MAX));
}

}  // namespace
