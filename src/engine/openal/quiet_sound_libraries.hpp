// Without a sound device the sound libraries under OpenAL say so at length
// (ALSA a line for every step of its configuration it could not take, OpenAL
// one more); the game says it once itself ("No audio device; the game runs
// silently"). This keeps them quiet. Errors of the game's own go to the log as
// ever, and a player's own ALSOFT_LOGLEVEL is kept.
#pragma once

namespace engine {

// Call before OpenAL opens a device; calling it again does nothing more.
void QuietSoundLibraries();

}  // namespace engine
