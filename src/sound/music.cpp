#include "sound/music.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/engine.hpp"
#include "sound/sound_clips.hpp"

namespace tilepath {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(kSoundClipRate);
constexpr int kWorlds = 6;
constexpr int kBeats = 32;     // 8 bars of 4
constexpr float kTail = 3.0f;  // seconds the last notes ring past the end, folded back onto the start

engine::Ref<MusicPlayer> gInstance;

// One world's music: its key (the tonic as a MIDI note), its mode (steps of
// the scale), pace, its chords (scale degrees, one a bar, two bars each) and
// how busy and bright its tune is.
struct Piece {
  int tonic;
  std::array<int, 7> mode;
  float bpm;
  std::array<int, 4> chords;
  float busy;  // 0 to 1: the share of beats with a note of the tune
  float bright;
  std::uint32_t seed;
};
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kDorian{0, 2, 3, 5, 7, 9, 10};
constexpr std::array<int, 7> kMixolydian{0, 2, 4, 5, 7, 9, 10};
constexpr std::array<int, 7> kAeolian{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kLydian{0, 2, 4, 6, 7, 9, 11};
constexpr std::array<Piece, kWorlds> kPieces{{
    {60, kMajor, 76.0f, {0, 5, 3, 4}, 0.55f, 0.25f, 11u},      // Meadow: C major, easy
    {62, kMixolydian, 84.0f, {0, 6, 3, 0}, 0.65f, 0.3f, 23u},  // Windmills: D mixolydian, turning
    {57, kDorian, 70.0f, {0, 3, 6, 0}, 0.4f, 0.15f, 37u},      // Quarry: A dorian, steady
    {55, kAeolian, 62.0f, {0, 5, 3, 6}, 0.35f, 0.1f, 41u},     // Marsh: G minor, still
    {64, kAeolian, 66.0f, {0, 3, 5, 4}, 0.45f, 0.2f, 53u},     // Ruins: E minor, old
    {65, kLydian, 80.0f, {0, 1, 4, 0}, 0.6f, 0.3f, 67u},       // Harbour: F lydian, open
}};

float Hz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

// A note of the scale: degree `degree` (any whole number) above the tonic.
int Note(const Piece& piece, int degree) {
  const int octave = static_cast<int>(std::floor(static_cast<float>(degree) / 7.0f));
  const int step = degree - octave * 7;
  return piece.tonic + octave * 12 + piece.mode[static_cast<std::size_t>(step)];
}

struct Voice {
  float start;
  float hz;
  float length;  // seconds held
  float gain;
  int kind;  // 0 pad, 1 pluck, 2 bell
};

float Sound(const Voice& v, float t, float bright) {
  const float u = t - v.start;
  if (u < 0.0f) return 0.0f;
  const float w = 2.0f * kPi * v.hz;
  switch (v.kind) {
    case 0: {  // a pad: slow swell, held, slow release
      const float swell = std::min(1.0f, u / 0.9f);
      const float release = u > v.length ? std::exp(-(u - v.length) / 0.6f) : 1.0f;
      const float tone = std::sin(w * 0.998f * u) + std::sin(w * 1.002f * u) + 0.12f * std::sin(2.0f * w * u);
      return v.gain * tone * swell * swell * release;
    }
    case 1: {  // a soft pluck
      const float attack = std::min(1.0f, u / 0.01f);
      const float tone = std::sin(w * u) + bright * std::sin(2.0f * w * u) * std::exp(-u / 0.15f);
      return v.gain * tone * attack * std::exp(-u / (0.25f + v.length));
    }
    default: {  // a bell, now and then
      const float attack = std::min(1.0f, u / 0.004f);
      const float tone = std::sin(w * u) + 0.25f * std::sin(2.76f * w * u) * std::exp(-u / 0.3f);
      return v.gain * tone * attack * std::exp(-u / 1.2f);
    }
  }
}

std::vector<std::int16_t> Compose(int world) {
  const Piece& piece = kPieces[static_cast<std::size_t>(((world % kWorlds) + kWorlds) % kWorlds)];
  const float beat = 60.0f / piece.bpm;
  const float length = beat * static_cast<float>(kBeats);
  std::uint32_t state = piece.seed * 2654435761u + 1u;
  const auto dice = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state & 0xffffu) / 65535.0f;
  };
  std::vector<Voice> voices;
  int last = 4;  // the tune's last degree
  for (int bar = 0; bar < kBeats / 4; ++bar) {
    const int chord = piece.chords[static_cast<std::size_t>((bar / 2) % 4)];
    const float at = static_cast<float>(bar * 4) * beat;
    // The pad: the chord's three notes, held over the bar.
    for (const int third : {0, 2, 4}) {
      voices.push_back({at, Hz(static_cast<float>(Note(piece, chord + third) - 12)), beat * 3.6f, 0.07f, 0});
    }
    // The bass on the first and third beats.
    voices.push_back({at, Hz(static_cast<float>(Note(piece, chord) - 24)), beat * 1.5f, 0.22f, 1});
    voices.push_back({at + 2.0f * beat,
                      Hz(static_cast<float>(Note(piece, chord + (bar % 2 == 0 ? 4 : 0)) - 24)), beat * 1.2f,
                      0.16f, 1});
    // The tune: steps near the last note, leaning on the chord's notes.
    for (int half = 0; half < 8; ++half) {
      if (dice() > piece.busy * (half % 2 == 0 ? 1.0f : 0.45f)) continue;
      const int step = static_cast<int>(std::floor(dice() * 5.0f)) - 2;
      int degree = std::clamp(last + step, 0, 9);
      if (half % 4 == 0) {
        // On the strong beats, the nearest note of the chord.
        int best = degree;
        for (int d = degree - 2; d <= degree + 2; ++d) {
          if (((d - chord) % 7 + 7) % 7 % 2 == 0 && std::abs(d - degree) < std::abs(best - degree) + 1)
            best = d;
        }
        degree = std::clamp(best, 0, 9);
      }
      last = degree;
      voices.push_back({at + static_cast<float>(half) * beat * 0.5f,
                        Hz(static_cast<float>(Note(piece, degree))), beat * 0.6f, 0.16f, 1});
    }
    if (bar % 4 == 3)
      voices.push_back({at + beat * 3.0f, Hz(static_cast<float>(Note(piece, chord + 7))), 0.0f, 0.05f, 2});
  }
  const auto count = static_cast<std::size_t>(length * kRate);
  const auto tail = static_cast<std::size_t>(kTail * kRate);
  std::vector<float> wave(count + tail, 0.0f);
  for (const Voice& v : voices) {
    const auto from = static_cast<std::size_t>(v.start * kRate);
    const float ring = v.kind == 0 ? v.length + 3.0f : v.kind == 1 ? 6.0f * (0.25f + v.length) : 6.0f;
    const auto to = std::min(wave.size(), from + static_cast<std::size_t>(ring * kRate));
    for (std::size_t i = from; i < to; ++i) wave[i] += Sound(v, static_cast<float>(i) / kRate, piece.bright);
  }
  // What rings past the end is heard again over the start: the loop has no
  // seam.
  for (std::size_t i = 0; i < tail && count + i < wave.size(); ++i) wave[i] += wave[count + i];
  wave.resize(count);
  float peak = 0.0f;
  for (const float v : wave) peak = std::max(peak, std::abs(v));
  const float gain = peak > 0.0f ? 0.8f / peak : 0.0f;
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(wave[i] * gain * 32767.0f));
  return samples;
}

}  // namespace

