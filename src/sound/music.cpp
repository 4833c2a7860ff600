#include "sound/music.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

using Voice = MusicComposer::Voice;

// A sine wave sample after sample: sin(w u), sin(w (u + dt)), ... by the
// recurrence s' = 2 cos(w dt) s - s'' (a multiply and a subtract a sample
// instead of a sine: the loops are made 6 times as fast as with std::sin and
// std::exp, 38 ms against 230 ms for a world here).
struct Sine {
  double k = 0.0, previous = 0.0, current = 0.0;
  void Begin(double w, double u, double dt) {
    k = 2.0 * std::cos(w * dt);
    previous = std::sin(w * (u - dt));
    current = std::sin(w * u);
  }
  double Next() {
    const double value = current;
    const double next = k * current - previous;
    previous = current;
    current = next;
    return value;
  }
};

// exp(-u / tau), sample after sample.
struct Decay {
  double factor = 1.0, value = 1.0;
  void Begin(double tau, double u, double dt) {
    factor = std::exp(-dt / tau);
    value = std::exp(-u / tau);
  }
  double Next() {
    const double now = value;
    value *= factor;
    return now;
  }
};

}  // namespace

// The sound of the note being worked out, from one sample to the next.
struct MusicComposer::Ring {
  Sine first, second, third;
  Decay partial, whole;
  bool released = false;
  Decay release;
  bool begun = false;

  void Begin(const Voice& v, double u, double dt) {
    const double w = 2.0 * std::numbers::pi * v.hz;
    begun = true;
    released = false;
    switch (v.kind) {
      case 0:
        first.Begin(w * 0.998, u, dt);
        second.Begin(w * 1.002, u, dt);
        third.Begin(2.0 * w, u, dt);
        break;
      case 1:
        first.Begin(w, u, dt);
        second.Begin(2.0 * w, u, dt);
        partial.Begin(0.15, u, dt);
        whole.Begin(0.25 + v.length, u, dt);
        break;
      default:
        first.Begin(w, u, dt);
        second.Begin(2.76 * w, u, dt);
        partial.Begin(0.3, u, dt);
        whole.Begin(1.2, u, dt);
        break;
    }
  }

  double Next(const Voice& v, double u, double dt, float bright) {
    switch (v.kind) {
      case 0: {  // a pad: slow swell, held, slow release
        const double swell = std::min(1.0, u / 0.9);
        double fade = 1.0;
        if (u > v.length) {
          if (!released) {
            released = true;
            release.Begin(0.6, u - v.length, dt);
          }
          fade = release.Next();
        }
        const double tone = first.Next() + second.Next() + 0.12 * third.Next();
        return v.gain * tone * swell * swell * fade;
      }
      case 1: {  // a soft pluck
        const double attack = std::min(1.0, u / 0.01);
        const double tone = first.Next() + bright * second.Next() * partial.Next();
        return v.gain * tone * attack * whole.Next();
      }
      default: {  // a bell, now and then
        const double attack = std::min(1.0, u / 0.004);
        const double tone = first.Next() + 0.25 * second.Next() * partial.Next();
        return v.gain * tone * attack * whole.Next();
      }
    }
  }
};

namespace {

// The notes of world `world`'s loop and its length in samples.
std::vector<Voice> Score(const Piece& piece) {
  const float beat = 60.0f / piece.bpm;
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
  return voices;
}

const Piece& PieceOf(int world) {
  return kPieces[static_cast<std::size_t>(((world % kWorlds) + kWorlds) % kWorlds)];
}

}  // namespace

MusicComposer::MusicComposer(int world) : world_(world), ring_(std::make_unique<Ring>()) {}
MusicComposer::~MusicComposer() = default;

