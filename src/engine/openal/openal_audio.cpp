/*
 * Plays the clips of audio sources through OpenAL, with one voice per component and one buffer per
 * clip id, shared by the voices that play it. Play first clears out what has expired, then finds
 * or uploads the buffer, then finds or creates the voice and starts it from the beginning. Voices
 * are keyed by component address, so their owner reference is checked before an entry is trusted
 * to belong to the caller. Open must succeed before anything sounds; until then playback calls do
 * nothing, while the listener volume is remembered.
 */
#include "engine/openal/openal_audio.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/log.hpp"
#include "engine/openal/quiet_sound_libraries.hpp"

namespace engine {

namespace {
ALCdevice* Device(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Context(void* p) { return static_cast<ALCcontext*>(p); }
}  // namespace

OpenAlAudio::~OpenAlAudio() { Close(); }

bool OpenAlAudio::Open() {
  if (IsOpen()) return true;
  // A failed attempt is remembered, so later calls neither try the device again nor repeat the log
  // line.
  if (failed_) return false;
  QuietSoundLibraries();
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  // A missing device leaves the context null too, so this one branch cleans up after a failure at
  // any of the three steps.
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    failed_ = true;
    Log("No audio device; the game runs silently");
    return false;
  }
  device_ = device;
  context_ = context;
  // Applies a volume that was set while the device was closed.
  alListenerf(AL_GAIN, listenerVolume_);
  return true;
}

// The order matters: sources let go of their buffers before these are deleted, both while the
// context is still current, and the context goes before its device.
void OpenAlAudio::Close() {
  if (!IsOpen()) return;
  for (auto& [key, voice] : voices_) FreeVoice(voice);
  voices_.clear();
  for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer.name);
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Context(context_));
  alcCloseDevice(Device(device_));
  context_ = nullptr;
  device_ = nullptr;
}

// A name of 0 means no source is held, so a second call does nothing. The buffer is detached but
// not deleted, since other voices may use it.
void OpenAlAudio::FreeVoice(Voice& voice) {
  if (voice.name == 0) return;
  alSourceStop(voice.name);
  alSourcei(voice.name, AL_BUFFER, 0);
  alDeleteSources(1, &voice.name);
  voice.name = 0;
}

// Voices of destroyed components go first, so the buffer pass only has to detach voices that still
// have an owner.
void OpenAlAudio::ForgetExpired() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->second.owner.Get() == nullptr) {
      FreeVoice(it->second);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (!it->second.clip.expired()) {
      ++it;
      continue;
    }
    // A buffer is freed only once no source holds it.
    for (auto& [key, voice] : voices_) {
      if (voice.clipId != it->first) continue;
      alSourceStop(voice.name);
      alSourcei(voice.name, AL_BUFFER, 0);
      // The voice itself survives, but no longer claims the clip whose buffer is about to go.
      voice.clipId = 0;
    }
    alDeleteBuffers(1, &it->second.name);
    it = buffers_.erase(it);
  }
}

// Returns 0 when OpenAL refuses the buffer or its data. A failure is not recorded, so the next
// Play of the clip tries again.
unsigned OpenAlAudio::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = buffers_.find(clip->Id()); it != buffers_.end()) return it->second.name;
  alGetError();  // clear an error left from before
  ALuint name = 0;
  alGenBuffers(1, &name);
  if (alGetError() != AL_NO_ERROR) return 0;
  const auto& samples = clip->Samples();
  // The size is in bytes: 1000 samples of 16 bits give 2000.
  alBufferData(name, AL_FORMAT_MONO16, samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(samples[0])), clip->SampleRate());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &name);
    return 0;
  }
  // The entry does not keep the clip alive; ForgetExpired frees the buffer once the clip is gone.
  buffers_[clip->Id()] = {clip, name};
  return name;
}

const OpenAlAudio::Voice* OpenAlAudio::Find(const AudioSource& source) const {
  auto it = voices_.find(&source);
  // A new component at the address of a removed one is not that one.
  if (it == voices_.end() || it->second.owner.Get() != &source) return nullptr;
  return &it->second;
}

void OpenAlAudio::Play(const AudioSource& source) {
  if (!IsOpen() || !source.clip || source.clip->Samples().empty()) return;
  ForgetExpired();
  const ALuint buffer = BufferFor(source.clip);
  if (buffer == 0) return;

  // A missing entry is created here without an owner, so it takes the same path as one left by a
  // removed component.
  Voice& voice = voices_[&source];
  if (voice.owner.Get() != &source) {  // new, or left by a removed component
    FreeVoice(voice);
    voice = Voice{};
    voice.owner = &source;
  }
  if (voice.name == 0) {
    alGetError();
    alGenSources(1, &voice.name);
    if (alGetError() != AL_NO_ERROR) {
      voice.name = 0;
      // Removes the entry just made, so that Find never returns a voice without a source. `voice`
      // refers to nothing after this.
      voices_.erase(&source);
      return;
    }
    // Sounds are not placed in the scene: they play at the listener.
    alSourcei(voice.name, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice.name, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }
  // OpenAL refuses to change the buffer of a playing source, so it is stopped first.
  alSourceStop(voice.name);
  if (voice.clipId != source.clip->Id()) {
    alSourcei(voice.name, AL_BUFFER, static_cast<ALint>(buffer));
    voice.clipId = source.clip->Id();
  }
  // OpenAL rejects a negative gain, so such a volume plays as silence.
  alSourcef(voice.name, AL_GAIN, source.volume > 0.0f ? source.volume : 0.0f);
  alSourcei(voice.name, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  alSourceRewind(voice.name);
  alSourcePlay(voice.name);
}

void OpenAlAudio::UpdateVolume(const AudioSource& source) {
  if (!IsOpen()) return;
  if (const Voice* voice = Find(source)) alSourcef(voice->name, AL_GAIN, std::max(source.volume, 0.0f));
}

// The source and its buffer are kept, so the next Play can reuse them.
void OpenAlAudio::Stop(const AudioSource& source) {
  if (!IsOpen()) return;
  if (const Voice* voice = Find(source)) alSourceStop(voice->name);
}

// A source without a voice, or one whose sound has run out, gives false.
bool OpenAlAudio::IsPlaying(const AudioSource& source) const {
  if (!IsOpen()) return false;
  const Voice* voice = Find(source);
  if (!voice) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(voice->name, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlAudio::SetListenerVolume(float volume) {
  listenerVolume_ = volume;
  if (IsOpen()) alListenerf(AL_GAIN, volume);
}

// Drops the entry at this address whoever its owner was; with the device closed there is no OpenAL
// source to free.
void OpenAlAudio::Release(const AudioSource& source) {
  auto it = voices_.find(&source);
  if (it == voices_.end()) return;
  if (IsOpen()) FreeVoice(it->second);
  voices_.erase(it);
}

}  // namespace engine
