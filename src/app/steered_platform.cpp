/*
 * Wraps a platform to add scripted input, a fixed frame duration and frame timing. A frame is
 * timed from one BeginFrame to the next, so its figures are booked at the start of the following
 * frame, using the wait, the drawn flag and the profile stored when it ended. Scripted input waits
 * in a queue with one entry per frame, and BeginFrame hands out one entry each time. The report
 * functions turn the collected times into text.
 */
#include "app/steered_platform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {
// The finger the scripts tap with: far from the ids of real fingers and of
// the mouse.
constexpr int kScriptFingerId = 1'000'000;

// Adds the events in their recorded order behind whatever `to` already holds. A scroll carries its
// amount in position.y.
void Replay(const engine::InputEvents& from, engine::InputEvents& to) {
  using Kind = engine::InputEvents::Event::Kind;
  for (const engine::InputEvents::Event& e : from.Events()) {
    switch (e.kind) {
      case Kind::Down:
        to.TouchDown(e.id, e.position);
        break;
      case Kind::Move:
        to.TouchMove(e.id, e.position);
        break;
      case Kind::Up:
        to.TouchUp(e.id, e.position);
        break;
      case Kind::Cancel:
        to.TouchCancel(e.id);
        break;
      case Kind::KeyDown:
        to.KeyDown(e.key);
        break;
      case Kind::KeyUp:
        to.KeyUp(e.key);
        break;
      case Kind::Scroll:
        to.Scroll(e.position.y);
        break;
    }
  }
}

std::string Milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000.0);
  return text;
}
}  // namespace

double FrameTimes::Percentile(double fraction) const {
  if (seconds_.empty()) return 0.0;
  // Works on a copy, because nth_element reorders its input and the recorded times must keep their
  // order.
  std::vector<double> sorted = seconds_;
  // Nearest rank: the k-th smallest, k = ceil(fraction * n), at least 1.
  const double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(sorted.size()));
  // Turns the rank into an index from 0. Of 10 times, 0.5 gives rank 5 and index 4, and 0.95 gives
  // 9.5, rounded up to rank 10 and index 9, the longest. A fraction of 0 is raised to rank 1, the
  // shortest.
  const std::size_t k = std::clamp<std::size_t>(static_cast<std::size_t>(rank), 1, sorted.size()) - 1;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
  return sorted[k];
}

std::string FrameReport(const FrameTimes& frames, const FrameTimes& busy, const FrameTimes& drawnBusy) {
  const auto line = [](const char* what, const FrameTimes& times) {
    return std::string(what) + ": median " + Milliseconds(times.Percentile(0.5)) + ", 95th percentile " +
           Milliseconds(times.Percentile(0.95)) + ", 99th percentile " + Milliseconds(times.Percentile(0.99));
  };
  std::string report = line("frame time", frames) + " (" + std::to_string(frames.Count()) + " frames)";
  if (busy.Count() > 0) report += "; " + line("busy", busy);
  if (drawnBusy.Count() > 0) {
    report +=
        "; " + line("busy when drawn", drawnBusy) + " (" + std::to_string(drawnBusy.Count()) + " frames)";
  }
  return report;
}

std::string LongFrameReport(const std::string& what, const LongFrame& frame) {
  const engine::FrameProfile& profile = frame.profile;
  std::string report = what + ": " + Milliseconds(frame.seconds) + " (frame " + std::to_string(profile.frame);
  if (!profile.built.empty()) report += ", '" + profile.built + "' built";
  if (!profile.activated.empty()) report += ", '" + profile.activated + "' activated";
  report += ")";
  // The steps that took time, longest first, and what the platform took
  // besides (reading input, presenting the frame).
  std::vector<int> steps;
  double counted = 0.0;
  for (int step = 0; step < engine::FrameProfile::StepCount; ++step) {
    // Adds up the steps too short to be listed as well, so they are not part of "the rest" and the
    // printed numbers can sum to less than the frame. Only steps of 0.5 ms or more are listed.
    counted += profile.seconds[step];
    if (profile.seconds[step] >= 0.0005) steps.push_back(step);
  }
  std::sort(steps.begin(), steps.end(),
            [&](int a, int b) { return profile.seconds[a] > profile.seconds[b]; });
  char number[32];
  const char* separator = ": ";
  for (const int step : steps) {
    std::snprintf(number, sizeof number, " %.2f", profile.seconds[step] * 1000.0);
    report += separator + std::string(engine::FrameProfile::StepName(step)) + number;
    separator = ", ";
  }
  // What the steps leave over: 41.20 ms with steps summing to 36.10 gives 5.10. Held at 0 in case
  // the steps sum to more than the busy time.
  std::snprintf(number, sizeof number, " %.2f ms", std::max(0.0, frame.seconds - counted) * 1000.0);
  report += separator + std::string("the rest") + number;
  return report;
}

