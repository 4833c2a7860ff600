// The game's placeholder sounds, synthesised in code: a soft whoosh for
// slides, a wooden tock for road connections, a rumbling burst for barriers
// blowing up, a click for buttons, a two-note ding for points arriving and a
// small rising chord for a solved level, a soft thud for tiles that cannot
// move and a rising blip for each star of a solve. Also the authored sound
// set of a scene: one audio source per sound and the SoundManager that plays
// them.
#pragma once

#include <memory>

#include "engine/audio.hpp"
#include "engine/object.hpp"
#include "sound/sound_manager.hpp"

namespace tilepath {

// Sample rate of the synthesised clips.
inline constexpr int kSoundClipRate = 22050;

// Synthesises the clip of `type` (an empty clip for a value outside the
// enumeration). The same type always gives the same samples.
engine::AudioClip MakeSoundClip(SoundType type);

// The clip of `type`, synthesised once per run, when it first plays, and
// shared by every scene.
std::shared_ptr<const engine::AudioClip> SoundClip(SoundType type);

// Gives `object` a SoundManager wired to child objects, one audio source
// each, playing the clips above at their authored volumes. Call while
// building a scene.
SoundManager& AddSoundManager(engine::Object& object);

}  // namespace tilepath
