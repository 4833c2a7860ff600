// The game's sound effects and the sound switch. One per scene that plays
// sounds; the one created last is reached through SoundManagerInstance().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio.hpp"
#include "engine/object.hpp"
#include "sound/sound_request.hpp"

namespace tilepath {

class SoundManager : public engine::ComponentOf<SoundManager> {
 public:
  engine::Ref<engine::AudioSource> slideSound;
  engine::Ref<engine::AudioSource> connectionSound;
  engine::Ref<engine::AudioSource> explosionSound;
  engine::Ref<engine::AudioSource> buttonSound;
  engine::Ref<engine::AudioSource> dingSound;
  engine::Ref<engine::AudioSource> successSound;
  engine::Ref<engine::AudioSource> bumpSound;
  engine::Ref<engine::AudioSource> starSound;
  engine::Ref<engine::AudioSource> unlockSound;
  // Clips the slide source takes in turn, in an order that never plays the
  // same one twice running (empty: it keeps its clip).
  std::vector<std::shared_ptr<const engine::AudioClip>> slideVariants;

  // The sound manager created last, or nullptr once its scene is gone.
  static SoundManager* SoundManagerInstance();

  // Plays the sound of `type` from its start, unless sound is off.
  void RequestSound(SoundType type);
  // Toggles sound on or off and remembers the choice ("Volume").
  void SwitchVolume();

  // The source that plays `type`, or nullptr (none set, or not a sound type).
  engine::AudioSource* SourceFor(SoundType type) const;

  // The preference that keeps the sound switch: 0 (off) or 1 (on).
  static constexpr const char* kVolumeKey = "Volume";

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Awake() override;

 private:
  std::uint32_t variantState_ = 0x2545F491u;
  std::size_t lastVariant_ = 0;
};

}  // namespace tilepath
