// The level's visual effects: a pool of road connection effects played where
// two roads newly join, and the demolition of the level's road barriers when
// the level is completed.
#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/particles.hpp"
#include "engine/task.hpp"

namespace tilepath {

class EffectsManager : public engine::ComponentOf<EffectsManager> {
 public:
  // --- authored (private in the design; public in C++ for the builder) ---
  // How many connection effects are made before the first frame.
  int startingRoadConnectionEffectsCount = 0;
  // Templates (Scene::CreateTemplate) carrying a particle system.
  engine::Ref<engine::Object> roadConnectionEffectTemplate;
  engine::Ref<engine::Object> barrierDestroyPSTemplate;
  // The level's road barriers, in demolition order.
  std::vector<engine::Ref<engine::Object>> roadBarrier;

  // The manager of the running level, or nullptr once its scene is gone.
  static EffectsManager* Instance();

  int RoadBarrierCount() const { return static_cast<int>(roadBarrier.size()); }

  // Plays one road connection effect, with its sound, at `position` and
  // `rotation` relative to the manager's object (placed at the scene origin).
  void InstantiateRoadConenctionEffect(const engine::Vec3& position, const engine::Quat& rotation);
  // The same burst without its sound: a join of a finished road flashing.
  void FlashAt(const engine::Vec3& position);
  // Starts the demolition: after 0.3 s the barriers go one by one, 0.1 s
  // apart, each with the explosion sound and the dust burst.
  void DestroyBarriers();

  // The pool, in creation order (read-only, for tools and tests).
  const std::vector<engine::Ref<engine::ParticleSystem>>& RoadConnectionEffects() const {
    return roadConnectionEffects;
  }
  engine::ParticleSystem* BarrierDestroyPS() const { return barrierDestroyPS.Get(); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::ParticleSystem* MakeEffect(const engine::Object& source);
  void PlayEffect(const engine::Vec3& position, const engine::Quat& rotation);
  engine::Task DestroyBarriersCO();

  std::vector<engine::Ref<engine::ParticleSystem>> roadConnectionEffects;
  engine::Ref<engine::ParticleSystem> barrierDestroyPS;
};

}  // namespace tilepath
