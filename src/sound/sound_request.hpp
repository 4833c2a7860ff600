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
  Success = 5
};

// Plays `type` from its start through the sound manager created last; does
// nothing when there is none or sound is off.
void RequestSound(SoundType type);

}  // namespace tilepath
