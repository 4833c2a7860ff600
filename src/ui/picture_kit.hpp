// Pictures drawn by code for the game's screens: white shapes with soft
// edges, tinted by the Image that shows them. The menu, the level's display
// and the help pages share them, so that a star or an arrow looks the same
// everywhere.
#pragma once

#include <functional>
#include <memory>

#include "engine/math.hpp"
#include "engine/render.hpp"

namespace tilepath {

using Shape = std::function<bool(engine::Vec2)>;  // a point in the unit square, y up

// Rasterises `inside` into a size x size white picture whose opacity is the
// covered share of each pixel; drawn when its pixels are first asked for.
std::shared_ptr<const engine::Texture> Picture(const Shape& inside, int size = 128);

bool InBox(engine::Vec2 p, engine::Vec2 min, engine::Vec2 max);
bool InCircle(engine::Vec2 p, engine::Vec2 centre, float radius);
bool InRing(engine::Vec2 p, engine::Vec2 centre, float inner, float outer);
// Within `halfWidth` of the segment a-b.
bool OnSegment(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b, float halfWidth);
bool InTriangle(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b, engine::Vec2 c);
// The five-pointed star of the game's points, `grow` wider than its face
// (a negative grow shrinks it).
bool InStar(engine::Vec2 p, float grow = 0.0f);

// Made once per run and shared.
struct GamePictures {
  std::shared_ptr<const engine::Texture> star;         // an earned star
  std::shared_ptr<const engine::Texture> starOutline;  // a star not earned (yet)
  // Fat arrows pointing along the swipes, indexed like kSwipeSteps: right,
  // left, up, down.
  std::shared_ptr<const engine::Texture> arrows[4];
  std::shared_ptr<const engine::Texture> hand;        // a hand pointing up, the finger swiping
  std::shared_ptr<const engine::Texture> tile;        // a block seen from above, its road running across
  std::shared_ptr<const engine::Texture> tileTurned;  // the same block a quarter turn on: its road upright
  std::shared_ptr<const engine::Texture> rotor;       // the field kinds, as on the help page
  std::shared_ptr<const engine::Texture> stopper;
  std::shared_ptr<const engine::Texture> teleporter;
  std::shared_ptr<const engine::Texture> wreckingBall;
  std::shared_ptr<const engine::Texture> belt;
};
const GamePictures& SharedPictures();

}  // namespace tilepath
