/*
 * Scripts a platform's clock and input with two queues, frame durations and event batches, which
 * each frame start consumes independently. Nothing is drawn, so a capture always reports an error.
 */
#include "engine/headless/headless_platform.hpp"

namespace engine {

HeadlessPlatform::HeadlessPlatform(IVec2 size, double frameDuration)
    : size_(size), frameDuration_(frameDuration) {}

double HeadlessPlatform::BeginFrame(InputEvents& events) {
  if (!input_.empty()) {
    events = std::move(input_.front());
    input_.pop_front();
  }
  if (!durations_.empty()) {
    const double duration = durations_.front();
    durations_.pop_front();
    return duration;
  }
  // With durations {0.5, 0.1} queued, two frames last 0.5 and 0.1 seconds, then the fixed duration
  // applies again.
  return frameDuration_;
}

CaptureResult HeadlessPlatform::Capture(Engine&, const std::string&, int) {
  CaptureResult result;
  result.error = "the headless platform draws nothing";
  return result;
}

void HeadlessPlatform::QueueFrameDurations(const std::vector<double>& seconds) {
  durations_.insert(durations_.end(), seconds.begin(), seconds.end());
}

// Grows the queue with empty batches up to the asked frame, so repeated calls add to the same
// batch.
InputEvents& HeadlessPlatform::InputAt(int framesAhead) {
  while (static_cast<int>(input_.size()) <= framesAhead) input_.emplace_back();
  return input_[static_cast<std::size_t>(framesAhead)];
}

void HeadlessPlatform::PressKey(Key key) {
  InputAt(0).KeyDown(key);
  InputAt(1).KeyUp(key);
}

void HeadlessPlatform::Swipe(Vec2 start, const std::vector<Vec2>& deltas, int id) {
  InputAt(0).TouchDown(id, start);
  Vec2 at = start;
  int frame = 1;
  for (const Vec2& delta : deltas) {
    at += delta;
    InputAt(frame++).TouchMove(id, at);
  }
  // After two deltas the lift lands in frame 3; with none, in frame 1 at the start point.
  InputAt(frame).TouchUp(id, at);
}

}  // namespace engine
