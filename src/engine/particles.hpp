// Particle bursts: a system that is placed (its object's transform) and
// played. A burst that ends can switch its own object off, which is how pools
// of effects learn that an effect is free again; playing a system whose object
// is off switches the object back on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace engine {

class ParticleSystem : public ComponentOf<ParticleSystem> {
 public:
  // Authored look of the burst.
  int burstCount = 16;
  float lifetime = 0.5f;    // seconds each particle lives
  float startSpeed = 2.0f;  // scene units per second
  float startSize = 0.08f;  // scene units
  Vec4 startColour{1.0f};
  Vec4 endColour{1.0f, 1.0f, 1.0f, 0.0f};
  float gravity = 0.0f;          // scene units per second squared, downwards
  float spreadDegrees = 180.0f;  // cone half-angle about the object's +y
  bool deactivateOnEnd = false;  // switch the object off when the burst ends

  // Starts the burst from its beginning at the object's current place,
  // restarting one that still runs. An inactive object is switched on first.
  void Play();
  // Ends the burst at once (and, with deactivateOnEnd, switches the object
  // off).
  void Stop();
  bool IsPlaying() const { return playing_; }
  int PlayCount() const { return playCount_; }

  struct Particle {
    Vec3 position;  // scene space
    Vec3 velocity;
    float age;
  };
  const std::vector<Particle>& Particles() const { return particles_; }
  // A particle's colour at its age: from startColour to endColour over its
  // life.
  Vec4 ColourOf(const Particle& particle) const;

 protected:
  void Update() override;
  // Hiding the system ends its burst without drawing it any further.
  void OnDisable() override;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  int playCount_ = 0;
  float elapsed_ = 0.0f;
  std::uint32_t seed_ = 1;  // every burst of a system differs, every run repeats
};

}  // namespace engine
