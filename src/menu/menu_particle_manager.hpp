// The menu's point-gained bursts: given screen positions, plays the burst at
// each of them in turn, one every 0.1 s, oldest request first.
#pragma once

#include <deque>
#include <optional>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/particles.hpp"
#include "engine/task.hpp"

namespace tilepath {

class MenuParticleManager : public engine::ComponentOf<MenuParticleManager> {
 public:
  engine::Ref<engine::ParticleSystem> pointGainedParticles;

  // The manager of the running menu, or nullptr once its scene is gone.
  static MenuParticleManager* instance() { return instance_.Get(); }

  // Queues a burst at `pos` (screen pixels, y up). Requests made after the
  // queue ran empty start the launching again.
  void RequestPointGainedParticles(engine::Vec2 pos);

  // Requests not yet launched.
  std::size_t Pending() const { return pointGainedSpawnPoints ? pointGainedSpawnPoints->size() : 0; }

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(pointGainedParticles); }

 protected:
  void Awake() override;

 private:
  engine::Task LaunchParticles();

  std::optional<std::deque<engine::Vec2>> pointGainedSpawnPoints;
  engine::TaskHandle launching_;
  static inline engine::Ref<MenuParticleManager> instance_;
};

}  // namespace tilepath
