// The game's sound effects as seen by the code that wants them heard: a
// request names the sound, and the running scene's sound manager (if any)
// plays it, unless sound is off. Code that only asks for sounds includes
// this header, not the sound manager.
#pragma once

#include <cstdint>

namespace tilepath {

enum class SoundType : std::int32_t {
  Slide = 0,
  Connection = 1,
  Explosion = 2,
  ButtonClick = 3,
  Ding = 4,
  Success = 5,
  Bump = 6,   // a swipe that moved nothing: the tiles nudge against what stops them
  Star = 7,   // a star of a solved level popping in
  Unlock = 8  // a world opening: its lock giving way, then a note for each level appearing
};

// Plays `type` from its start through the sound manager created last; does
// nothing when there is none or sound is off.
void RequestSound(SoundType type);

// While held, requests are dropped (moves replayed behind a cover make no
// sound); released, sounds play again.
void HoldSounds(bool held);

}  // namespace tilepath
