#include <gtest/gtest.h>

#include "engine/gl/gl_renderer.hpp"

namespace engine {
namespace {

constexpr std::uint64_t kMiB = 1024u * 1024u;

TEST(GlCapture, MultiplierIsCappedToTheLargestThatFits) {
  struct Case {
    IVec2 screen;
    int asked;
    int maxSide;
    std::uint64_t maxBytes;
    int expected;
  };
  const Case cases[] = {
      {{540, 960}, 1, 8192, 256 * kMiB, 1},
      {{540, 960}, 0, 8192, 256 * kMiB, 1},     // nonsense asks for the screen's size
      {{540, 960}, 4, 8192, 256 * kMiB, 4},     // 2160x3840
      {{540, 960}, 16, 8192, 256 * kMiB, 8},    // 7680 high fits, 8640 does not
      {{1080, 1920}, 8, 8192, 256 * kMiB, 4},   // side limit
      {{2048, 2048}, 4, 8192, 256 * kMiB, 4},   // exactly 8192 square, exactly 256 MB
      {{2048, 2048}, 4, 16384, 255 * kMiB, 3},  // bytes limit
      {{9000, 100}, 2, 8192, 256 * kMiB, 1},    // already too wide: the screen as it is
      {{540, 960}, 4, 2048, 256 * kMiB, 2},     // a driver with small buffers
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlRenderer::CapMultiplier(c.screen, c.asked, c.maxSide, c.maxBytes), c.expected)
        << c.screen.x << "x" << c.screen.y << " times " << c.asked;
  }
}

}  // namespace
}  // namespace engine
