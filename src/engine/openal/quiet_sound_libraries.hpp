// Without a sound device the sound libraries under OpenAL say so at length
// (ALSA a line for every step of its configuration it could not take, OpenAL
// one more); the game says it once itself ("No audio device; the game runs
// silently"). This keeps them quiet. Errors of the game's own go to the log as
// ever, and a player's own ALSOFT_LOGLEVEL is kept.
#pragma once

namespace engine {

// Quietens OpenAL Soft, which reads its log level from the environment
// (ALSOFT_LOGLEVEL; the Debian package's OpenAL Soft has no log callback).
// The environment is not safe to change beside a thread that may read it:
// call on the main thread before any other thread starts, before SDL starts
// and before the program starts threads of its own. Calling it again does
// nothing more.
void QuietSoundEnvironment();

// Quietens ALSA. Call before OpenAL opens a device; calling it again does
// nothing more.
void QuietSoundLibraries();

}  // namespace engine
