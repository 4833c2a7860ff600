// Draws the user interface over the frame: every enabled canvas in drawing
// order, and on each its images (plain or rounded rectangles, pictures, fill
// bars) and text labels, blended, with no depth test.
//
// Text is drawn from a glyph atlas baked at the size the text has on the
// screen in pixels (font size x canvas scale x the objects' scale), so it is
// sharp at any resolution; labels are single lines, aligned left, centre or
// right and centred vertically in their rectangle. A non-interactable button
// and what lies inside it are drawn tinted with its disabled tint.
//
// Needs the renderer's GL context for its whole life.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/font.hpp"
#include "engine/gl/gl.hpp"
#include "engine/gl/gl_program.hpp"
#include "engine/math.hpp"

namespace engine {

class Engine;
class Texture;

class UiDraw {
 public:
  // The GL texture of a picture (the renderer's cache; nullptr: a single
  // white texel), and the part of it that the picture fills, from (0, 0);
  // texture 0 leaves the picture out of this frame.
  struct PictureTexture {
    GLuint name = 0;
    Vec2 uvScale{1.0f};
  };
  using TextureLookup = std::function<PictureTexture(const std::shared_ptr<const Texture>&)>;

  UiDraw();
  UiDraw(const UiDraw&) = delete;
  UiDraw& operator=(const UiDraw&) = delete;
  ~UiDraw();

  // Compiles the program every frame needs; false, with `error`, when the
  // driver refuses it. Draw calls it when it has not been called.
  bool Init(std::string& error);
  // Hands that program to the driver without waiting for it: Init, or the
  // first Draw, finishes it.
  void Start();
  // The program for plain rectangles (it samples nothing) is left out of the
  // start: until it is made, the main program draws them with a white
  // picture, which gives the same pixels. Each call does one step of making
  // it: handing it to the driver; then, once the driver is done with it
  // (asked without waiting when it compiles in `parallel`), reading its
  // verdict and, with `warmUp`, drawing nothing with it (see WarmUp). True
  // while steps are left; a program the driver refuses is logged and plain
  // rectangles stay with the main one.
  bool PrepareLater(bool parallel, bool warmUp);
  // Every step at once, waiting for the driver.
  void PrepareAll(bool warmUp);
  // Draws nothing with the main program, once made, in the state of the
  // frames with `picture` bound (see WarmUp).
  void WarmUpMain(GLuint picture);
  // Whether the plain program is made or refused.
  bool PlainSettled() const { return plainSettled_; }
  // Why the interface is not drawn ("" while nothing went wrong).
  const std::string& Failure() const { return failure_; }

  // Collects what the canvases show for a framebuffer of `size` pixels. The
  // canvases are laid out for the engine's screen size and drawn scaled to
  // `size` (a capture larger than the screen), text baked at the larger size.
  //
  // A black rectangle over the whole frame on top of everything (a scene
  // change's cover) is taken out and its opacity returned: drawing the frame
  // darkened by that much gives the same picture without shading every pixel
  // once more (a software rasteriser pays for each), and under a whole
  // cover nothing needs drawing at all.
  float Prepare(const Engine& engine, IVec2 size);
  // The glyphs of what Prepare collected, found (baked into the atlas's
  // pixels, not yet sent) ahead of Draw, which then uses them: work without
  // GL, for a time when the context is busy elsewhere.
  void FindGlyphsAhead();

  // Draws what Prepare collected over the bound framebuffer, darkened by
  // `fade` (0 none, 1 black).
  void Draw(IVec2 size, float fade, const TextureLookup& textureFor);

  // What the last Draw drew.
  struct Stats {
    std::size_t quads = 0;    // rectangles and glyphs
    std::size_t batches = 0;  // draw calls
    std::size_t glyphs = 0;   // glyphs among the quads
  };
  const Stats& LastStats() const { return stats_; }

 private:
  struct Vertex {
    Vec4 positionUv;  // framebuffer pixels (y up), then the picture's uv
    Vec4 colour;
    Vec4 shape;    // offset from the rectangle's centre, and its half size
    float radius;  // of the corners, in pixels
  };
  struct Batch {
    GLuint texture;
    std::size_t first;
    std::size_t count;
    bool plain;  // drawn by the program that samples nothing
  };
  struct Item;

  void Collect(const Engine& engine, float framebufferScale, std::vector<Item>& items) const;
  void PrepareText(std::vector<Item>& items);
  void Build(const std::vector<Item>& items, const TextureLookup& textureFor);
  void AddQuad(GLuint texture, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Vec4& colour, Vec2 centre,
               Vec2 half, float radius, bool glyph);
  void UploadAtlas();
  // The blending and tests the interface is drawn with, and those the scene
  // expects back.
  static void BeginState();
  static void EndState();
  void WarmUp(GLuint program, GLint viewport, GLuint picture);

  GLuint program_ = 0;
  PendingProgram pending_;  // started by Start, not yet asked about
  PendingProgram pendingPlain_;
  bool plainSettled_ = false;  // made, or refused
  GLint viewport_ = -1;
  GLint picture_ = -1;
  GLuint plainProgram_ = 0;  // the variant for plain rectangles, once made
  GLint plainViewport_ = -1;
  GLint fade_ = -1;
  GLint plainFade_ = -1;
  GLuint whiteTexture_ = 0;  // what plain rectangles are given as their picture
  VertexLayout vertexLayout_;
  GLuint sampler_ = 0;
  GLuint atlasTexture_ = 0;
  std::vector<std::uint8_t> atlasRgba_;  // rows on their way to it
  IVec2 atlasTextureSize_{0};
  bool failed_ = false;
  std::string failure_;
  std::unique_ptr<GlyphAtlas> atlas_;
  std::vector<Item> items_;   // what Prepare collected
  bool glyphsFound_ = false;  // for items_, by FindGlyphsAhead
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  Stats stats_;
};

}  // namespace engine
