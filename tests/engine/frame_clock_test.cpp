// The frame clock the GL platforms share: a frame lasts from one reading to
// the next, the first as long as it is told, and none longer than 0.1 s.
#include <gtest/gtest.h>

#include "engine/gl/gl_screen.hpp"

namespace engine {
namespace {

TEST(FrameClock, FramesLastFromOneReadingToTheNextWithinALimit) {
  FrameClock clock;
  EXPECT_DOUBLE_EQ(clock.Tick(100.0, 1.0 / 30.0), 1.0 / 30.0) << "the first frame";
  EXPECT_NEAR(clock.Tick(100.016), 0.016, 1e-9);
  EXPECT_DOUBLE_EQ(clock.Tick(105.0), FrameClock::kMaxFrameSeconds) << "a stall";
  EXPECT_DOUBLE_EQ(clock.Tick(104.0), 0.0) << "a clock that went back";
  EXPECT_NEAR(clock.Tick(104.05), 0.05, 1e-9);
}

}  // namespace
}  // namespace engine
