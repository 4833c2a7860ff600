#include "app/steered_platform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {
// The finger the scripts tap with: far from the ids of real fingers and of
// the mouse.
constexpr int kScriptFingerId = 1'000'000;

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
  std::vector<double> sorted = seconds_;
  // Nearest rank: the k-th smallest, k = ceil(fraction * n), at least 1.
  const double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(sorted.size()));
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

std::string DrawnReport(long long drawn, long long skipped) {
  return "frames drawn: " + std::to_string(drawn) + ", skipped: " + std::to_string(skipped);
}

engine::InputEvents& SteeredPlatform::InputAt(std::size_t framesAhead) {
  while (queued_.size() <= framesAhead) queued_.emplace_back();
  return queued_[framesAhead];
}

void SteeredPlatform::PressKey(engine::Key key) {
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
  if (started_ && measuring_) {
    const double seconds = std::chrono::duration<double>(now - frameStart_).count();
    frames_.Add(seconds);
    if (pacingWait_) {
      busy_.Add(std::max(0.0, seconds - waited_));
      if (drawn_) drawnBusy_.Add(std::max(0.0, seconds - waited_));
    }
  }
  started_ = true;
  frameStart_ = now;

  const double duration = inner_.BeginFrame(events);
  if (!queued_.empty()) {
    Replay(queued_.front(), events);
    queued_.pop_front();
  }
  return fixedStep_ ? kFixedStep : duration;
}

void SteeredPlatform::EndFrame() {
  inner_.EndFrame();
  drawn_ = true;
  waited_ = pacingWait_ ? pacingWait_() : 0.0;
}

void SteeredPlatform::EndUndrawnFrame() {
  inner_.EndUndrawnFrame();
  drawn_ = false;
  waited_ = pacingWait_ ? pacingWait_() : 0.0;
}

}  // namespace app
