/*
 * Buffers timed marks under one mutex until the first print, then lets later marks write straight
 * to standard error. The flag, origin and main thread are set once, when the single Timeline is
 * built, so they are read without the lock.
 */
#include "engine/timeline.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  const char* what;
  Clock::time_point when;
  std::thread::id thread;
};

struct Timeline {
  // Made while the program's statics are (before main).
  Clock::time_point origin = Clock::now();
  bool on = [] {
    const char* value = std::getenv("TILEPATH_TIMELINE");
    return value && std::strcmp(value, "1") == 0;
  }();
  std::thread::id mainThread = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<Entry> entries;
  bool printed = false;
};

Timeline& TheTimeline() {
  static Timeline timeline;
  return timeline;
}

void Print(const Timeline& t, const Entry& entry) {
  const std::chrono::duration<double, std::milli> ms = entry.when - t.origin;
  std::fprintf(stderr, "timeline %7.1f ms  %s%s\n", ms.count(), entry.what,
               entry.thread == t.mainThread ? "" : " (on a thread)");
  std::fflush(stderr);
}

// The origin is taken before main even when nothing marks until later.
[[maybe_unused]] const Timeline& kStarted = TheTimeline();

}  // namespace

bool TimelineOn() { return TheTimeline().on; }

void Mark(const char* what) {
  Timeline& t = TheTimeline();
  if (!t.on) return;
  // The clock is read before the lock, so waiting for another thread does not count; marks of two
  // threads may be stored slightly out of time order.
  const Entry entry{what, Clock::now(), std::this_thread::get_id()};
  const std::lock_guard lock(t.mutex);
  if (t.printed) {
    Print(t, entry);
  } else {
    t.entries.push_back(entry);
  }
}

void PrintTimeline() {
  Timeline& t = TheTimeline();
  if (!t.on) return;
  const std::lock_guard lock(t.mutex);
  if (t.printed) return;
  // Set under the lock that Mark takes, so a mark is either in the list printed here or prints
  // itself afterwards.
  t.printed = true;
  for (const Entry& entry : t.entries) Print(t, entry);
  t.entries.clear();
}

}  // namespace engine
