// A platform wrapped for the command line's steering: it can tell the engine
// that every frame lasted exactly 1/60 s whatever the wall clock says (so that
// frame N always shows the same moment), it delivers key presses and taps that
// the game's own scripts ask for (--moves, --demo) as if the player had made
// them, and it measures how long each frame really took (--frame-report).
// Everything else goes straight to the platform inside.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/platform.hpp"

namespace app {

// The longest frame of a run and where its time went.
struct LongFrame {
  double seconds = 0.0;  // busy time (the frame less its wait for the next)
  engine::FrameProfile profile;
};

// "longest frame: 41.20 ms (frame 452, 'Meadow 2' activated): scene
// activation 20.10, draw 12.00, starts 4.00, the rest 5.10 ms"; `what` names
// the frame ("longest frame").
std::string LongFrameReport(const std::string& what, const LongFrame& frame);

// Frame times of a run, in seconds, and what the report says about them.
class FrameTimes {
 public:
  void Add(double seconds) { seconds_.push_back(seconds); }
  std::size_t Count() const { return seconds_.size(); }
  // The smallest time that `fraction` (0 to 1) of the frames do not exceed:
  // 0.5 is the median, 0.99 the 99th percentile. 0 without frames.
  double Percentile(double fraction) const;
  const std::vector<double>& Seconds() const { return seconds_; }

 private:
  std::vector<double> seconds_;
};

// "frame time: median 8.12 ms, 95th percentile 10.20 ms, 99th percentile
// 12.60 ms (599 frames)", and when `busy` holds times too, the same for the
// time the frames were busy (not waiting for the next frame to be due), and
// for the busy times of the frames that were drawn (at rest, most are not).
std::string FrameReport(const FrameTimes& frames, const FrameTimes& busy, const FrameTimes& drawnBusy = {});
// "frames drawn: 3, skipped: 297".
std::string DrawnReport(long long drawn, long long skipped);

class SteeredPlatform : public engine::Platform {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;

  explicit SteeredPlatform(engine::Platform& inner) : inner_(inner) {}

  // Every frame reports kFixedStep as its duration.
  void SetFixedStep(bool fixed) { fixedStep_ = fixed; }
  // Holds the frame rate the command line asked for (0: no limit): the
  // scenes' own requests for a rate are ignored from now on.
  void LockFrameRate(int framesPerSecond) {
    inner_.SetTargetFrameRate(framesPerSecond);
    frameRateLocked_ = true;
  }
  // How long the inner platform slept in its last EndFrame to keep to the
  // target frame rate (for the busy times); unset: frames count as busy
  // throughout.
  void SetPacingWait(std::function<double()> wait) { pacingWait_ = std::move(wait); }

  // A key down in the next frame and up in the one after. Presses and taps
  // asked for while others wait follow them, one after the other.
  void PressKey(engine::Key key);
  // A finger down on `position` (pixels, y up) in the next frame, lifted there
  // in the one after (or after what waits, like PressKey).
  void Tap(engine::Vec2 position);
  // True while presses or taps wait to be delivered.
  bool InputPending() const { return !queued_.empty(); }

  // Keeps every frame's time from now on (for a report at the end).
  void MeasureFrames(bool measure) { measuring_ = measure; }
  // Reads the frame profile of `engine` (which profiles its frames) at the
  // end of every measured frame, to say where the longest frames went.
  void ReadProfiles(const engine::Engine* engine) { profiled_ = engine; }
  // Frames after a scene's activation that still count as its opening (its
  // first hooks run in the next one).
  static constexpr int kOpeningFramesAfterActivation = 3;
  // The longest frame of the run, and the longest of those from a scene's
  // build to kOpeningFramesAfterActivation frames after its activation;
  // SceneChanges counts the scenes activated.
  const LongFrame& Longest() const { return longest_; }
  const LongFrame& LongestOpening() const { return longestOpening_; }
  int SceneChanges() const { return sceneChanges_; }
  // Frame times measured: the real time from the start of one frame to the
  // start of the next, and of that the part spent working.
  const FrameTimes& Frames() const { return frames_; }
  const FrameTimes& Busy() const { return busy_; }
  const FrameTimes& DrawnBusy() const { return drawnBusy_; }

  const char* Name() const override { return inner_.Name(); }
  double BeginFrame(engine::InputEvents& events) override;
  engine::IVec2 ScreenSize() const override { return inner_.ScreenSize(); }
  void Draw(engine::Engine& engine) override { inner_.Draw(engine); }
  void EndFrame() override;
  bool KeepsUndrawnFrames() const override { return inner_.KeepsUndrawnFrames(); }
  void EndUndrawnFrame() override;
  bool TakeRedrawRequest() override { return inner_.TakeRedrawRequest(); }
  bool ScreenHidden() const override { return inner_.ScreenHidden(); }
  double WorkSeconds() override { return inner_.WorkSeconds(); }
  engine::CaptureResult Capture(engine::Engine& engine, const std::string& path, int multiplier) override {
    return inner_.Capture(engine, path, multiplier);
  }
  std::string DefaultDataFolder() override { return inner_.DefaultDataFolder(); }
  void SetTargetFrameRate(int framesPerSecond) override {
    if (!frameRateLocked_) inner_.SetTargetFrameRate(framesPerSecond);
  }
  void PrepareShaders() override { inner_.PrepareShaders(); }
  void FileWritten(const std::string& path) override { inner_.FileWritten(path); }
  bool StoringFiles() const override { return inner_.StoringFiles(); }
  bool CloseRequested() const override { return inner_.CloseRequested(); }
  engine::AudioBackend* Audio() override { return inner_.Audio(); }
  engine::ShareResult ShareText(const std::string& text) override { return inner_.ShareText(text); }
  std::string ClipboardText() override { return inner_.ClipboardText(); }
  std::string PageAddress() const override { return inner_.PageAddress(); }
  void LoadPrefs(engine::Prefs& prefs) override { inner_.LoadPrefs(prefs); }
  void SavePrefs(engine::Prefs& prefs) override { inner_.SavePrefs(prefs); }

 private:
  using Clock = std::chrono::steady_clock;
  engine::InputEvents& InputAt(std::size_t framesAhead);
  void EndMeasuredFrame();
  void KeepLongest(double busySeconds);

  engine::Platform& inner_;
  bool fixedStep_ = false;
  bool frameRateLocked_ = false;
  bool measuring_ = false;
  std::function<double()> pacingWait_;
  std::deque<engine::InputEvents> queued_;
  FrameTimes frames_;
  FrameTimes busy_;
  FrameTimes drawnBusy_;
  bool drawn_ = false;  // whether the last frame was drawn
  Clock::time_point frameStart_{};
  double waited_ = 0.0;
  bool started_ = false;
  const engine::Engine* profiled_ = nullptr;
  engine::FrameProfile ended_;  // the profile of the frame that ended last
  LongFrame longest_;
  LongFrame longestOpening_;
  bool opening_ = false;
  int openingFramesLeft_ = -1;  // counting down after the activation
  int sceneChanges_ = 0;
};

}  // namespace app
