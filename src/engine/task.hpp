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
// trip to the general allocator once the game has warmed up (under
// AddressSanitizer every frame makes that trip: see pool.hpp).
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
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::FreeTaskFrame(frame, size);
    }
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
// Moves a wake condition. Only WaitUntil carries a test: the frame and time
// waits (a slide waits a frame at a time) skip the std::function's move.
inline void MoveWake(WakeCondition& to, WakeCondition&& from) {
  to.kind = from.kind;
  to.seconds = from.seconds;
  if (from.until || to.until) to.until = std::move(from.until);
}

struct WakeAwaiter {
  WakeCondition condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle handle) { MoveWake(handle.promise().wake, std::move(condition)); }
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

namespace detail {
// What a started task shares with its handles. Counted by hand like a Ref's
// life record (everything runs on the main thread, so no atomic counts) and
// recycled through a free list, since every one-cell slide of a block starts
// a task of its own.
struct TaskState {
  int holders = 1;
  bool finished = false;  // ran to its end or was stopped
  bool stopRequested = false;
};
TaskState* NewTaskState();  // with one holder
void FreeTaskState(TaskState* state) noexcept;
}  // namespace detail

// Observes one started task.
class TaskHandle {
 public:
  TaskHandle() = default;
  TaskHandle(const TaskHandle& other) : state_(other.state_) {
    if (state_) ++state_->holders;
  }
  TaskHandle(TaskHandle&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  TaskHandle& operator=(TaskHandle other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~TaskHandle() {
    if (state_ && --state_->holders == 0) detail::FreeTaskState(state_);
  }

  bool Running() const { return state_ && !state_->finished; }
  // Stops the task; it takes no further step.
  void Stop() const {
    if (state_) state_->stopRequested = true;
  }

 private:
  friend class Engine;
  // Takes over the one holder of a new state.
  explicit TaskHandle(detail::TaskState* state) : state_(state) {}
  bool StopRequested() const { return state_->stopRequested; }
  void MarkFinished() const { state_->finished = true; }

  detail::TaskState* state_ = nullptr;
};

// Waits until another task has finished.
inline detail::WakeAwaiter WaitFor(TaskHandle task) {
  return WaitUntil([task] { return !task.Running(); });
}

}  // namespace engine
