// Authoring aid: the Space key saves a high-resolution screenshot, 50 times
// the screen's size in each direction (or as much of that as a picture may
// hold), always to the same file.
#pragma once

#include <string>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace tilepath {

class ScreenRecorder : public engine::ComponentOf<ScreenRecorder> {
 public:
  // The file every capture overwrites (its folder is made when missing);
  // empty: kFileName in the engine's data folder.
  std::string filePath;

  static constexpr const char* kFileName = "recording.png";
  static constexpr int kMultiplier = 50;
  // The longest side a capture may have, in pixels.
  static constexpr int kMaxSide = 8192;

  // The multiplier a capture of a `screen`-sized frame uses: `wanted`, or
  // the largest that keeps both sides within kMaxSide (at least 1).
  static int CappedMultiplier(engine::IVec2 screen, int wanted);
  std::string CapturePath() const;

 protected:
  void Update() override;
};

}  // namespace tilepath
