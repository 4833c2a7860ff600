// A content folder of its own for tests that play levels and must not change
// when the shipped levels do: one world of twelve small levels, and a link to
// the shipped fonts. Level 4 cannot be solved, level 7 takes two swipes (right,
// then down), every other level is the drop level: two loose pieces above two
// gaps in a road, solved by one swipe down (left or right slides them along
// the top row without solving it). Removed with the object.
#pragma once

#include <string>

#include "support/headless_engine.hpp"

namespace test {

class TinyWorld {
 public:
  static constexpr int kHopelessLevel = 4;
  static constexpr int kTwoSwipeLevel = 7;

  TinyWorld();
  const std::string& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_;
};

}  // namespace test
