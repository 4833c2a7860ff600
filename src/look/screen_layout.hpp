// The shapes the game's screens are laid out in, and the sizes every
// display keeps to.
//
// A canvas is laid out in units: at least 1080 across the screen's shorter
// side and 1920 along its longer one, grown along one of them to the
// screen's own shape (CanvasSizeFor), so nothing is left over at the sides.
// A display that looks different held upright and held sideways keeps both
// placements of its rectangles in a ShapeLayout, which switches between them
// whenever the window turns.
//
// Touch targets: a button is at least kMinTouchUnits on its shorter side,
// which is 44 CSS pixels (about 7 mm) on a phone whose shorter side is 360
// CSS pixels or more, at any pixel ratio and held either way. Every new
// button should keep to it.
#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace tilepath {

inline constexpr float kLayoutShortSide = 1080.0f;
inline constexpr float kLayoutLongSide = 1920.0f;

inline constexpr float kMinTouchCssPixels = 44.0f;
// The narrowest phone screen laid out for, in CSS pixels.
inline constexpr float kNarrowestCssPixels = 360.0f;
inline constexpr float kMinTouchUnits = kLayoutShortSide * kMinTouchCssPixels / kNarrowestCssPixels;

// Wider than tall.
bool IsLandscape(engine::IVec2 screen);
// The canvas, in units, for a screen of `screen` pixels.
engine::Vec2 CanvasSizeFor(engine::IVec2 screen);
// The size in CSS pixels of a rectangle of screen pixels, on a screen with
// `pixelRatio` device pixels per CSS pixel.
engine::Vec2 CssSize(const engine::Rect& pixels, float pixelRatio);

// The level's display: a band across the top when upright, two columns at
// the sides when held sideways.
inline constexpr float kHudBandHeight = 300.0f;
inline constexpr float kHudColumnWidth = 400.0f;
// Upright, the band at the screen's foot that the hint button stands in.
inline constexpr float kHudFootHeight = 240.0f;
// The part of the screen the level's display leaves to the board, as shares
// of the screen (0 to 1, y up).
engine::Rect BoardArea(engine::IVec2 screen);

// Where a rectangle goes: anchors and offsets as RectTransform has them, and
// a uniform scale.
struct Placement {
  engine::Vec2 anchorMin{0.5f};
  engine::Vec2 anchorMax{0.5f};
  engine::Vec2 offsetMin{0.0f};
  engine::Vec2 offsetMax{0.0f};
  float scale = 1.0f;

  // A rectangle of `size` whose centre is `at` from the point `anchor`.
  static Placement At(engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 at);
  // Stretched between two anchors, with offsets from them.
  static Placement Between(engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                           engine::Vec2 offsetMin = engine::Vec2{0.0f},
                           engine::Vec2 offsetMax = engine::Vec2{0.0f});
  // No size at all: nothing of it is drawn or touched.
  static Placement Hidden();
  Placement Scaled(float by) const;
};

// A component laid out for the screen's size: Fit runs before the first
// frame and again whenever the screen changes size.
class ScreenFitted : public engine::Component {
 public:
  // Lays out for `screen` now.
  void Apply(engine::IVec2 screen);

 protected:
  virtual void Fit(engine::IVec2 screen) = 0;
  void Awake() override;
  void Update() override;

 private:
  engine::IVec2 applied_{-1, -1};
};

// On a canvas's object: sets the canvas's size for the screen and places
// every rectangle it knows for the screen's shape, before the first frame
// and again whenever the screen changes size.
class ShapeLayout : public engine::ComponentOf<ShapeLayout, ScreenFitted> {
 public:
  struct Entry {
    engine::Ref<engine::RectTransform> rect;
    Placement upright;
    Placement sideways;
  };
  std::vector<Entry> entries;

  void Add(engine::RectTransform& rect, const Placement& upright, const Placement& sideways);

 protected:
  void Fit(engine::IVec2 screen) override;
};

}  // namespace tilepath
