#include "engine/headless/recording_audio.hpp"

#include "engine/engine.hpp"

namespace engine {

namespace {
double Now() { return Engine::HasCurrent() ? Engine::Current().Time() : 0.0; }
}  // namespace

void RecordingAudio::Play(const AudioSource& source) {
  const long long frame = Engine::HasCurrent() ? Engine::Current().FrameCount() : -1;
  // Forgets the older half at once when the record is twice the kept length:
  // a play costs the same on average however long the run.
  if (plays_.size() >= 2 * kKeptPlays) {
    plays_.erase(plays_.begin(), plays_.begin() + static_cast<std::ptrdiff_t>(plays_.size() - kKeptPlays));
  }
  plays_.push_back({source.GetObject().Name(), source.clip ? source.clip->Name() : std::string(), frame,
                    listenerVolume_, source.volume});
  ++clipPlays_[plays_.back().clip];
  ++totalPlays_;
  Voice& voice = voices_[&source];
  voice.source = &source;
  voice.start = Now();
  voice.seconds = source.clip ? source.clip->Seconds() : 0.0;
  voice.loops = source.loop;
  voice.stopped = false;
}

long long RecordingAudio::PlayCount(const std::string& clip) const {
  auto it = clipPlays_.find(clip);
  return it == clipPlays_.end() ? 0 : it->second;
}

void RecordingAudio::ClearPlays() {
  plays_.clear();
  clipPlays_.clear();
  totalPlays_ = 0;
}

void RecordingAudio::Stop(const AudioSource& source) {
  if (auto it = voices_.find(&source); it != voices_.end()) it->second.stopped = true;
}

const RecordingAudio::Voice* RecordingAudio::Find(const AudioSource& source) const {
  auto it = voices_.find(&source);
  // A new source at the address of a removed one is not that one.
  if (it == voices_.end() || it->second.source.Get() != &source) return nullptr;
  return &it->second;
}

bool RecordingAudio::IsPlaying(const AudioSource& source) const {
  const Voice* voice = Find(source);
  return voice && !voice->stopped && (voice->loops || Now() - voice->start < voice->seconds);
}

void RecordingAudio::Release(const AudioSource& source) { voices_.erase(&source); }

}  // namespace engine
