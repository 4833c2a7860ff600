/*
 * Turns the screen's pixel size into a canvas size in layout units and places rectangles for its
 * shape. Awake and Update read the engine's screen size and go through Apply to Fit, which
 * ShapeLayout uses to copy one of two stored placements into each rectangle. BoardArea divides by
 * the same canvas size, so its shares match the layout.
 */
#include "look/screen_layout.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace tilepath {

using engine::IVec2;
using engine::Rect;
using engine::Vec2;

bool IsLandscape(IVec2 screen) { return screen.x > screen.y; }

Vec2 CanvasSizeFor(IVec2 screen) {
  // At least one pixel a side, so a zero-sized window can't make the scale zero and the division
  // below fail.
  const Vec2 size(static_cast<float>(std::max(1, screen.x)), static_cast<float>(std::max(1, screen.y)));
  const Vec2 least =
      IsLandscape(screen) ? Vec2{kLayoutLongSide, kLayoutShortSide} : Vec2{kLayoutShortSide, kLayoutLongSide};
  // The smaller ratio keeps both sides at or above their least: 720 by 1600 gives min(0.667,
  // 0.833), so a canvas of 1080 by 2400.
  const float scale = std::min(size.x / least.x, size.y / least.y);
  return size / scale;
}

Vec2 CssSize(const Rect& pixels, float pixelRatio) { return pixels.Size() / std::max(pixelRatio, 0.01f); }

Rect BoardArea(IVec2 screen) {
  const Vec2 canvas = CanvasSizeFor(screen);
  if (IsLandscape(screen)) {
    const float side = kHudColumnWidth / canvas.x;
    return Rect{{side, 0.0f}, {1.0f - side, 1.0f}};
  }
  return Rect{{0.0f, kHudFootHeight / canvas.y}, {1.0f, 1.0f - kHudBandHeight / canvas.y}};
}

Placement Placement::At(Vec2 anchor, Vec2 size, Vec2 at) {
  Placement placement;
  placement.anchorMin = anchor;
  placement.anchorMax = anchor;
  placement.offsetMin = at - size * 0.5f;
  placement.offsetMax = at + size * 0.5f;
  return placement;
}

Placement Placement::Between(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) {
  Placement placement;
  placement.anchorMin = anchorMin;
  placement.anchorMax = anchorMax;
  placement.offsetMin = offsetMin;
  placement.offsetMax = offsetMax;
  return placement;
}

Placement Placement::Hidden() {
  Placement placement;
  placement.scale = 0.0f;
  return placement;
}

Placement Placement::Scaled(float by) const {
  Placement placement = *this;
  // Replaces the scale, not multiplies it: Scaled(0.5) twice is still 0.5.
  placement.scale = by;
  return placement;
}

void ScreenFitted::Apply(IVec2 screen) {
  applied_ = screen;
  Fit(screen);
}

void ScreenFitted::Awake() { Apply(engine::Engine::Current().ScreenSize()); }

void ScreenFitted::Update() {
  const IVec2 screen = engine::Engine::Current().ScreenSize();
  if (screen != applied_) Apply(screen);
}

void ShapeLayout::Add(engine::RectTransform& rect, const Placement& upright, const Placement& sideways) {
  // Only stored here; a rectangle added after Awake stays unplaced until the screen changes size
  // or Apply is called.
  entries.push_back({&rect, upright, sideways});
}

void ShapeLayout::Fit(IVec2 screen) {
  if (auto* canvas = GetComponent<engine::Canvas>()) canvas->referenceSize = CanvasSizeFor(screen);
  const bool sideways = IsLandscape(screen);
  for (Entry& entry : entries) {
    if (!entry.rect) continue;
    const Placement& p = sideways ? entry.sideways : entry.upright;
    engine::RectTransform& rect = *entry.rect;
    rect.anchorMin = p.anchorMin;
    rect.anchorMax = p.anchorMax;
    rect.offsetMin = p.offsetMin;
    rect.offsetMax = p.offsetMax;
    rect.GetObject().SetLocalScale({p.scale, p.scale, 1.0f});
  }
}

}  // namespace tilepath
