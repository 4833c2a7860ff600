/*
 * Decodes WAV bytes into mono 16-bit clips and passes the playback calls of sources on to the
 * platform's backend. Loading runs from the file through the chunk walk and the format checks to
 * one mixing loop, and a failure on the way gives nullptr and a message. A source keeps no playing
 * state of its own: it looks up the backend through its scene's engine and hands over itself, so
 * without a backend its calls do nothing. The listener volume lives in the current engine.
 */
#include "engine/audio.hpp"

#include <atomic>
#include <utility>

#include "engine/engine.hpp"
#include "engine/files.hpp"

namespace engine {

namespace {

// Both constructors draw from this counter, the first clip getting 1. Being atomic, it gives
// distinct ids to clips made on several threads.
std::atomic<std::uint64_t> gNextClipId{1};

// Lowest byte first: 44 AC 00 00 (hex) reads as 44100. The caller must have checked that four
// bytes follow `at`. Without the unsigned char casts, a byte above 127 could be sign-extended and
// set all the higher bits.
std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t ReadU16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// "sounds/jump.wav" gives "jump" and "a.b.wav" gives "a.b"; a name whose only dot comes first,
// such as ".wav", stays whole.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kMaxSampleRate = 384000;

}  // namespace

// --- AudioClip ---

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)), id_(gNextClipId++) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::function<std::vector<std::int16_t>()> make)
    : name_(std::move(name)), sampleRate_(sampleRate), make_(std::move(make)), id_(gNextClipId++) {}

// Though const, the first call on a clip with a maker writes to it, so that call must not overlap
// another on a different thread. Clearing `make_` makes later calls return the stored samples and
// releases what the maker captured.
const std::vector<std::int16_t>& AudioClip::Samples() const {
  if (make_) {
    samples_ = make_();
    make_ = nullptr;
  }
  return samples_;
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::string& path, std::string& error) {
  const FileResult<std::string> bytes = ReadFile(path);
  if (!bytes) {
    error = path + ": " + bytes.error().message;
    return nullptr;
  }
  auto clip = DecodeWav(BaseName(path), *bytes, error);
  if (!clip) error = path + ": " + error;
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::DecodeWav(std::string name, std::string_view bytes,
                                                      std::string& error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    error = "not a WAV file";
    return nullptr;
  }
  std::string_view format;
  std::string_view data;
  bool haveData = false;
  // Fewer than 8 bytes left cannot hold a chunk header and are ignored. The padding may carry `at`
  // one past the end, which ends the loop too.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t size = ReadU32(bytes, at + 4);
    at += 8;
    // Compared by subtraction because `at` is at most the size here, while `at + size` could wrap
    // where size_t has 32 bits.
    if (size > bytes.size() - at) {
      error = "the \"" + std::string(id) + "\" chunk is cut short";
      return nullptr;
    }
    // A later format chunk replaces an earlier one, whereas the first data chunk is kept.
    if (id == "fmt ") format = bytes.substr(at, size);
    if (id == "data" && !haveData) {
      data = bytes.substr(at, size);
      haveData = true;
    }
    at += size + (size & 1u);  // chunks are padded to an even size
  }
  // The reads below reach byte 15, so this covers a short chunk as well as a missing one.
  if (format.size() < 16) {
    error = "no format chunk";
    return nullptr;
  }
  // An empty data chunk passes and gives a clip without samples; only a missing one fails.
  if (!haveData) {
    error = "no data chunk";
    return nullptr;
  }
  std::uint16_t tag = ReadU16(format, 0);
  if (tag == kFormatExtensible && format.size() >= 26) tag = ReadU16(format, 24);  // the sub-format
  const std::uint16_t channels = ReadU16(format, 2);
  const std::uint32_t rate = ReadU32(format, 4);
  const std::uint16_t bits = ReadU16(format, 14);
  if (tag != kFormatPcm) {
    error = "only PCM samples are supported (format " + std::to_string(tag) + ")";
    return nullptr;
  }
  if (channels != 1 && channels != 2) {
    error = "only mono and stereo are supported (" + std::to_string(channels) + " channels)";
    return nullptr;
  }
  if (bits != 8 && bits != 16) {
    error = "only 8- and 16-bit samples are supported (" + std::to_string(bits) + " bits)";
    return nullptr;
  }
  if (rate == 0 || rate > kMaxSampleRate) {
    error = "bad sample rate " + std::to_string(rate);
    return nullptr;
  }

  // 16-bit stereo has 2 * 2 = 4 bytes to a frame, so 1002 bytes of data give 250 frames. The
  // checks above keep the divisor from being zero.
  const std::size_t bytesPerSample = bits / 8u;
  const std::size_t frameBytes = bytesPerSample * channels;
  const std::size_t frames = data.size() / frameBytes;  // a partial last frame is dropped
  std::vector<std::int16_t> samples(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    int sum = 0;
    for (std::size_t c = 0; c < channels; ++c) {
      const std::size_t at = f * frameBytes + c * bytesPerSample;
      // 8-bit samples are unsigned around 128: 0 becomes -32768 and 255 becomes 32512. 16-bit ones
      // are already signed.
      sum += bits == 8 ? (static_cast<unsigned char>(data[at]) - 128) * 256
                       : static_cast<std::int16_t>(ReadU16(data, at));
    }
    // The mean of the channels, 1000 and -500 giving 250, always fits 16 bits again.
    samples[f] = static_cast<std::int16_t>(sum / static_cast<int>(channels));
  }
  return std::make_shared<const AudioClip>(std::move(name), static_cast<int>(rate), std::move(samples));
}

// --- AudioSource ---

AudioBackend* AudioSource::Backend() const { return GetScene().GetEngine().Audio(); }

void AudioSource::Play() {
  if (!clip || !IsActiveAndEnabled()) return;
  if (AudioBackend* backend = Backend()) backend->Play(*this);
}

// The field is set first, since the backend is handed the source and not the number.
void AudioSource::SetVolume(float v) {
  volume = v;
  if (AudioBackend* backend = Backend()) backend->UpdateVolume(*this);
}

void AudioSource::Stop() {
  if (AudioBackend* backend = Backend()) backend->Stop(*this);
}

bool AudioSource::IsPlaying() const {
  const AudioBackend* backend = Backend();
  return backend && backend->IsPlaying(*this);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (AudioBackend* backend = Backend()) backend->Release(*this);
}

// --- AudioListener ---

namespace AudioListener {

float Volume() { return Engine::HasCurrent() ? Engine::Current().ListenerVolume() : 1.0f; }

void SetVolume(float volume) {
  if (Engine::HasCurrent()) Engine::Current().SetListenerVolume(volume);
}

}  // namespace AudioListener

}  // namespace engine
