// Frame tasks: C++20 coroutines started on a component.
//
//   Task Blink() {
//     while (true) {
//       co_await WaitSeconds(0.5f);
//       Toggle();
//       co_await NextFrame();
//     }
//   }
//   StartTask(Blink());
//
// The first step runs inside StartTask. A task that waits one frame resumes
// in the next frame's frame-task phase; one that waits s seconds resumes in
// the first frame whose time (taken at the start of the frame) is at least s
// later than the time of the frame in which it began to wait. Tasks step in
// the order they were started. All tasks of a component stop when it is
// destroyed, when its object becomes inactive, or on StopAllTasks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/coro.hpp"

namespace engine {

class Component;

namespace detail {
// Coroutine frames of frame tasks come from free lists by size, so that the
// many short tasks a move starts (one slide per block and cell) cost no
// trip to the general allocator once the game has warmed up.
void* AllocateTaskFrame(std::size_t size);
void FreeTaskFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

struct WakeCondition {
  enum class Kind { NextFrame, Seconds, Until } kind = Kind::NextFrame;
  double seconds = 0.0;
  std::function<bool()> until;
};

class Task {
 public:
  struct promise_type {
    static void* operator new(std::size_t size) { return detail::AllocateTaskFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeTaskFrame(frame, size); }
    WakeCondition wake;
    Task get_return_object() { return Task(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle handle) : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, nullptr); }

 private:
  Handle handle_ = nullptr;
};

namespace detail {
struct WakeAwaiter {
  WakeCondition condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle handle) { handle.promise().wake = std::move(condition); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits until the next frame.
inline detail::WakeAwaiter NextFrame() { return {WakeCondition{WakeCondition::Kind::NextFrame, 0.0, {}}}; }
// Waits until at least `seconds` of game time have passed.
inline detail::WakeAwaiter WaitSeconds(double seconds) {
  return {WakeCondition{WakeCondition::Kind::Seconds, seconds, {}}};
}
// Checks `condition` once per frame, from the next frame on, and resumes in
// the first frame in which it holds.
inline detail::WakeAwaiter WaitUntil(std::function<bool()> condition) {
  return {WakeCondition{WakeCondition::Kind::Until, 0.0, std::move(condition)}};
}

// Observes one started task.
class TaskHandle {
 public:
  struct State {
    bool finished = false;  // ran to its end or was stopped
    bool stopRequested = false;
  };
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  bool Running() const { return state_ && !state_->finished; }
  // Stops the task; it takes no further step.
  void Stop() const {
    if (state_) state_->stopRequested = true;
  }

 private:
  std::shared_ptr<State> state_;
};

// Waits until another task has finished.
inline detail::WakeAwaiter WaitFor(TaskHandle task) {
  return WaitUntil([task] { return !task.Running(); });
}

}  // namespace engine