std::string DrawnReport(long long drawn, long long skipped) {
  return "frames drawn: " + std::to_string(drawn) + ", skipped: " + std::to_string(skipped);
}

// Entry 0 goes out in the next frame. Missing entries are added empty, and an empty one is a frame
// without scripted input.
engine::InputEvents& SteeredPlatform::InputAt(std::size_t framesAhead) {
  while (queued_.size() <= framesAhead) queued_.emplace_back();
  return queued_[framesAhead];
}

void SteeredPlatform::PressKey(engine::Key key) {
  // Read before InputAt lengthens the queue. With 2 entries waiting, the key goes down in entry 2
  // and up in entry 3, so presses never overlap.
  const std::size_t first = queued_.size();
  InputAt(first).KeyDown(key);
  InputAt(first + 1).KeyUp(key);
}

void SteeredPlatform::Tap(engine::Vec2 position) {
  const std::size_t first = queued_.size();
  InputAt(first).TouchDown(kScriptFingerId, position);
  InputAt(first + 1).TouchUp(kScriptFingerId, position);
}

double SteeredPlatform::BeginFrame(engine::InputEvents& events) {
  const Clock::time_point now = Clock::now();
  // The first call has no earlier start to measure from. `drawn_` and `waited_` still describe the
  // frame before this one.
  if (started_ && measuring_) {
    const double seconds = std::chrono::duration<double>(now - frameStart_).count();
    frames_.Add(seconds);
    // Without a pacing wait no busy times are kept, and FrameReport then leaves that part out.
    // With one, a frame of 16.67 ms that waited 10.00 counts as 6.67 busy.
    if (pacingWait_) {
      busy_.Add(std::max(0.0, seconds - waited_));
      if (drawn_) drawnBusy_.Add(std::max(0.0, seconds - waited_));
    }
    KeepLongest(std::max(0.0, seconds - waited_));
  }
  started_ = true;
  frameStart_ = now;

  // The real platform fills in its events first; scripted ones follow in the same frame.
  const double duration = inner_.BeginFrame(events);
  if (!queued_.empty()) {
    Replay(queued_.front(), events);
    queued_.pop_front();
  }
  // The fixed step changes only what the engine is told; the times measured above stay real.
  return fixedStep_ ? kFixedStep : duration;
}

void SteeredPlatform::EndFrame() {
  inner_.EndFrame();
  drawn_ = true;
  EndMeasuredFrame();
}

void SteeredPlatform::EndUndrawnFrame() {
  inner_.EndUndrawnFrame();
  drawn_ = false;
  EndMeasuredFrame();
}

void SteeredPlatform::EndMeasuredFrame() {
  // Asked after the inner platform has ended the frame, since the wait happens in there. The
  // profile is copied now for use in the next BeginFrame.
  waited_ = pacingWait_ ? pacingWait_() : 0.0;
  if (profiled_) ended_ = profiled_->LastFrameProfile();
}

void SteeredPlatform::KeepLongest(double busySeconds) {
  if (busySeconds > longest_.seconds) longest_ = {busySeconds, ended_};
  if (!ended_.built.empty()) opening_ = true;
  // The activating frame sets the count to 3, and the next three take it to 2, 1 and 0, so four
  // frames count from the activation on.
  if (!ended_.activated.empty()) {
    opening_ = true;
    openingFramesLeft_ = kOpeningFramesAfterActivation;
    ++sceneChanges_;
  } else if (openingFramesLeft_ > 0) {
    --openingFramesLeft_;
  }
  if (opening_ && busySeconds > longestOpening_.seconds) longestOpening_ = {busySeconds, ended_};
  // Closed only after the comparison above, so that the frame reaching 0 still counts. The count
  // then goes to -1, not 0, because at 0 an opening begun by a build would be closed before its
  // activation came.
  if (openingFramesLeft_ == 0) {
    opening_ = false;
    openingFramesLeft_ = -1;
  }
}

}  // namespace app
