// TrueType fonts for the UI: loading (a broken file is refused with a reason,
// never trusted), metrics and advances at a pixel size, and glyph coverage
// bitmaps, plus a glyph atlas that packs those bitmaps into one picture for
// the renderer. No GL here: the platform's UI drawing uploads the atlas. Text
// is UTF-8, read by engine/utf8.hpp.
//
// Sizes are em sizes in pixels: a 48 px font has an em square 48 pixels high.
// Vertical positions are y up from the baseline: ascent above it is positive,
// descent below it negative.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/utf8.hpp"

namespace engine {

struct FontMetrics {
  float ascent = 0.0f;      // pixels above the baseline
  float descent = 0.0f;     // negative: pixels below the baseline
  float lineHeight = 0.0f;  // baseline to baseline
};

// A glyph's coverage, 0 to 255 per pixel, rows from the top. The bitmap's top
// left lies `left` pixels right of the pen and `top` pixels above the
// baseline.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> coverage;
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Loads a TrueType (.ttf) file; nullptr and `error` when it cannot be read
  // or is not a sound TrueType font.
  static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
  static std::unique_ptr<Font> FromBytes(std::string bytes, std::string& error);

  // The game's font, fonts/DejaVuSans.ttf in the running engine's content
  // folder, loaded on first use. nullptr when it is missing or broken (logged
  // once per folder); text is then not drawn.
  static const Font* Default();

  FontMetrics Metrics(float pixelSize) const;
  // True when the font has an outline of its own for `c` (not the missing-
  // glyph box).
  bool HasGlyph(char32_t c) const;
  // Pen advance of `c`, in pixels.
  float Advance(char32_t c, float pixelSize) const;
  // Spacing adjustment between `left` and `right` set side by side (usually
  // zero or negative), in pixels.
  float Kerning(char32_t left, char32_t right, float pixelSize) const;
  // Width of a line of UTF-8 text: advances plus kerning.
  float Measure(std::string_view text, float pixelSize) const;
  float Measure(const std::u32string& text, float pixelSize) const;

  // The coverage bitmap of `c` at `pixelSize`; empty for blank glyphs
  // (spaces) and for glyphs whose outlines are broken.
  GlyphBitmap Rasterise(char32_t c, float pixelSize) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Glyph bitmaps of one font at integer pixel sizes, packed in rows into one
// single-channel picture (rows from the top). The picture starts small and
// doubles as glyphs arrive, up to a largest side; when even that is full it is
// emptied and packing starts again, which moves every glyph: callers that
// hold glyphs from before then look them up again (see Generation). The
// fonts must outlive the atlas.
class GlyphAtlas {
 public:
  struct Glyph {
    int x = 0, y = 0;           // the bitmap's top left in the picture
    int width = 0, height = 0;  // 0: nothing to draw (a space)
    int left = 0, top = 0;      // as in GlyphBitmap
    float advance = 0.0f;       // pen advance in pixels
  };

  explicit GlyphAtlas(int initialSide = 256, int maxSide = 2048);

  // The glyph of `c` at `pixelSize`, baked on first use; nullptr when its
  // bitmap cannot fit even into an empty picture of the largest size.
  const Glyph* Find(const Font& font, char32_t c, int pixelSize);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  // Changes whenever glyphs that were handed out move (the picture was
  // emptied).
  std::uint64_t Generation() const { return generation_; }
  // Rows changed since the last call to TakeDirtyRows, as [first, end); the
  // whole picture after it grew or was emptied. Empty when nothing changed.
  struct Rows {
    int first = 0;
    int end = 0;
    bool resized = false;  // the picture's size changed: upload all of it
  };
  Rows TakeDirtyRows();
  std::size_t GlyphCount() const { return glyphs_.size(); }

 private:
  bool Place(int width, int height, int& x, int& y);
  bool Grow(int neededWidth);
  void Clear();
  void MarkDirty(int first, int end);

  int width_;
  int height_;
  int maxSide_;
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::unordered_map<const Font*, std::uint32_t> fontIds_;
  // The shelf being filled: its top, its height and how far along it is.
  int shelfY_ = 0;
  int shelfHeight_ = 0;
  int shelfX_ = 0;
  std::uint64_t generation_ = 0;
  Rows dirty_{0, 0, true};
};

}  // namespace engine