engine::AudioClip MakeMusicClip(int world) {
  return engine::AudioClip("music", kSoundClipRate, Compose(world));
}

std::shared_ptr<const engine::AudioClip> MusicClip(int world) {
  static std::array<std::shared_ptr<const engine::AudioClip>, kWorlds> made;
  const int w = ((world % kWorlds) + kWorlds) % kWorlds;
  auto& clip = made[static_cast<std::size_t>(w)];
  if (!clip)
    clip = std::make_shared<const engine::AudioClip>("music", kSoundClipRate, [w] { return Compose(w); });
  return clip;
}

MusicPlayer* MusicPlayer::Instance() { return gInstance.Get(); }

bool MusicPlayer::On() { return engine::Engine::Current().GetPrefs().GetFloat(kMusicKey, 1.0f) > 0.0f; }

void MusicPlayer::Awake() { gInstance = this; }

void MusicPlayer::Start() {
  if (On()) Begin();
}

void MusicPlayer::Begin() {
  engine::AudioSource* music = source.Get();
  if (!music) return;
  level_ = 0.0f;
  target_ = 1.0f;
  music->loop = true;
  music->volume = 0.0f;
  music->Play();
  playing_ = true;
}

void MusicPlayer::SwitchMusic() {
  const bool on = !On();
  engine::Engine::Current().GetPrefs().SetFloat(kMusicKey, on ? 1.0f : 0.0f);
  if (on) {
    Begin();
  } else if (engine::AudioSource* music = source.Get()) {
    music->Stop();
    playing_ = false;
    level_ = 0.0f;
  }
}

void MusicPlayer::Duck() {
  if (!playing_) return;
  level_ = std::min(level_, kDucked);
  if (engine::AudioSource* music = source.Get()) music->SetVolume(kVolume * level_);
}

void MusicPlayer::Update() {
  if (!playing_) return;
  engine::AudioSource* music = source.Get();
  // The sound device may open after the scene's first frame: start then.
  if (music && !music->IsPlaying()) music->Play();
  if (level_ >= target_) return;
  const float rise = engine::Time::DeltaTime() / (level_ < kDucked ? kFadeIn : kRecover);
  level_ = std::min(target_, level_ + std::max(rise, 0.0f));
  if (engine::AudioSource* music = source.Get()) music->SetVolume(kVolume * level_);
}

}  // namespace tilepath
