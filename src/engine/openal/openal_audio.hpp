// Sound through OpenAL (OpenAL Soft on the desktop, the browser's audio
// through emscripten's OpenAL on the web). One OpenAL source per AudioSource,
// made when it first plays; one buffer per clip. With no audio device the
// game runs silently.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/audio.hpp"

namespace engine {

class OpenAlAudio : public AudioBackend {
 public:
  OpenAlAudio() = default;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;
  ~OpenAlAudio() override;

  // Opens the default device. The web platform calls this after the first
  // user gesture (browsers start audio only then); until it is open nothing
  // plays. When no device opens this logs one line, once, and stays closed.
  bool Open();
  bool IsOpen() const { return context_ != nullptr; }
  // Closes the device (and forgets every source and buffer).
  void Close();

  void Play(const AudioSource& source) override;
  void UpdateVolume(const AudioSource& source) override;
  void Stop(const AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
  void SetListenerVolume(float volume) override;
  void Release(const AudioSource& source) override;

  // OpenAL sources and buffers held now (for tests and reports).
  std::size_t SourceCount() const { return voices_.size(); }
  std::size_t BufferCount() const { return buffers_.size(); }

 private:
  struct Voice {
    Ref<const AudioSource> owner;
    unsigned name = 0;         // the OpenAL source
    std::uint64_t clipId = 0;  // the clip whose buffer is attached (0: none)
  };
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    unsigned name = 0;
  };

  const Voice* Find(const AudioSource& source) const;
  unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
  // Frees the sources of removed components and the buffers of clips that
  // are gone.
  void ForgetExpired();
  void FreeVoice(Voice& voice);

  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  bool failed_ = false;      // the device did not open (logged once)
  float listenerVolume_ = 1.0f;
  std::unordered_map<const AudioSource*, Voice> voices_;
  std::unordered_map<std::uint64_t, Buffer> buffers_;
};

}  // namespace engine
