/*
 * Takes sound requests from the game and plays them on the audio sources of the sound manager that
 * woke last. The free RequestSound drops a request while sounds are held or no manager lives;
 * otherwise the manager checks the volume, picks the source, ducks the music and starts the clip.
 * The on/off choice is kept in the preferences and read back in Awake.
 */
#include "sound/sound_manager.hpp"

#include "engine/engine.hpp"
#include "sound/music.hpp"

namespace tilepath {

namespace {
// Reads as none once the scene of the last sound manager is gone.
engine::Ref<SoundManager> gInstance;
// A plain flag, not a count: one HoldSounds(false) ends however many holds came before it.
bool gHeld = false;
}  // namespace

void HoldSounds(bool held) { gHeld = held; }

SoundManager* SoundManager::SoundManagerInstance() { return gInstance.Get(); }

void RequestSound(SoundType type) {
  if (gHeld) return;
  if (SoundManager* sounds = SoundManager::SoundManagerInstance()) sounds->RequestSound(type);
}

void SoundManager::Awake() {
  gInstance = this;
  engine::AudioListener::SetVolume(engine::Engine::Current().GetPrefs().GetFloat(kVolumeKey, 1.0f));
}

engine::AudioSource* SoundManager::SourceFor(SoundType type) const {
  switch (type) {
    case SoundType::Slide:
      return slideSound.Get();
    case SoundType::Connection:
      return connectionSound.Get();
    case SoundType::Explosion:
      return explosionSound.Get();
    case SoundType::ButtonClick:
      return buttonSound.Get();
    case SoundType::Ding:
      return dingSound.Get();
    case SoundType::Success:
      return successSound.Get();
    case SoundType::Bump:
      return bumpSound.Get();
    case SoundType::Star:
      return starSound.Get();
    case SoundType::Unlock:
      return unlockSound.Get();
  }
  return nullptr;  // a value outside the enumeration
}

void SoundManager::RequestSound(SoundType type) {
  // The exact comparison works because SwitchVolume stores 0.0f itself for off; leaving here also
  // spares the music a duck for a sound nobody hears.
  if (engine::AudioListener::Volume() == 0.0f) return;
  engine::AudioSource* source = SourceFor(type);
  if (!source) return;
  if (MusicPlayer* music = MusicPlayer::Instance()) music->Duck();
  if (type == SoundType::Slide && slideVariants.size() > 1) {
    // Another variant than the last, picked by a fixed pseudo-random walk.
    variantState_ ^= variantState_ << 13;
    variantState_ ^= variantState_ >> 17;
    variantState_ ^= variantState_ << 5;
    // The step runs from 1 to size - 1, so the index can never land on the last variant again:
    // with 4 variants, last 3 and step 2 give (3 + 2) % 4 = 1. A single variant would make this a
    // modulo by zero, hence the size test above.
    const std::size_t step = 1 + variantState_ % (slideVariants.size() - 1);
    lastVariant_ = (lastVariant_ + step) % slideVariants.size();
    source->clip = slideVariants[lastVariant_];
  }
  source->Play();
}

void SoundManager::SwitchVolume() {
  const float volume = engine::AudioListener::Volume() > 0.0f ? 0.0f : 1.0f;
  engine::Engine::Current().GetPrefs().SetFloat(kVolumeKey, volume);
  engine::AudioListener::SetVolume(volume);
}

void SoundManager::RemapReferences(const engine::CloneMap& map) {
  for (engine::Ref<engine::AudioSource>* source :
       {&slideSound, &connectionSound, &explosionSound, &buttonSound, &dingSound, &successSound, &bumpSound,
        &starSound, &unlockSound}) {
    map.Remap(*source);
  }
}

}  // namespace tilepath
