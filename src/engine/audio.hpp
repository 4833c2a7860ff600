// Sound: clips, audio sources that play a clip from its start, and the one
// global listener volume. The platform supplies the backend (OpenAL on the
// desktop and the web; on the headless platform a recorder that tests read).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"

namespace engine {

class AudioBackend;

// Mono 16-bit samples.
class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples);
  // A clip whose samples are made by `make` when they are first needed: a
  // synthesised sound costs nothing until it is played.
  AudioClip(std::string name, int sampleRate, std::function<std::vector<std::int16_t>()> make);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  const std::vector<std::int16_t>& Samples() const;
  double Seconds() const {
    return sampleRate_ > 0 ? static_cast<double>(Samples().size()) / sampleRate_ : 0.0;
  }
  std::uint64_t Id() const { return id_; }

  // Reads a PCM WAV file (8 or 16 bits, mono or stereo; stereo is mixed down
  // to mono); nullptr and `error` on failure. The clip is named after the
  // file, without folder and extension.
  static std::shared_ptr<const AudioClip> LoadWav(const std::string& path, std::string& error);
  // The same from the bytes of a WAV file.
  static std::shared_ptr<const AudioClip> DecodeWav(std::string name, std::string_view bytes,
                                                    std::string& error);

 private:
  std::string name_;
  int sampleRate_;
  mutable std::vector<std::int16_t> samples_;
  mutable std::function<std::vector<std::int16_t>()> make_;  // until the samples are made
  std::uint64_t id_;
};

class AudioSource : public ComponentOf<AudioSource> {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;
  // Plays its clip over and over until stopped (music).
  bool loop = false;

  // Changes `volume`, for the sound playing now as well.
  void SetVolume(float v);
  // Starts the clip from its beginning (restarting it when it still plays).
  // A source without a clip, or one that is switched off (disabled, or on an
  // inactive object), plays nothing.
  void Play();
  void Stop();
  bool IsPlaying() const;

 protected:
  // Hiding a source stops it; removing it frees what the backend holds for it.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioBackend* Backend() const;
};

// The one listener: its volume scales everything that plays (0 is silent).
namespace AudioListener {
float Volume();
void SetVolume(float volume);
}  // namespace AudioListener

// What a platform provides for sound. Sources are told apart by identity;
// a backend may keep per-source state until Release (or until it finds the
// source gone).
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Plays `source.clip` from its start at `source.volume`.
  virtual void Play(const AudioSource& source) = 0;
  virtual void Stop(const AudioSource& source) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  virtual void SetListenerVolume(float volume) = 0;
  // `source.volume` changed while it may be playing.
  virtual void UpdateVolume(const AudioSource& /*source*/) {}
  // The source is being removed: stop it and forget it.
  virtual void Release(const AudioSource& /*source*/) {}
};

}  // namespace engine
