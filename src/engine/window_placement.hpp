// Where a desktop window opens again: the place and size a run remembered
// (in the preference file, which anyone may edit) are used only when they
// still fit the displays there are now.
#pragma once

#include <vector>

namespace engine {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

inline constexpr int kSmallestWindow = 64;
inline constexpr int kLargestWindow = 16384;

// Whether a remembered size may be used: from kSmallestWindow to
// kLargestWindow each way.
bool UsableWindowSize(int w, int h);
// Whether a window at `kept` (of a usable size) has its centre on one of
// `displays`: a second monitor may be gone. Whatever the numbers, the
// arithmetic never overflows.
bool CentreOnADisplay(const PixelRect& kept, const std::vector<PixelRect>& displays);

}  // namespace engine
