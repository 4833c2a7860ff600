// How a level's camera frames its board: looking down on it at one angle,
// so that it reads as 3D, and standing where the board and its map roads
// fill the part of the screen the level's display leaves free (BoardArea),
// whatever the screen's shape. A resting wrecking ball hangs out of sight:
// the narrowest field of view that hides every ball and its chain is used,
// never narrower than the one that keeps the board's perspective the same
// on every phone.
#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "look/screen_layout.hpp"

namespace tilepath {

inline constexpr float kViewPitch = 58.0f;  // degrees below the horizon
inline constexpr float kLeastFieldOfView = 50.0f;
// Upright screens: at least this half angle across the screen.
inline constexpr float kLeastHalfWidth = 24.0f;
// The share of the free area's width and height (each) kept clear at its
// edges, so nothing touches them.
inline constexpr float kFramingMargin = 0.025f;

// Something that must stay out of sight: a thick line (a ball resting on
// its chain).
struct HiddenLine {
  engine::Vec3 from;
  engine::Vec3 to;
  float radius = 0.0f;
};

struct BoardView {
  engine::Vec3 position;
  engine::Quat rotation;
  float fieldOfView = kLeastFieldOfView;  // vertical, degrees
};

// The points the camera shows in full: the board's plate (`plate`, standing
// at `plateAt`) down to a little under its top, the grid up over the
// bridges, and every map road's cell up over a barrier on a bridge.
std::vector<engine::Vec3> BoardOutline(const engine::Mesh& plate, const engine::Vec3& plateAt,
                                       engine::IVec2 size, const std::vector<engine::IVec2>& mapRoadCells);

// Frames `outline` in `area` (shares of the screen, y up) of a screen
// `aspect` (width / height) wide, with everything in `hidden` out of sight.
BoardView FrameBoard(const std::vector<engine::Vec3>& outline, const std::vector<HiddenLine>& hidden,
                     float aspect, const engine::Rect& area);

// Whether a ball of `radius` at `centre` shows anywhere on a screen of
// `aspect` seen through `view`.
bool InView(const BoardView& view, float aspect, const engine::Vec3& centre, float radius);

// On the level's camera: frames the board for the screen before the first
// frame and again whenever the screen changes size.
class BoardFraming : public engine::ComponentOf<BoardFraming, ScreenFitted> {
 public:
  std::vector<engine::Vec3> outline;
  std::vector<HiddenLine> hidden;
  // The part of the screen the board fills, for a screen of that size (the
  // level's display leaves BoardArea; the editor's leaves its own).
  engine::Rect (*area)(engine::IVec2 screen) = BoardArea;
  // Canvas units kept free at the foot of the board's area, upright and
  // sideways, for a panel lying there (a level's tip): the board is framed
  // above it, so the panel covers none of it.
  float footUpright = 0.0f;
  float footSideways = 0.0f;

 protected:
  void Fit(engine::IVec2 screen) override;
};

}  // namespace tilepath
