#include "sound/sound_clips.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace tilepath {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(kSoundClipRate);
constexpr float kPeak = 0.7f;           // every clip is normalised to this; sources set loudness
constexpr float kEdgeSeconds = 0.003f;  // fades at both ends, so that nothing clicks

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float Next() {  // [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// One-pole low-pass filter whose cut-off may change per sample.
class LowPass {
 public:
  float Next(float in, float cutoffHz) {
    const float a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / kRate);
    out_ += a * (in - out_);
    return out_;
  }

 private:
  float out_ = 0.0f;
};

// A decaying tone with a few partials (ratio, weight), from `start` seconds.
float Bell(float t, float start, float hz, float decaySeconds,
           std::initializer_list<std::array<float, 2>> partials) {
  const float u = t - start;
  if (u < 0.0f) return 0.0f;
  const float attack = std::min(1.0f, u / 0.004f);
  float sum = 0.0f;
  for (const auto& [ratio, weight] : partials) sum += weight * std::sin(2.0f * kPi * hz * ratio * u);
  return sum * attack * std::exp(-u / decaySeconds);
}

std::vector<float> Render(float seconds, const std::function<float(float)>& sample) {
  const auto count = static_cast<std::size_t>(seconds * kRate);
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = sample(static_cast<float>(i) / kRate);
  return out;
}

// Fades both ends, then scales the clip to the common peak.
std::vector<std::int16_t> Finish(std::vector<float> wave) {
  const float edge = kEdgeSeconds * kRate;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const std::size_t fromEnd = wave.size() - 1 - i;
    wave[i] *= std::min({1.0f, static_cast<float>(i) / edge, static_cast<float>(fromEnd) / edge});
  }
  float peak = 0.0f;
  for (float v : wave) peak = std::max(peak, std::abs(v));
  const float gain = peak > 0.0f ? kPeak / peak : 0.0f;
  std::vector<std::int16_t> samples(wave.size());
  for (std::size_t i = 0; i < wave.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(std::lround(wave[i] * gain * 32767.0f));
  }
  return samples;
}

// Band of noise whose centre rises and falls, swelling and fading.
std::vector<float> Whoosh() {
  Noise noise(0x51DEu);
  LowPass upper, lower;
  const float length = 0.28f;
  return Render(length, [&](float t) {
    const float x = t / length;
    const float centre = 500.0f + 2200.0f * std::sin(kPi * x);
    const float n = noise.Next();
    const float band = upper.Next(n, centre) - lower.Next(n, centre * 0.35f);
    const float swell = std::sin(kPi * x);
    return band * swell * swell;
  });
}

// Short knock on wood: a falling tone with a hint of a higher partial.
std::vector<float> Tock() {
  Noise noise(0x70C4u);
  return Render(0.09f, [&](float t) {
    const float hz = 600.0f + 300.0f * std::exp(-t / 0.01f);
    const float body = std::sin(2.0f * kPi * hz * t) + 0.35f * std::sin(2.0f * kPi * hz * 2.3f * t);
    const float knock = t < 0.003f ? 0.4f * noise.Next() : 0.0f;
    return (body + knock) * std::exp(-t / 0.018f);
  });
}

// Noise that darkens as it dies away, over a low rumble.
std::vector<float> Blast() {
  Noise noise(0xB0B0u);
  LowPass dark, rumbleFilter;
  const float length = 0.9f;
  return Render(length, [&](float t) {
    const float cutoff = 150.0f + 2850.0f * std::exp(-t / 0.12f);
    const float attack = std::min(1.0f, t / 0.005f);
    const float burst = dark.Next(noise.Next(), cutoff) * 2.5f * std::exp(-t / 0.22f);
    const float rumble = 0.5f * std::sin(2.0f * kPi * 52.0f * (1.0f - 0.15f * t) * t) * std::exp(-t / 0.3f);
    const float thump = rumbleFilter.Next(noise.Next(), 90.0f) * 3.0f * std::exp(-t / 0.35f);
    return attack * (burst + rumble + thump);
  });
}

std::vector<float> Click() {
  Noise noise(0xC11Cu);
  LowPass smooth;
  return Render(0.035f, [&](float t) {
    const float n = noise.Next();
    const float tick = (n - smooth.Next(n, 3000.0f)) * std::exp(-t / 0.003f);
    return std::sin(2.0f * kPi * 1800.0f * t) * std::exp(-t / 0.006f) + 0.6f * tick;
  });
}

