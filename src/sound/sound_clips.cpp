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
#include "sound/music.hpp"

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

// A second-order filter (the usual biquad low-pass and band-pass), its
// cut-off or centre set per sample: 12 dB an octave, so that noise through
// two of them in a row keeps nothing of the hiss above a few kilohertz.
class Biquad {
 public:
  enum class Kind { LowPass, BandPass };
  explicit Biquad(Kind kind) : kind_(kind) {}
  float Next(float in, float hz, float q = 0.707f) {
    hz = std::clamp(hz, 20.0f, kRate * 0.45f);
    const float w = 2.0f * kPi * hz / kRate;
    const float alpha = std::sin(w) / (2.0f * q);
    const float c = std::cos(w);
    float b0, b1, b2;
    if (kind_ == Kind::LowPass) {
      b0 = (1.0f - c) * 0.5f;
      b1 = 1.0f - c;
      b2 = b0;
    } else {
      b0 = alpha;
      b1 = 0.0f;
      b2 = -alpha;
    }
    const float a0 = 1.0f + alpha;
    const float a1 = -2.0f * c;
    const float a2 = 1.0f - alpha;
    const float out = (b0 * in + b1 * x1_ + b2 * x2_ - a1 * y1_ - a2 * y2_) / a0;
    x2_ = x1_;
    x1_ = in;
    y2_ = y1_;
    y1_ = out;
    return out;
  }

 private:
  Kind kind_;
  float x1_ = 0.0f, x2_ = 0.0f, y1_ = 0.0f, y2_ = 0.0f;
};

// Two low-passes in a row: 24 dB an octave.
class SoftLowPass {
 public:
  float Next(float in, float hz) { return b_.Next(a_.Next(in, hz), hz); }

