// Sound output of the headless platform: nothing is heard, but plays are
// written down so that tests can check what would have been heard. A source
// counts as playing from its Play until Stop, or (unless it loops) until its clip's length of
// engine time has passed. A long headless run plays without end, so only the
// latest plays are kept in full (at least kKeptPlays of them); every play is
// counted, per clip and in all.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"

namespace engine {

class RecordingAudio : public AudioBackend {
 public:
  struct PlayRecord {
    std::string object;    // name of the source's object
    std::string clip;      // name of the clip
    long long frame;       // engine frame of the play (-1 before the first)
    float listenerVolume;  // listener volume at that moment
    float volume;          // the source's own volume
  };

  void Play(const AudioSource& source) override;
  void Stop(const AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
  void SetListenerVolume(float volume) override { listenerVolume_ = volume; }
  void Release(const AudioSource& source) override;

  static constexpr std::size_t kKeptPlays = 1024;

  // The latest plays, oldest first: all of them since the last ClearPlays
  // when there were at most kKeptPlays.
  const std::vector<PlayRecord>& Plays() const { return plays_; }
  // Plays since the last ClearPlays, of one clip and of all.
  long long PlayCount(const std::string& clip) const;
  long long TotalPlays() const { return totalPlays_; }
  void ClearPlays();
  float ListenerVolume() const { return listenerVolume_; }
  // Sources the recorder still keeps state for (released ones are forgotten).
  std::size_t TrackedSources() const { return voices_.size(); }

 private:
  struct Voice {
    Ref<const AudioSource> source;
    double start = 0.0;
    double seconds = 0.0;
    bool stopped = false;
    bool loops = false;  // plays until stopped
  };
  const Voice* Find(const AudioSource& source) const;

  std::vector<PlayRecord> plays_;
  std::unordered_map<std::string, long long> clipPlays_;
  long long totalPlays_ = 0;
  std::unordered_map<const AudioSource*, Voice> voices_;
  float listenerVolume_ = 1.0f;
};

}  // namespace engine
