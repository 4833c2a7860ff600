/*
 * Pins down the conventions of the math helpers: which way a positive angle turns, in what order
 * Euler angles apply, and that stepping towards a target ends exactly on it. Results of
 * trigonometry are compared within a tolerance, while the stepping tests compare exactly.
 */
#include "engine/math.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// Sines and cosines of 90 degrees leave tiny remainders in floats, so exact comparison would fail.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(Math, PositiveTurnAboutYIsClockwiseSeenFromAbove) {
  // Seen from above, x points right and z up the screen: right turns to down.
  ExpectNear(engine::Euler(0, 90, 0) * Vec3(1, 0, 0), Vec3(0, 0, -1));
  ExpectNear(engine::Euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
  ExpectNear(engine::Euler(0, -90, 0) * Vec3(1, 0, 0), Vec3(0, 0, 1));
}

// In a quaternion product the rightmost factor acts first, so the product written y, x, z turns
// about z first.
TEST(Math, EulerAppliesZThenXThenY) {
  const Vec3 angles(30, 50, 70);
  const Quat expected =
      engine::AngleAxis(50, {0, 1, 0}) * engine::AngleAxis(30, {1, 0, 0}) * engine::AngleAxis(70, {0, 0, 1});
  const Vec3 v(0.3f, -1.2f, 2.0f);
  ExpectNear(engine::Euler(angles) * v, expected * v);
  // The order matters: x after z differs from z after x.
  const Quat other = engine::AngleAxis(70, {0, 0, 1}) * engine::AngleAxis(30, {1, 0, 0});
  EXPECT_GT(glm::length(engine::Euler(30, 0, 70) * v - other * v), 0.1f);
  const Vec3 back = engine::EulerAngles(engine::Euler(angles));
  EXPECT_NEAR(back.x, angles.x, 1e-3f);
  EXPECT_NEAR(back.y, angles.y, 1e-3f);
  EXPECT_NEAR(back.z, angles.z, 1e-3f);
  // A y angle reads back in its signed form: 270 comes out as 270 - 360 = -90.
  EXPECT_NEAR(engine::EulerAngles(engine::Euler(0, -90, 0)).y, -90.0f, 1e-3f);
  EXPECT_NEAR(engine::EulerAngles(engine::Euler(0, 270, 0)).y, -90.0f, 1e-3f);
}

TEST(Math, MoveTowardsLandsExactlyOnTheTarget) {
  Vec3 at(0.5f, 0, 0.5f);
  const Vec3 target(1.5f, 0, 0.5f);
  int steps = 0;
  // The loop ends only on exact equality, and the cap of 100 turns a target never reached into a
  // failure instead of a hang.
  while (at != target && steps < 100) {
    at = engine::MoveTowards(at, target, 5.0f / 60.0f);
    ++steps;
  }
  EXPECT_EQ(at, target);
  EXPECT_EQ(steps, 12);  // one cell at 5 cells per second and 60 frames per second
  // The distance is 5, so a step of 2 covers 2/5 of it: (3, 4) * 0.4 = (1.2, 1.6). The next line
  // has a step longer than the way left, which must not overshoot.
  EXPECT_EQ(engine::MoveTowards(Vec3(0), Vec3(3, 4, 0), 2.0f), Vec3(1.2f, 1.6f, 0));
  EXPECT_EQ(engine::MoveTowards(Vec2(0), Vec2(1, 0), 5.0f), Vec2(1, 0));
  EXPECT_EQ(engine::MoveTowards(0.2f, 1.0f, 0.5f), 0.7f);
}

TEST(Math, RotateTowardsLandsExactlyOnTheTarget) {
  Quat q = engine::kIdentity;
  const Quat target = engine::Euler(0, 90, 0);
  int steps = 0;
  while (q != target && steps < 100) {
    q = engine::RotateTowards(q, target, 600.0f / 60.0f);
    ++steps;
  }
  EXPECT_EQ(q, target);
  EXPECT_EQ(steps, 9);  // 90 degrees at 10 degrees a frame
  const Quat half = engine::RotateTowards(engine::kIdentity, target, 45.0f);
  EXPECT_NEAR(engine::Angle(half, target), 45.0f, 1e-3f);
}

// Counter-clockwise is positive: from up (0, 1) to (10, 9) is a clockwise turn, hence -48.01. A
// vector of zero length has no direction and gives 0 rather than NaN.
TEST(Math, AnglesBetweenVectors) {
  struct Case {
    Vec2 from, to;
    float unsignedAngle, signedAngle;
  };
  const Case cases[] = {
      {{0, 1}, {10, 9}, 48.01f, -48.01f},    {{0, 1}, {3, 10}, 16.70f, -16.70f},
      {{0, 1}, {-10, -9}, 131.99f, 131.99f}, {{1, 0}, {-60, -10}, 170.54f, -170.54f},
      {{1, 0}, {60, 30}, 26.57f, 26.57f},    {{1, 0}, {0, 0}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::Angle(c.from, c.to), c.unsignedAngle, 0.01f) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(engine::SignedAngle(c.from, c.to), c.signedAngle, 0.01f) << c.to.x << "," << c.to.y;
  }
  EXPECT_NEAR(engine::Angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90.0f, 1e-4f);
}

}  // namespace
