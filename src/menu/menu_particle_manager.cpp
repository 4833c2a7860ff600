#include "menu/menu_particle_manager.hpp"

#include "engine/render.hpp"

namespace tilepath {

void MenuParticleManager::Awake() {
  instance_ = this;
  pointGainedSpawnPoints.reset();
}

void MenuParticleManager::RequestPointGainedParticles(engine::Vec2 pos) {
  if (!pointGainedSpawnPoints) pointGainedSpawnPoints.emplace();
  pointGainedSpawnPoints->push_back(pos);
  // The first request starts the launching; so does one that comes after the
  // launching found the queue empty and ended.
  if (!launching_.Running()) launching_ = StartTask(LaunchParticles());
}

engine::Task MenuParticleManager::LaunchParticles() {
  // Everything requested in the same frame as the first request is queued
  // before the first burst.
  co_await engine::NextFrame();
  while (pointGainedSpawnPoints && !pointGainedSpawnPoints->empty()) {
    const engine::Vec2 p = pointGainedSpawnPoints->front();
    pointGainedSpawnPoints->pop_front();
    if (engine::ParticleSystem* particles = pointGainedParticles.Get()) {
      if (const engine::Camera* camera = engine::Camera::Main()) {
        const engine::Vec3 at =
            camera->ScreenToWorldPoint(engine::Vec3(p, 0.0f)) + engine::Vec3(0.0f, 0.0f, 1.0f);
        particles->GetObject().SetPosition(at);
      }
      particles->Play();
    }
    co_await engine::WaitSeconds(0.1);
  }
}

}  // namespace tilepath
