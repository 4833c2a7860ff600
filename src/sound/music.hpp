// A calm loop of music for each world, made by code like the sounds: a soft
// pad, a bass and a plucked tune in the world's own key, mode and pace,
// played round and round under the game's sounds. It has its own switch
// ("Music" in the preferences, on unless switched off), dips under every
// game sound and comes back up, and is silent with the sound switch off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace tilepath {

// The loop of world `world` (worlds past the sixth reuse the loops in
// turn): seamless from its end back to its start. The same world always
// gives the same samples.
engine::AudioClip MakeMusicClip(int world);
// The same, made once per run when it first plays.
std::shared_ptr<const engine::AudioClip> MusicClip(int world);
// Makes MusicClip(world)'s samples a slice at a time (kMusicSliceSamples a
// call), true once they are made: a scene does it while it waits behind the
// cover, so that the frame its music starts in does not make the whole loop.
// Empty once they are made.
std::function<bool()> MusicPreparation(int world);

// Notes' samples worked out in one slice of MusicPreparation: a loop takes
// 8.0 to 9.1 million (45 ms here), so 14 to 16 slices of about 3 ms, done
// within the cover's half second of fading in at 60 frames a second.
inline constexpr std::size_t kMusicSliceSamples = 600'000;

// Makes one world's loop, a slice at a time: the same samples as
// MakeMusicClip, however it is sliced.
class MusicComposer {
 public:
  explicit MusicComposer(int world);
  ~MusicComposer();
  // Works out up to `budget` more samples of notes (the first call only
  // writes the score, the last one mixes); true once the loop is made.
  bool Step(std::size_t budget);
  // Makes what is left at once and hands the loop over (once).
  std::vector<std::int16_t> Take();
  bool Done() const { return done_; }

  // A note of the score.
  struct Voice {
    float start;  // seconds into the loop
    float hz;
    float length;  // seconds held
    float gain;
    int kind;  // 0 pad, 1 pluck, 2 bell
  };

 private:
  int world_;
  bool started_ = false;
  bool done_ = false;
  std::vector<Voice> voices_;
  std::size_t voice_ = 0;   // the note being worked out
  std::size_t sample_ = 0;  // its next sample
  std::size_t count_ = 0;   // the loop's length
  std::vector<float> wave_;
  std::vector<std::int16_t> samples_;
  struct Ring;
  std::unique_ptr<Ring> ring_;
};

class MusicPlayer : public engine::ComponentOf<MusicPlayer> {
 public:
  // The preference that keeps the switch: 0 (off) or 1 (on).
  static constexpr const char* kMusicKey = "Music";
  // The music's loudness under the sounds, and its share of that while a
  // sound plays.
  static constexpr float kVolume = 0.3f;
  static constexpr float kDucked = 0.35f;
  // Seconds to fade in at the start, to come back up after a sound.
  static constexpr float kFadeIn = 1.5f;
  static constexpr float kRecover = 0.8f;

  engine::Ref<engine::AudioSource> source;

  // The music player created last, or nullptr once its scene is gone.
  static MusicPlayer* Instance();
  // Whether the switch is on (read from the preferences).
  static bool On();
  // Toggles the switch, remembers it and starts or stops the music.
  void SwitchMusic();
  // A game sound starts: dip under it.
  void Duck();
  // The volume the music plays at now (0 when silent).
  float Level() const { return level_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Begin();
  float level_ = 0.0f;   // of kVolume, 0 to 1
  float target_ = 1.0f;  // what `level_` moves towards
  bool playing_ = false;
};

}  // namespace tilepath
