// What a frame would show, written down as plain bytes: the screen size, and
// for every active object of the running scenes, in hierarchy order, what its
// enabled cameras, lights, mesh renderers (with their transforms and
// materials), playing particles and interface graphics (canvases, rectangles
// on the screen, images, texts, button tints) hold: every kind on
// DrawnKinds (drawn.hpp), with every field its renderer reads. Two frames
// with equal digests draw the same picture, so the engine draws a frame only
// when its digest differs from the last drawn one.
//
// The texture offsets and transforms of mesh renderers marked as ambient
// motion (a belt's slow scroll, turning sails) are written down apart: a
// frame in which only they changed may be drawn at a lower rate (Engine,
// kAmbientFramesPerSecond).
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Engine;

class FrameDigest {
 public:
  // Replaces the digest with the engine's frame as it stands.
  void Take(const Engine& engine);
  bool operator==(const FrameDigest& other) const {
    return bytes_ == other.bytes_ && ambient_ == other.ambient_;
  }
  // Equal but for the ambient motion.
  bool SameStill(const FrameDigest& other) const { return bytes_ == other.bytes_; }
  std::size_t Size() const { return bytes_.size() + ambient_.size(); }

 private:
  std::vector<std::byte> bytes_;
  std::vector<std::byte> ambient_;
};

}  // namespace engine
