#include "engine/openal/quiet_sound_libraries.hpp"

#include <stdlib.h>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <cstring>
#endif

namespace engine {

namespace {

#if !defined(__EMSCRIPTEN__)
// ALSA's error handler: it is told where and what, and keeps it to itself.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

// ALSA is reached the way OpenAL reaches it, at run time: the game does not
// link it, and where it is missing there is nothing to quieten. The library
// stays loaded, so OpenAL's later load finds it with the handler set.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
  if (!alsa) return;
  void* symbol = dlsym(alsa, "snd_lib_error_set_handler");
  if (!symbol) return;
  SetAlsaErrorHandler set = nullptr;
  std::memcpy(&set, &symbol, sizeof set);
  set(&IgnoreAlsaError);
}
#endif

}  // namespace

void QuietSoundEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  // OpenAL Soft reads its log level when it first starts up.
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
}

void QuietSoundLibraries() {
#if !defined(__EMSCRIPTEN__)
  static bool done = false;
  if (done) return;
  done = true;
  QuietAlsa();
#endif
}

}  // namespace engine
