/*
 * Simulates one burst of particles in scene space. Play fills the list in one go from the object's
 * position and rotation, Update moves and ages the particles, and Stop follows when the last has
 * died. Moving the object does not carry a running burst along.
 */
#include "engine/particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.hpp"

namespace engine {

namespace {

// xorshift32: small, fast and the same everywhere.
float NextUnit(std::uint32_t& state) {
  // Zero would stay zero through every shift and xor.
  if (state == 0) state = 0x9E3779B9u;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and never
  // rounds to 1.
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);  // [0, 1)
}

// A direction spread evenly over the cap of `halfAngleDegrees` about +y.
Vec3 ConeDirection(std::uint32_t& state, float halfAngleDegrees) {
  const float half = std::clamp(halfAngleDegrees, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180.0f;
  const float cosHalf = std::cos(half);
  // Bands of equal height on a sphere have equal area, so an even y gives an even spread: at 180
  // degrees y runs from 1 to -1.
  const float y = 1.0f - NextUnit(state) * (1.0f - cosHalf);
  const float ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
  const float turn = NextUnit(state) * 2.0f * std::numbers::pi_v<float>;
  return {ring * std::cos(turn), y, ring * std::sin(turn)};
}

}  // namespace

void ParticleSystem::Play() {
  Object& object = GetObject();
  if (!object.ActiveSelf()) object.SetActive(true);  // wakes a pooled effect

  particles_.clear();
  elapsed_ = 0.0f;
  playing_ = true;
  ++playCount_;
  const Vec3 origin = object.Position();
  const Quat rotation = object.Rotation();
  const int count = std::max(0, burstCount);
  particles_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Vec3 direction = rotation * ConeDirection(seed_, spreadDegrees);
    particles_.push_back({origin, direction * startSpeed, 0.0f});
  }
}

void ParticleSystem::Stop() {
  const bool wasPlaying = playing_;
  particles_.clear();
  playing_ = false;
  // An idle system leaves its object on.
  if (wasPlaying && deactivateOnEnd) GetObject().SetActive(false);
}

void ParticleSystem::Update() {
  if (!playing_) return;
  const float dt = Time::DeltaTime();
  elapsed_ += dt;
  const Vec3 fall{0.0f, -gravity * dt, 0.0f};
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position: from rest, gravity 10 and dt 0.1 give speed 1 and a fall
    // of 0.1.
    p.velocity += fall;
    p.position += p.velocity * dt;
  }
  const float life = lifetime;
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [life](const Particle& p) { return p.age >= life; }),
                   particles_.end());
  // A burst of zero particles also ends here, on its first update.
  if (particles_.empty()) Stop();
}

void ParticleSystem::OnDisable() {
  particles_.clear();
  playing_ = false;
}

Vec4 ParticleSystem::ColourOf(const Particle& particle) const {
  const float t = lifetime > 0.0f ? std::clamp(particle.age / lifetime, 0.0f, 1.0f) : 1.0f;
  return startColour + (endColour - startColour) * t;
}

}  // namespace engine
