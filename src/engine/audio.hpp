// Sound: clips, audio sources that play a clip from its start, and the one
// global listener volume. The platform supplies the backend (OpenAL on the
// desktop and the web; on the headless platform a recorder that tests read).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.hpp"

namespace engine {

// Mono 16-bit samples.
class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  double Seconds() const { return static_cast<double>(samples_.size()) / sampleRate_; }
  std::uint64_t Id() const { return id_; }

  // Reads a PCM WAV file; nullptr and `error` on failure.
  static std::shared_ptr<const AudioClip> LoadWav(const std::string& path, std::string& error);

 private:
  std::string name_;
  int sampleRate_;
  std::vector<std::int16_t> samples_;
  std::uint64_t id_;
};

class AudioSource : public ComponentOf<AudioSource> {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;

  // Starts the clip from its beginning (restarting it when it still plays).
  void Play();
  void Stop();
  bool IsPlaying() const;
};

// The one listener: its volume scales everything that plays (0 is silent).
namespace AudioListener {
float Volume();
void SetVolume(float volume);
}  // namespace AudioListener

// What a platform provides for sound.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(const AudioSource& source) = 0;
  virtual void Stop(const AudioSource& source) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  virtual void SetListenerVolume(float volume) = 0;
};

}  // namespace engine
