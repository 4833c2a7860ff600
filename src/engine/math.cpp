/*
 * Implements limited steps towards a target, angles between vectors and rotations, and conversions
 * between Euler angles, quaternions and matrices. RotateTowards relies on the quaternion Angle for
 * the share of the turn to make, and EulerAngles undoes the exact multiplication order of Euler,
 * so those two must change together. Trigonometry runs in radians, with degrees converted at the
 * edges of each function.
 */
#include "engine/math.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
constexpr float kEpsilonNormalSqrt = 1e-15f;
}

// From (0,0,0) to (3,4,0) with a limit of 2, the distance is 5 and the result (1.2, 1.6, 0). The
// zero test keeps a negative limit from dividing by a zero distance.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  const Vec3 delta = target - current;
  const float distance = glm::length(delta);
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

Vec2 MoveTowards(const Vec2& current, const Vec2& target, float maxDistance) {
  const Vec2 delta = target - current;
  const float distance = glm::length(delta);
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Angle(const Quat& a, const Quat& b) {
  // atan2 of the relative rotation stays precise for small angles, where
  // acos of a dot product near 1 does not.
  const Quat relative = glm::conjugate(a) * b;
  // The vector part has the length of the sine of half the angle. Since q and -q are the same
  // rotation, the absolute w keeps the result within 180 degrees.
  const float sine = glm::length(Vec3(relative.x, relative.y, relative.z));
  return glm::degrees(2.0f * std::atan2(sine, std::fabs(relative.w)));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  // The tolerance absorbs the rounding of earlier steps, so that a turn made
  // in equal steps ends on its last step rather than one tiny step later.
  constexpr float kToleranceDegrees = 1e-3f;
  if (angle <= maxDegrees + kToleranceDegrees) return to;
  // The fraction is the share of the remaining turn: 30 of 90 degrees gives 1/3. A negative limit
  // counts as 0 and leaves the rotation at `from`.
  return glm::slerp(from, to, std::max(0.0f, maxDegrees) / angle);
}

// The axis must not be zero, because normalising divides by its length.
Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat Euler(const Vec3& degrees) {
  const Quat qx = AngleAxis(degrees.x, {1, 0, 0});
  const Quat qy = AngleAxis(degrees.y, {0, 1, 0});
  const Quat qz = AngleAxis(degrees.z, {0, 0, 1});
  return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[column][row]; the matrix is Ry * Rx * Rz.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  const float x = std::asin(sx);
  float y = 0.0f;
  float z = 0.0f;
  // Near x = ±90 degrees the cosine of x vanishes from both pairs of entries below, leaving atan2
  // only rounding noise.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the whole turn into y.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return glm::degrees(Vec3{x, y, z});
}

// The clamp keeps rounding from pushing the cosine past 1, where acos gives NaN.
float Angle(const Vec2& from, const Vec2& to) {
  const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
  return glm::degrees(std::acos(cosine));
}

float Angle(const Vec3& from, const Vec3& to) {
  const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
  return glm::degrees(std::acos(cosine));
}

// The cross product supplies the sign: (1,0) to (0,1) gives +90, the reverse -90. Opposite vectors
// have a cross product of 0 and give +180.
float SignedAngle(const Vec2& from, const Vec2& to) {
  const float unsignedAngle = Angle(from, to);
  const float cross = from.x * to.y - from.y * to.x;
  return cross < 0.0f ? -unsignedAngle : unsignedAngle;
}

// Scale acts on a point first and translation last: with scale 2, no rotation and position
// (5,0,0), the point (1,0,0) lands at (7,0,0).
Mat4 Compose(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

}  // namespace engine
