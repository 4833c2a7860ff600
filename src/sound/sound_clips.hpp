// The game's sounds, synthesised in code: a tile scraping softly over its
// world's board for slides (a few variants a world, so repeats do not
// grate), a wooden tock for road connections, a dull thump and rumble for
// barriers blowing up, a click for buttons, a two-note ding for points
// arriving, a small cadence for a solved level, a soft thud for tiles that
// cannot move, a rising blip for each star of a solve and, for a world
// opening, a latch giving way and a climbing run of notes. Noise is always
// filtered well under the hiss band (above 8 kHz). Also the authored sound
// set of a scene: one audio source per sound and the SoundManager that plays
// them.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio.hpp"
#include "engine/object.hpp"
#include "sound/sound_manager.hpp"

namespace tilepath {

// Sample rate of the synthesised clips.
inline constexpr int kSoundClipRate = 22050;
// Slides sound of the board of each of this many worlds (others reuse them
// in turn), in this many variants each.
inline constexpr int kSlideWorlds = 6;
inline constexpr int kSlideVariants = 4;

// The unlock sound: the latch gives way at its start; then one soft note for
// each of a world's levels, the first kUnlockNotesFrom seconds in and one
// every kUnlockNoteStep after it, so that whoever shows the levels can show
// each with its note.
inline constexpr int kUnlockNotes = 12;
inline constexpr float kUnlockNotesFrom = 1.0f;
inline constexpr float kUnlockNoteStep = 0.075f;

// Synthesises the clip of `type` (an empty clip for a value outside the
// enumeration). The same type always gives the same samples.
engine::AudioClip MakeSoundClip(SoundType type);

// The clip of `type`, synthesised once per run, when it first plays, and
// shared by every scene.
std::shared_ptr<const engine::AudioClip> SoundClip(SoundType type);

// A slide on the board of world `world` (0 to kSlideWorlds - 1), variant
// `variant`. The same arguments always give the same samples.
engine::AudioClip MakeSlideClip(int world, int variant);
// The slide variants of world `world`, each made once per run when it first
// plays.
std::vector<std::shared_ptr<const engine::AudioClip>> SlideClips(int world);

// Gives `object` a SoundManager wired to child objects, one audio source
// each, playing the clips above at their authored volumes, its slides those
// of world `world`'s board, and a MusicPlayer playing that world's music
// loop. Call while building a scene.
SoundManager& AddSoundManager(engine::Object& object, int world = 0);

}  // namespace tilepath
