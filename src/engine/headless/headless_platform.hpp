// The headless platform: the same frame loop with no window, no GL and no
// audio device. Its clock is scripted (a fixed frame duration, or a list of
// durations), and input is scripted too: touches and key presses queued for
// the coming frames. Tests and scripted play run on it.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/headless/recording_audio.hpp"
#include "engine/platform.hpp"

namespace engine {

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(IVec2 size = {540, 960}, double frameDuration = 1.0 / 60.0);

  const char* Name() const override { return "headless"; }
  double BeginFrame(InputEvents& events) override;
  IVec2 ScreenSize() const override { return size_; }
  void Draw(Engine&) override {}
  void EndFrame() override {}
  bool KeepsUndrawnFrames() const override { return keepsUndrawnFrames_; }
  CaptureResult Capture(Engine& engine, const std::string& path, int multiplier) override;
  std::string DefaultDataFolder() override { return {}; }
  void SetTargetFrameRate(int framesPerSecond) override { targetFrameRate_ = framesPerSecond; }
  void PrepareShaders() override { ++shaderPreparations_; }
  void FileWritten(const std::string& path) override { writtenFiles_.push_back(path); }
  bool StoringFiles() const override { return storingFiles_; }
  // Records what is played instead of playing it.
  AudioBackend* Audio() override { return &audio_; }
  bool OffersQuit() const override { return offersQuit_; }
  bool ScreenHidden() const override { return screenHidden_; }
  bool TakeRedrawRequest() override { return std::exchange(redrawRequested_, false); }
  // Scripted: every reading is one step after the one before.
  double WorkSeconds() override { return workSeconds_ += workStep_; }
  // Keeps the text and answers as SetShareResult says (the clipboard at first).
  ShareResult ShareText(const std::string& text) override {
    shared_.push_back(text);
    return shareResult_;
  }
  std::string ClipboardText() override { return clipboard_; }
  // What ShareText was given, in order; what ClipboardText gives.
  const std::vector<std::string>& Shared() const { return shared_; }
  void SetClipboard(std::string text) { clipboard_ = std::move(text); }

  // --- scripting ---
  // Act as a screen that keeps its picture: the engine then leaves out the
  // frames that look like the last drawn one (and counts them).
  void SetKeepsUndrawnFrames(bool keeps) { keepsUndrawnFrames_ = keeps; }
  void SetScreenSize(IVec2 size) { size_ = size; }
  void SetFrameDuration(double seconds) { frameDuration_ = seconds; }
  // As a platform whose system closes the game (an installed web app).
  void SetOffersQuit(bool offers) { offersQuit_ = offers; }
  void SetShareResult(ShareResult result) { shareResult_ = result; }
  // As a screen nobody sees (a hidden browser tab), or one that lost its
  // picture (the next frame is drawn whatever it shows).
  void SetScreenHidden(bool hidden) { screenHidden_ = hidden; }
  void RequestRedraw() { redrawRequested_ = true; }
  // How far the work clock moves from one reading to the next.
  void SetWorkClockStep(double seconds) { workStep_ = seconds; }
  // As a platform whose writes take a while to last (the web's storage).
  void SetStoringFiles(bool storing) { storingFiles_ = storing; }
  // Durations for the coming frames, used before the fixed one.
  void QueueFrameDurations(const std::vector<double>& seconds);
  // Events delivered at the start of the frame `framesAhead` frames from now
  // (0: the next frame).
  InputEvents& InputAt(int framesAhead = 0);
  // Key pressed in the next frame and released in the one after.
  void PressKey(Key key);
  // A finger down in the next frame, moved by `delta` in each later frame
  // (one entry per frame), lifted in the frame after the last move.
  void Swipe(Vec2 start, const std::vector<Vec2>& deltas, int id = 0);

  int TargetFrameRate() const { return targetFrameRate_; }
  int ShaderPreparations() const { return shaderPreparations_; }
  const std::vector<std::string>& WrittenFiles() const { return writtenFiles_; }
  RecordingAudio& Recorder() { return audio_; }

 private:
  IVec2 size_;
  double frameDuration_;
  std::deque<double> durations_;
  std::deque<InputEvents> input_;
  int targetFrameRate_ = 0;
  bool offersQuit_ = true;
  bool storingFiles_ = false;
  int shaderPreparations_ = 0;
  bool keepsUndrawnFrames_ = false;
  bool screenHidden_ = false;
  bool redrawRequested_ = false;
  double workSeconds_ = 0.0;
  double workStep_ = 0.001;
  std::vector<std::string> writtenFiles_;
  std::vector<std::string> shared_;
  ShareResult shareResult_ = ShareResult::Clipboard;
  std::string clipboard_;
  RecordingAudio audio_;
};

}  // namespace engine
