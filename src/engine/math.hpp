// Vector and rotation helpers on GLM, in the game's scene conventions:
// x to the right, y up, z forward. Seen from above (x right, z up the screen)
// a positive turn about y is clockwise. Angles in the API are in degrees.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;
using IVec3 = glm::ivec3;

inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Moves `current` straight towards `target` by at most `maxDistance`,
// landing exactly on the target when it is that close or closer.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec2 MoveTowards(const Vec2& current, const Vec2& target, float maxDistance);
float MoveTowards(float current, float target, float maxDelta);

// Turns `from` towards `to` by at most `maxDegrees` along the shortest arc,
// landing exactly on `to` when it is that close or closer.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

// Angle in degrees between two rotations (0 to 180).
float Angle(const Quat& a, const Quat& b);

// Rotation from Euler angles in degrees: z first, then x, then y.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }

// The Euler angles (degrees, each in -180..180) that Euler() turns back into q.
Vec3 EulerAngles(const Quat& q);

// Rotation by `degrees` about `axis` (need not be normalised).
Quat AngleAxis(float degrees, const Vec3& axis);

// Unsigned angle in degrees (0 to 180) between two vectors; 0 when either is
// (nearly) zero.
float Angle(const Vec2& from, const Vec2& to);
float Angle(const Vec3& from, const Vec3& to);

// Signed angle in degrees (-180 to 180) from `from` to `to`, positive
// anticlockwise in the usual x-right, y-up plane.
float SignedAngle(const Vec2& from, const Vec2& to);

// Translation * rotation * scale.
Mat4 Compose(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace engine