// Two bell notes, the second a third above the first.
std::vector<float> Ding() {
  return Render(0.7f, [](float t) {
    return 0.8f * Bell(t, 0.0f, 1046.5f, 0.12f, {{1.0f, 1.0f}, {2.0f, 0.3f}, {3.0f, 0.1f}}) +
           Bell(t, 0.13f, 1318.5f, 0.2f, {{1.0f, 1.0f}, {2.0f, 0.3f}, {3.0f, 0.1f}});
  });
}

// C major, rolled upwards and left to ring.
std::vector<float> Chord() {
  constexpr std::array<float, 4> notes{523.25f, 659.25f, 783.99f, 1046.5f};
  return Render(1.1f, [&](float t) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      sum +=
          Bell(t, 0.07f * static_cast<float>(i), notes[i], 0.4f, {{1.0f, 1.0f}, {2.0f, 0.2f}, {3.0f, 0.08f}});
    }
    return sum;
  });
}

// A soft, low thud: a tile pressed against what stops it. Low-passed noise
// under a short falling tone, nothing above a few hundred hertz.
std::vector<float> Thud() {
  Noise noise(0x7B0Du);
  LowPass soft;
  return Render(0.12f, [&](float t) {
    const float hz = 140.0f + 90.0f * std::exp(-t / 0.015f);
    const float body = std::sin(2.0f * kPi * hz * t) * std::exp(-t / 0.03f);
    const float scuff = soft.Next(noise.Next(), 400.0f) * 2.0f * std::exp(-t / 0.02f);
    return std::min(1.0f, t / 0.004f) * (body + scuff);
  });
}

// A bright rising blip: a bell whose pitch slides up a fifth as it sounds.
std::vector<float> Rise() {
  return Render(0.35f, [](float t) {
    const float from = 880.0f;
    const float glide = 1.0f - std::exp(-t / 0.05f);  // 0 to 1
    // The phase of a tone gliding from `from` to 1.5 x `from`.
    const float phase = 2.0f * kPi * from * (t + 0.5f * (t - 0.05f * glide));
    const float attack = std::min(1.0f, t / 0.005f);
    return attack * std::exp(-t / 0.1f) * (std::sin(phase) + 0.25f * std::sin(2.0f * phase));
  });
}

struct ClipInfo {
  const char* name;
  const char* object;
  float volume;
  std::vector<float> (*make)();
};

// Indexed by SoundType.
constexpr std::array<ClipInfo, 8> kClips{{
    {"slide", "SlideSound", 0.6f, Whoosh},
    {"connection", "ConnectionSound", 0.8f, Tock},
    {"explosion", "ExplosionSound", 0.9f, Blast},
    {"button", "ButtonSound", 0.7f, Click},
    {"ding", "DingSound", 0.8f, Ding},
    {"success", "SuccessSound", 0.9f, Chord},
    {"bump", "BumpSound", 0.5f, Thud},
    {"star", "StarSound", 0.7f, Rise},
}};

const ClipInfo* InfoFor(SoundType type) {
  const auto index = static_cast<std::int32_t>(type);
  if (index < 0 || index >= static_cast<std::int32_t>(kClips.size())) return nullptr;
  return &kClips[static_cast<std::size_t>(index)];
}

}  // namespace

engine::AudioClip MakeSoundClip(SoundType type) {
  const ClipInfo* info = InfoFor(type);
  if (!info) return engine::AudioClip("none", kSoundClipRate, std::vector<std::int16_t>{});
  return engine::AudioClip(info->name, kSoundClipRate, Finish(info->make()));
}

std::shared_ptr<const engine::AudioClip> SoundClip(SoundType type) {
  static std::array<std::shared_ptr<const engine::AudioClip>, kClips.size()> made;
  const ClipInfo* info = InfoFor(type);
  if (!info) return nullptr;
  auto& clip = made[static_cast<std::size_t>(type)];
  // Made when first played: the scene that holds them starts sooner.
  if (!clip) {
    clip = std::make_shared<const engine::AudioClip>(info->name, kSoundClipRate,
                                                     [info] { return Finish(info->make()); });
  }
  return clip;
}

SoundManager& AddSoundManager(engine::Object& object) {
  SoundManager& manager = object.AddComponent<SoundManager>();
  engine::Ref<engine::AudioSource>* slots[] = {
      &manager.slideSound, &manager.connectionSound, &manager.explosionSound, &manager.buttonSound,
      &manager.dingSound,  &manager.successSound,    &manager.bumpSound,      &manager.starSound};
  for (std::size_t i = 0; i < kClips.size(); ++i) {
    engine::Object& child = object.GetScene().CreateObject(kClips[i].object, &object);
    auto& source = child.AddComponent<engine::AudioSource>();
    source.clip = SoundClip(static_cast<SoundType>(i));
    source.volume = kClips[i].volume;
    *slots[i] = &source;
  }
  return manager;
}

}  // namespace tilepath
