#include "engine/window_placement.hpp"

#include <cstdint>

namespace engine {

bool UsableWindowSize(int w, int h) {
  return w >= kSmallestWindow && h >= kSmallestWindow && w <= kLargestWindow && h <= kLargestWindow;
}

bool CentreOnADisplay(const PixelRect& kept, const std::vector<PixelRect>& displays) {
  // In 64 bits: an int plus half an int, or an int plus an int, always fits.
  const std::int64_t x = static_cast<std::int64_t>(kept.x) + kept.w / 2;
  const std::int64_t y = static_cast<std::int64_t>(kept.y) + kept.h / 2;
  for (const PixelRect& display : displays) {
    if (display.w <= 0 || display.h <= 0) continue;
    const std::int64_t left = display.x;
    const std::int64_t top = display.y;
    if (x >= left && x < left + display.w && y >= top && y < top + display.h) return true;
  }
  return false;
}

}  // namespace engine