 private:
  Biquad a_{Biquad::Kind::LowPass};
  Biquad b_{Biquad::Kind::LowPass};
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

// A mellow plucked note: a soft attack, two voices a few cents apart, and
// few overtones that die sooner than the note.
float Pluck(float t, float start, float hz, float decaySeconds) {
  const float u = t - start;
  if (u < 0.0f) return 0.0f;
  const float attack = std::min(1.0f, u / 0.008f);
  const float body =
      0.5f * (std::sin(2.0f * kPi * hz * 0.9988f * u) + std::sin(2.0f * kPi * hz * 1.0012f * u));
  const float overtones =
      (0.22f * std::sin(2.0f * kPi * hz * 2.0f * u) + 0.06f * std::sin(2.0f * kPi * hz * 3.0f * u)) *
      std::exp(-u / (decaySeconds * 0.35f));
  return (body + overtones) * attack * std::exp(-u / decaySeconds);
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

// What a tile slides on in each world: the band its scrape sounds in, how
// rough the surface is, the low knock of the tile coming to rest.
struct Surface {
  float centreHz;  // the scrape's band
  float topHz;     // nothing of it above this
  float grainHz;   // how fast the roughness comes and goes
  float grain;     // how much (0 smooth to 1 rough)
  float knockHz;   // the knock at the end
  float sweep;     // the band rising (water) or not (0)
};
constexpr std::array<Surface, kSlideWorlds> kSurfaces{{
    {520.0f, 1400.0f, 28.0f, 0.35f, 150.0f, 0.0f},  // Meadow: a soft tile on grass
    {700.0f, 1700.0f, 45.0f, 0.55f, 170.0f, 0.0f},  // Windmills: a crate on boards
    {950.0f, 2300.0f, 70.0f, 0.75f, 120.0f, 0.0f},  // Quarry: stone on stone
    {380.0f, 1100.0f, 14.0f, 0.25f, 110.0f, 1.2f},  // Marsh: a pad through water
    {820.0f, 2000.0f, 55.0f, 0.6f, 135.0f, 0.0f},   // Ruins: marble on a stone floor
    {600.0f, 1500.0f, 36.0f, 0.5f, 160.0f, 0.0f},   // Harbour: a crate on planks
}};

// A tile sliding on its world's board: filtered noise in the surface's band,
// roughened, swelling and easing off, and a soft knock where it stops.
// `variant` shifts its pitch, length and grain a little.
std::vector<float> Slide(int world, int variant) {
  const Surface& s = kSurfaces[static_cast<std::size_t>(std::clamp(world, 0, kSlideWorlds - 1))];
  Noise pick(0x5EEDu + static_cast<std::uint32_t>(world * 131 + variant * 17));
  const float pitch = 1.0f + 0.07f * pick.Next();
  const float length = 0.26f * (1.0f + 0.08f * pick.Next());
  Noise noise(0x51DEu + static_cast<std::uint32_t>(world * 977 + variant * 7919));
  Noise roughNoise(0xA11Cu + static_cast<std::uint32_t>(variant));
  Biquad band(Biquad::Kind::BandPass);
  SoftLowPass soft;
  SoftLowPass rough;
  const float knockAt = length - 0.05f;
  return Render(length + 0.08f, [&](float t) {
    const float x = std::min(t / length, 1.0f);
    const float centre = s.centreHz * pitch * (1.0f + s.sweep * x);
    float scrape = soft.Next(band.Next(noise.Next(), centre, 0.9f), s.topHz * pitch);
    // Roughness: the level wavers at the grain's pace.
    const float wobble = rough.Next(roughNoise.Next(), s.grainHz) * 6.0f;
    scrape *= std::max(0.0f, 1.0f + s.grain * wobble);
    const float swell = t < length ? std::min(1.0f, t / 0.03f) * std::pow(1.0f - 0.6f * x, 1.5f) : 0.0f;
    const float tail = t >= length ? std::exp(-(t - length) / 0.015f) * std::pow(0.4f, 1.5f) : 1.0f;
    const float u = t - knockAt;
    const float knock = u >= 0.0f ? 0.5f * std::sin(2.0f * kPi * s.knockHz * pitch * u) *
                                        std::min(1.0f, u / 0.004f) * std::exp(-u / 0.03f)
                                  : 0.0f;
    return scrape * swell * tail * 2.5f + knock;
  });
}

std::vector<float> Whoosh() { return Slide(0, 0); }

// Short knock on wood: a falling tone with a hint of a higher partial.
std::vector<float> Tock() {
  Noise noise(0x70C4u);
  SoftLowPass soft;
  return Render(0.09f, [&](float t) {
    const float hz = 600.0f + 300.0f * std::exp(-t / 0.01f);
    const float body = std::sin(2.0f * kPi * hz * t) + 0.35f * std::sin(2.0f * kPi * hz * 2.3f * t);
    const float knock = t < 0.004f ? 0.6f * soft.Next(noise.Next(), 2500.0f) : 0.0f;
    return (body + knock) * std::exp(-t / 0.018f);
  });
}

// A dull blast: a burst of deep noise that darkens as it dies away, a thump
// and a low rumble, nothing sharp above a few kilohertz.
std::vector<float> Blast() {
  Noise noise(0xB0B0u);
  SoftLowPass dark;
  SoftLowPass thumpFilter;
  Biquad crumble(Biquad::Kind::BandPass);
  Noise grit(0x6217u);
  const float length = 0.9f;
  return Render(length, [&](float t) {
    const float cutoff = 160.0f + 1600.0f * std::exp(-t / 0.09f);
    const float attack = std::min(1.0f, t / 0.008f);
    const float burst = dark.Next(noise.Next(), cutoff) * 2.2f * std::exp(-t / 0.2f);
    const float rumble = 0.5f * std::sin(2.0f * kPi * 52.0f * (1.0f - 0.15f * t) * t) * std::exp(-t / 0.3f);
    const float thump = thumpFilter.Next(noise.Next(), 95.0f) * 6.0f * std::exp(-t / 0.3f);
    // Rubble settling: a few soft crumbles after the burst.
    const float settle =
        t > 0.15f ? crumble.Next(grit.Next(), 700.0f, 1.5f) * 0.5f * std::exp(-(t - 0.15f) / 0.25f) : 0.0f;
    return attack * (burst + rumble + thump + settle);
  });
}

std::vector<float> Click() {
  Noise noise(0xC11Cu);
  SoftLowPass soft;
  return Render(0.04f, [&](float t) {
    const float tick = soft.Next(noise.Next(), 2200.0f) * std::exp(-t / 0.003f);
    return std::sin(2.0f * kPi * 1200.0f * t) * std::exp(-t / 0.007f) + 1.2f * tick;
  });
}

// Two bell notes, the second a third above the first.
std::vector<float> Ding() {
  return Render(0.7f, [](float t) {
    return 0.8f * Bell(t, 0.0f, 1046.5f, 0.12f, {{1.0f, 1.0f}, {2.0f, 0.3f}, {3.0f, 0.1f}}) +
           Bell(t, 0.13f, 1318.5f, 0.2f, {{1.0f, 1.0f}, {2.0f, 0.3f}, {3.0f, 0.1f}});
  });
}

// A small cadence: a rolled F major with an added ninth, resolving into a
// wide C major whose notes climb to a bell on top and ring on.
std::vector<float> Chord() {
  constexpr std::array<float, 4> first{349.23f, 440.0f, 523.25f, 783.99f};
  constexpr std::array<float, 5> second{261.63f, 392.0f, 523.25f, 587.33f, 659.25f};
  constexpr float kResolve = 0.3f;
  return Render(2.0f, [&](float t) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < first.size(); ++i)
      sum += 0.8f * Pluck(t, 0.035f * static_cast<float>(i), first[i], 0.3f);
    for (std::size_t i = 0; i < second.size(); ++i) {
      sum += Pluck(t, kResolve + 0.05f * static_cast<float>(i), second[i], 0.75f);
    }
    // The bell on top, and a low root under it all.
    sum += 0.5f * Bell(t, kResolve + 0.3f, 1046.5f, 0.5f, {{1.0f, 1.0f}, {2.0f, 0.15f}, {3.0f, 0.04f}});
    sum += 0.6f * Pluck(t, kResolve, 130.81f, 0.9f);
    return sum;
  });
}

