/*
 * Plays pooled particle bursts where roads join and runs the timed demolition of the barriers.
 * Start fills the pool from a template, and PlayEffect reuses an idle entry or grows the pool by
 * one. The demolition is a coroutine that moves a single shared burst from barrier to barrier.
 * Awake registers the instance that Instance() returns.
 */
#include "board/effects_manager.hpp"

#include "engine/engine.hpp"
#include "sound/sound_request.hpp"

namespace tilepath {

namespace {
// Reads as none once the running level's scene is gone.
engine::Ref<EffectsManager> gInstance;

constexpr double kDemolitionDelay = 0.3;
constexpr double kBarrierInterval = 0.1;

}  // namespace

EffectsManager* EffectsManager::Instance() { return gInstance.Get(); }

void EffectsManager::Awake() { gInstance = this; }

engine::ParticleSystem* EffectsManager::MakeEffect(const engine::Object& source) {
  engine::Object& copy = engine::Object::Instantiate(source, GetObject());
  return copy.GetComponentInChildren<engine::ParticleSystem>();
}

void EffectsManager::Start() {
  if (const engine::Object* burst = barrierDestroyPSTemplate.Get()) barrierDestroyPS = MakeEffect(*burst);
  roadConnectionEffects.clear();
  if (const engine::Object* effect = roadConnectionEffectTemplate.Get()) {
    for (int i = 0; i < startingRoadConnectionEffectsCount; ++i)
      roadConnectionEffects.emplace_back(MakeEffect(*effect));
  }
}

void EffectsManager::InstantiateRoadConenctionEffect(const engine::Vec3& position,
                                                     const engine::Quat& rotation) {
  RequestSound(SoundType::Connection);
  PlayEffect(position, rotation);
}

void EffectsManager::FlashAt(const engine::Vec3& position) { PlayEffect(position, engine::kIdentity); }

void EffectsManager::PlayEffect(const engine::Vec3& position, const engine::Quat& rotation) {
  engine::ParticleSystem* chosen = nullptr;
  for (const engine::Ref<engine::ParticleSystem>& effect : roadConnectionEffects) {
    engine::ParticleSystem* candidate = effect.Get();
    // An inactive object marks an effect as free; references that read as null are skipped but
    // stay in the pool.
    if (candidate && !candidate->GetObject().ActiveSelf()) {
      chosen = candidate;
      break;
    }
  }
  if (!chosen) {
    const engine::Object* source = roadConnectionEffectTemplate.Get();
    if (!source) return;  // nothing to play it with
    chosen = MakeEffect(*source);
    if (!chosen) return;
    // The new effect joins the pool, so with a starting count of 2 a third overlapping burst
    // leaves 3 entries for later calls.
    roadConnectionEffects.emplace_back(chosen);
  }
  engine::Object& placed = chosen->GetObject();
  placed.SetLocalPosition(position);
  placed.SetLocalRotation(rotation);
  chosen->Play();
}

void EffectsManager::DestroyBarriers() { StartTask(DestroyBarriersCO()); }

engine::Task EffectsManager::DestroyBarriersCO() {
  co_await engine::WaitSeconds(kDemolitionDelay);
  // Indexing rereads the public list after each suspension, where an iterator could be left
  // dangling if the list changed meanwhile.
  for (std::size_t i = 0; i < roadBarrier.size(); ++i) {
    RequestSound(SoundType::Explosion);
    engine::Object* barrier = roadBarrier[i].Get();
    if (barrier) {
      if (engine::ParticleSystem* burst = barrierDestroyPS.Get()) {
        burst->GetObject().SetLocalPosition(barrier->LocalPosition());
        burst->Play();  // restarts a burst still running at the new place
      }
      barrier->SetActive(false);
    }
    // The wait also follows an entry whose barrier is gone, so the rhythm holds: the third entry's
    // turn comes about 0.3 + 2 * 0.1 = 0.5 s after the start.
    co_await engine::WaitSeconds(kBarrierInterval);
  }
}

}  // namespace tilepath
