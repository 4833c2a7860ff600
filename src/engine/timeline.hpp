// A timeline of a start, for finding what delays the first frame: with
// TILEPATH_TIMELINE=1 in the environment, each Mark notes its name, the
// milliseconds since the program began and its thread, and PrintTimeline
// (after the first frame is shown) writes them to standard error, one line
// each, and later marks as they come:
//   timeline   41.2 ms  content loaded
// Without the variable a mark costs one test of a flag. Marks may come from
// any thread.
#pragma once

namespace engine {

bool TimelineOn();
// `what` must outlive the program (a string literal).
void Mark(const char* what);
// Writes the marks so far, once; later calls do nothing.
void PrintTimeline();

}  // namespace engine