// A soft, low thud: a tile pressed against what stops it. Low-passed noise
// under a short falling tone, nothing above a few hundred hertz.
std::vector<float> Thud() {
  Noise noise(0x7B0Du);
  SoftLowPass soft;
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

// A world opening: a soft latch giving way (a low knock, the shackle's
// second tick), a breath of air while the world's look comes in, then a
// climbing pentatonic run of mellow plucks, one note a level.
std::vector<float> Opening() {
  constexpr std::array<float, kUnlockNotes> notes{392.0f, 440.0f,  523.25f, 587.33f, 659.25f, 783.99f,
                                                  880.0f, 1046.5f, 1174.7f, 1318.5f, 1568.0f, 1760.0f};
  Noise noise(0x0BE5u);
  SoftLowPass knockFilter;
  Biquad air(Biquad::Kind::BandPass);
  SoftLowPass airTop;
  return Render(2.0f, [&](float t) {
    float sum = 0.0f;
    for (const float at : {0.0f, 0.07f}) {
      const float u = t - at;
      if (u < 0.0f) continue;
      const float hz = (at == 0.0f ? 330.0f : 520.0f) + 160.0f * std::exp(-u / 0.012f);
      sum += (at == 0.0f ? 0.9f : 0.45f) * std::sin(2.0f * kPi * hz * u) * std::min(1.0f, u / 0.003f) *
             std::exp(-u / 0.03f);
    }
    sum += t < 0.01f ? 0.3f * knockFilter.Next(noise.Next(), 1800.0f) * std::exp(-t / 0.003f) : 0.0f;
    // The air: band-passed noise swelling and fading between the latch and
    // the first note.
    const float swell = t > 0.2f && t < 1.1f ? std::sin(kPi * (t - 0.2f) / 0.9f) : 0.0f;
    sum += 0.35f * swell * airTop.Next(air.Next(noise.Next(), 900.0f + 500.0f * (t - 0.2f), 1.2f), 2500.0f);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const float at = kUnlockNotesFrom + kUnlockNoteStep * static_cast<float>(i);
      sum += (0.55f - 0.02f * static_cast<float>(i)) * Pluck(t, at, notes[i], 0.22f);
    }
    return sum;
  });
}

