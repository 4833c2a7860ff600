// The picture of a scene's backdrop (MeshRenderer::backdrop): its renderers
// drawn once, upside down (its rows from the top, see Copy), into an
// offscreen buffer of the screen's size, with the screen's
// multisampling, and copied onto the screen every frame before the rest is
// drawn over it. What does not move then costs one copy of the screen a
// frame, whatever it holds (a software rasteriser pays for every layer of
// pixels: with Mesa's llvmpipe at 1080x1920 on 2 cores the setting of a
// level drawn as it is, ground, fields, trees and sky, cost about 12 ms a
// frame more than the board alone; its picture copied, about 5 ms).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/gl/gl.hpp"
#include "engine/math.hpp"

namespace engine {

class BackdropPicture {
 public:
  BackdropPicture() = default;
  BackdropPicture(const BackdropPicture&) = delete;
  BackdropPicture& operator=(const BackdropPicture&) = delete;
  ~BackdropPicture();

  // Whether the picture was drawn from what `key` describes (the view, the
  // light, the backdrop's renderers, the size) and can be shown as it is.
  bool Holds(const std::vector<std::byte>& key) const { return drawn_ && key == key_; }

  // Binds the picture's buffer, made for `size` pixels and `samples` samples
  // (0: none), cleared to `clear` and the far plane, for drawing into upside
  // down (the view turned over in y); false when
  // the driver cannot make it (then nothing is bound and the picture is
  // gone).
  bool Begin(IVec2 size, int samples, const Vec4& clear);
  // Ends drawing: the picture now holds what `key` describes, and
  // `framebuffer` is bound again.
  void End(const std::vector<std::byte>& key, GLuint framebuffer);
  // Forgets the picture (the next Holds is false).
  void Drop() { drawn_ = false; }

  // Compiles the shaders that show the picture, the first time; false, with
  // `error` the first time, when the driver refuses them.
  bool Link(std::string& error);
  // Copies the picture onto the whole bound framebuffer, pixel for pixel,
  // leaving its depth as it is: false when a copy cannot do that (a `fade`
  // above 0 darkens it, a framebuffer with samples); Show does.
  bool Copy(float fade);
  // Draws the picture over the whole bound framebuffer like Copy, darkened
  // by `fade` as the scene's programs darken the rest. Needs Link.
  void Show(float fade);
  // The picture's depth (window depth, 0 to 1), one texel a pixel, upside
  // down like the picture; 0 before the first Begin.
  GLuint DepthTexture() const { return depth_; }

  // How many times the picture was drawn (for reports and tests).
  int Draws() const { return draws_; }

 private:
  void Release();
  // Whether the driver takes pictures in BGRA byte order (and has not
  // refused to draw into one).
  bool OffersBgra();

  IVec2 size_{0};
  int samples_ = -1;
  GLuint texture_ = 0;      // the picture
  GLuint framebuffer_ = 0;  // onto the texture
  GLuint depth_ = 0;        // without samples: the texture's depth
  GLuint sampled_ = 0;      // with samples: drawn here, then resolved
  GLuint sampledBuffers_[2] = {0, 0};
  GLuint program_ = 0;
  GLuint vertexArray_ = 0;
  GLint fadeUniform_ = -1;
  GLint pictureUniform_ = -1;
  bool failed_ = false;
  bool bgra_ = false;
  bool bgraRefused_ = false;
  int bgraOffered_ = -1;  // unknown
  bool drawn_ = false;
  std::vector<std::byte> key_;
  int draws_ = 0;
};

}  // namespace engine