bool MusicComposer::Step(std::size_t budget) {
  const Piece& piece = PieceOf(world_);
  if (!started_) {
    started_ = true;
    voices_ = Score(piece);
    const float length = 60.0f / piece.bpm * static_cast<float>(kBeats);
    count_ = static_cast<std::size_t>(length * kRate);
    wave_.assign(count_ + static_cast<std::size_t>(kTail * kRate), 0.0f);
    return false;
  }
  // The notes, `budget` samples at a time (a note may be cut between two
  // steps: each sample is the same sum, in the same order, either way).
  while (voice_ < voices_.size()) {
    const Voice& v = voices_[voice_];
    const auto from = static_cast<std::size_t>(v.start * kRate);
    const float ring = v.kind == 0 ? v.length + 3.0f : v.kind == 1 ? 6.0f * (0.25f + v.length) : 6.0f;
    const auto to = std::min(wave_.size(), from + static_cast<std::size_t>(ring * kRate));
    const double dt = 1.0 / static_cast<double>(kRate);
    // A note sounds from its start: the samples before it are silent.
    const auto first =
        std::max(from, static_cast<std::size_t>(std::ceil(static_cast<double>(v.start) * kRate)));
    if (!ring_->begun) {
      sample_ = first;
      ring_->Begin(v, static_cast<double>(sample_) * dt - v.start, dt);
    }
    const std::size_t end = sample_ + std::min(budget, to > sample_ ? to - sample_ : 0);
    for (std::size_t i = sample_; i < end; ++i) {
      wave_[i] += static_cast<float>(ring_->Next(v, static_cast<double>(i) * dt - v.start, dt, piece.bright));
    }
    budget -= end - sample_;
    sample_ = end;
    if (sample_ < to) return false;
    ++voice_;
    sample_ = 0;
    ring_->begun = false;
    if (budget == 0) return false;
  }
  if (done_) return true;
  done_ = true;
  // What rings past the end is heard again over the start: the loop has no
  // seam.
  const std::size_t tail = wave_.size() - count_;
  for (std::size_t i = 0; i < tail; ++i) wave_[i] += wave_[count_ + i];
  wave_.resize(count_);
  float peak = 0.0f;
  for (const float v : wave_) peak = std::max(peak, std::abs(v));
  const float gain = peak > 0.0f ? 0.8f / peak : 0.0f;
  samples_.resize(count_);
  for (std::size_t i = 0; i < count_; ++i)
    samples_[i] = static_cast<std::int16_t>(std::lround(wave_[i] * gain * 32767.0f));
  wave_ = {};
  return true;
}

std::vector<std::int16_t> MusicComposer::Take() {
  while (!Step(std::numeric_limits<std::size_t>::max())) {
  }
  return std::move(samples_);
}

namespace {
std::vector<std::int16_t> Compose(int world) { return MusicComposer(world).Take(); }
}  // namespace

engine::AudioClip MakeMusicClip(int world) {
  return engine::AudioClip("music", kSoundClipRate, Compose(world));
}

namespace {
// Each world's loop, and what makes it until it is made.
struct MadeMusic {
  std::shared_ptr<const engine::AudioClip> clip;
  std::shared_ptr<MusicComposer> composer;
};
MadeMusic& Made(int world) {
  static std::array<MadeMusic, kWorlds> made;
  const int w = ((world % kWorlds) + kWorlds) % kWorlds;
  MadeMusic& music = made[static_cast<std::size_t>(w)];
  if (!music.clip) {
    music.composer = std::make_shared<MusicComposer>(w);
    music.clip = std::make_shared<const engine::AudioClip>(
        "music", kSoundClipRate, [composer = music.composer] { return composer->Take(); });
  }
  return music;
}
}  // namespace

std::shared_ptr<const engine::AudioClip> MusicClip(int world) { return Made(world).clip; }

std::function<bool()> MusicPreparation(int world) {
  MadeMusic& music = Made(world);
  if (music.composer->Done()) return nullptr;
  return [composer = music.composer] { return composer->Step(kMusicSliceSamples); };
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