struct ClipInfo {
  const char* name;
  const char* object;
  float volume;
  std::vector<float> (*make)();
};

// Indexed by SoundType.
constexpr std::array<ClipInfo, 9> kClips{{
    {"slide", "SlideSound", 0.6f, Whoosh},
    {"connection", "ConnectionSound", 0.8f, Tock},
    {"explosion", "ExplosionSound", 0.9f, Blast},
    {"button", "ButtonSound", 0.7f, Click},
    {"ding", "DingSound", 0.8f, Ding},
    {"success", "SuccessSound", 0.9f, Chord},
    {"bump", "BumpSound", 0.5f, Thud},
    {"star", "StarSound", 0.7f, Rise},
    {"unlock", "UnlockSound", 0.6f, Opening},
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

engine::AudioClip MakeSlideClip(int world, int variant) {
  return engine::AudioClip("slide", kSoundClipRate, Finish(Slide(world, variant)));
}

std::vector<std::shared_ptr<const engine::AudioClip>> SlideClips(int world) {
  static std::array<std::vector<std::shared_ptr<const engine::AudioClip>>, kSlideWorlds> made;
  auto& clips = made[static_cast<std::size_t>(((world % kSlideWorlds) + kSlideWorlds) % kSlideWorlds)];
  const int w = ((world % kSlideWorlds) + kSlideWorlds) % kSlideWorlds;
  if (clips.empty()) {
    for (int variant = 0; variant < kSlideVariants; ++variant) {
      clips.push_back(std::make_shared<const engine::AudioClip>(
          "slide", kSoundClipRate, [w, variant] { return Finish(Slide(w, variant)); }));
    }
  }
  return clips;
}

SoundManager& AddSoundManager(engine::Object& object, int world) {
  SoundManager& manager = object.AddComponent<SoundManager>();
  engine::Ref<engine::AudioSource>* slots[] = {
      &manager.slideSound,  &manager.connectionSound, &manager.explosionSound,
      &manager.buttonSound, &manager.dingSound,       &manager.successSound,
      &manager.bumpSound,   &manager.starSound,       &manager.unlockSound};
  for (std::size_t i = 0; i < kClips.size(); ++i) {
    engine::Object& child = object.GetScene().CreateObject(kClips[i].object, &object);
    auto& source = child.AddComponent<engine::AudioSource>();
    source.clip = SoundClip(static_cast<SoundType>(i));
    source.volume = kClips[i].volume;
    *slots[i] = &source;
  }
  engine::Object& musicObject = object.GetScene().CreateObject("MusicSound", &object);
  auto& music = musicObject.AddComponent<engine::AudioSource>();
  music.clip = MusicClip(world);
  music.loop = true;
  music.volume = 0.0f;
  object.AddComponent<MusicPlayer>().source = &music;
  // Made behind the cover of the scene change, not in the frame it starts.
  if (MusicPlayer::On()) {
    if (std::function<bool()> step = MusicPreparation(world)) object.GetScene().Prepare(std::move(step));
  }
  manager.slideVariants = SlideClips(world);
  if (!manager.slideVariants.empty()) manager.slideSound->clip = manager.slideVariants.front();
  return manager;
}

}  // namespace tilepath
