/*
 * Turns yes-or-no tests on points of the unit square into white textures with the shape in their
 * alpha. The small tests for boxes, rings, segments, triangles and the star are combined in
 * lambdas, which Picture wraps in a deferred texture; Rasterise calls them back when the pixels
 * are wanted. SharedPictures builds the set once, on its first call, and hands out the same set
 * from then on. A shape may thus run long after the code that made it has returned, so it must
 * hold its data by value.
 */
#include "ui/picture_kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tilepath {

using engine::Vec2;

namespace {

// A pixel whose four corners lie on the same side of the shape's edge is
// taken as wholly in or out (the shapes have no parts thinner than a pixel);
// only the pixels the edge crosses are sampled 3 x 3.
std::vector<std::uint8_t> Rasterise(const Shape& inside, int size) {
  constexpr int kSamples = 3;  // per side, per pixel on the edge
  // Row 0 is the top of the picture while y points up, hence the flip: at size 128, row 0 maps to
  // y = 1 and row 128 to y = 0.
  const auto at = [size](float col, float row) {
    return Vec2(col / static_cast<float>(size), 1.0f - row / static_cast<float>(size));
  };
  const auto corners = static_cast<std::size_t>(size + 1);
  // Neighbouring pixels share corners, so each corner is tested once and kept. At size 128 that is
  // 129 x 129 = 16641 calls of the shape, against 147456 for nine samples in every pixel.
  std::vector<bool> corner(corners * corners);
  for (int row = 0; row <= size; ++row) {
    for (int col = 0; col <= size; ++col) {
      corner[static_cast<std::size_t>(row) * corners + static_cast<std::size_t>(col)] =
          inside(at(static_cast<float>(col), static_cast<float>(row)));
    }
  }
  // All four channels start at 255 and the loop below overwrites just the alpha, so even clear
  // pixels stay white and a soft edge gets no dark fringe when filtered.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4u, 255);
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      const std::size_t c = static_cast<std::size_t>(row) * corners + static_cast<std::size_t>(col);
      const int cornersIn = corner[c] + corner[c + 1] + corner[c + corners] + corner[c + corners + 1];
      int coverage = cornersIn == 4 ? 255 : 0;
      if (cornersIn != 0 && cornersIn != 4) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            // The half moves each sample to the middle of its ninth of the pixel, at 1/6, 1/2 and
            // 5/6 of the side, so no sample repeats a corner already tested.
            hits += inside(at(static_cast<float>(col) + (static_cast<float>(sx) + 0.5f) / kSamples,
                              static_cast<float>(row) + (static_cast<float>(sy) + 0.5f) / kSamples))
                        ? 1
                        : 0;
          }
        }
        // Multiplying before dividing keeps the integer result fine enough: 4 hits of 9 give 1020
        // / 9 = 113, and 9 hits give the full 255.
        coverage = 255 * hits / (kSamples * kSamples);
      }
      rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(col)) *
               4u +
           3] = static_cast<std::uint8_t>(coverage);
    }
  }
  return rgba;
}

}  // namespace

// The lambda copies `inside`, because the reference may be gone by the time the texture is drawn.
std::shared_ptr<const engine::Texture> Picture(const Shape& inside, int size) {
  // Drawn when first shown: the menu's first frame waits only for what it shows.
  return engine::Texture::DrawnOnFirstUse(size, size, [inside, size] { return Rasterise(inside, size); });
}

bool InBox(Vec2 p, Vec2 min, Vec2 max) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}
bool InCircle(Vec2 p, Vec2 centre, float radius) { return glm::distance(p, centre) <= radius; }
bool InRing(Vec2 p, Vec2 centre, float inner, float outer) {
  const float d = glm::distance(p, centre);
  return d >= inner && d <= outer;
}
bool OnSegment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 ab = b - a;
  // t is the place along a-b nearest to p, 0 at a and 1 at b; clamping it rounds the ends, so the
  // shape reaches halfWidth beyond both points. The points a and b must differ, as their squared
  // distance is the divisor.
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::distance(p, a + t * ab) <= halfWidth;
}
// p is inside when it lies on the same side of all three edges. Checking for mixed signs lets the
// corners come in either turning order, and a point exactly on an edge (a zero) counts as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const auto side = [](Vec2 p1, Vec2 p2, Vec2 q) {
    return (p2.x - p1.x) * (q.y - p1.y) - (p2.y - p1.y) * (q.x - p1.x);
  };
  const float d1 = side(a, b, p);
  const float d2 = side(b, c, p);
  const float d3 = side(c, a, p);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

bool InStar(Vec2 p, float grow) {
  const Vec2 d = p - Vec2(0.5f, 0.47f);
  const float angle = std::atan2(d.x, d.y);  // 0 straight up
  const float sector = 2.0f * 3.14159265f / 5.0f;
  // Adding ten sectors keeps fmod's argument positive for the negative angles atan2 gives on the
  // left half. Straight up, the remainder is 0 and t = 1; half a sector (36 degrees) further, t =
  // 0, the notch between two tips.
  const float t = std::fabs(std::fmod(angle + 10.0f * sector, sector) / sector - 0.5f) * 2.0f;  // 1 at a tip
  // The radius runs from 0.20 in a notch to 0.48 at a tip. Squaring t hollows the sides: halfway,
  // at t = 0.5, it is 0.27 and not 0.34.
  const float radius = 0.20f + 0.28f * t * t;
  return glm::length(d) <= radius + grow;
}

namespace {

// An arrow pointing right, turned so that it points along `step`.
std::shared_ptr<const engine::Texture> Arrow(engine::IVec2 step) {
  return Picture([step](Vec2 p) {
    const Vec2 c = p - Vec2(0.5f);
    // Into the arrow's own frame, where it points along +x.
    const Vec2 q = step.x != 0 ? Vec2(c.x * static_cast<float>(step.x), c.y)
                               : Vec2(c.y * static_cast<float>(step.y), c.x);
    const Vec2 r = q + Vec2(0.5f);
    // The shaft runs on to 0.58, past the head's base at 0.52, so no gap shows between them.
    return InBox(r, {0.10f, 0.40f}, {0.58f, 0.60f}) ||
           InTriangle(r, {0.92f, 0.5f}, {0.52f, 0.16f}, {0.52f, 0.84f});
  });
}

bool InTile(Vec2 p) {
  const bool face = InBox(p, {0.12f, 0.12f}, {0.88f, 0.88f});
  const bool road = InBox(p, {0.12f, 0.40f}, {0.88f, 0.60f});
  // Dashes fill the first half of each 0.2 of x: 0.2 to 0.3, 0.4 to 0.5 and so on, the last cut
  // off at the face's edge, 0.88.
  const bool dashes = InBox(p, {0.12f, 0.48f}, {0.88f, 0.52f}) && std::fmod(p.x, 0.2f) < 0.1f;
  return face && (!road || dashes);
}

}  // namespace

const GamePictures& SharedPictures() {
  static const GamePictures pictures = [] {
    GamePictures made;
    made.star = Picture([](Vec2 p) { return InStar(p); });
    // The inner star is 0.07 smaller along every ray from the centre, which leaves a rim of that
    // depth.
    made.starOutline = Picture([](Vec2 p) { return InStar(p) && !InStar(p, -0.07f); });
    const engine::IVec2 steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int i = 0; i < 4; ++i) made.arrows[i] = Arrow(steps[i]);
    made.hand = Picture([](Vec2 p) {
      // A hand pointing up: the finger, the palm below it and the thumb.
      const bool finger = OnSegment(p, {0.46f, 0.52f}, {0.46f, 0.86f}, 0.085f);
      const bool palm = OnSegment(p, {0.40f, 0.20f}, {0.58f, 0.36f}, 0.17f);
      const bool thumb = OnSegment(p, {0.26f, 0.40f}, {0.16f, 0.56f}, 0.07f);
      return finger || palm || thumb;
    });
    made.tile = Picture(InTile);
    made.tileTurned = Picture([](Vec2 p) { return InTile({p.y, p.x}); });
    made.rotor = Picture([](Vec2 p) {
      // Two curved arrows chasing each other round the centre.
      const Vec2 d = p - Vec2(0.5f);
      const float angle = std::atan2(d.y, d.x);
      // Adding a full turn makes the angle positive, and the remainder by half a turn cuts two
      // equal gaps of 0.5 radians, starting at the right and at the left. The heads below fill
      // them; headB is headA turned half round the centre, so both point clockwise.
      const bool ring = InRing(p, {0.5f, 0.5f}, 0.24f, 0.36f) && std::fmod(angle + 6.2832f, 3.1416f) > 0.5f;
      const bool headA = InTriangle(p, {0.72f, 0.62f}, {0.98f, 0.62f}, {0.85f, 0.42f});
      const bool headB = InTriangle(p, {0.28f, 0.38f}, {0.02f, 0.38f}, {0.15f, 0.58f});
      return ring || headA || headB;
    });
    made.stopper = Picture([](Vec2 p) {
      return InRing(p, {0.5f, 0.5f}, 0.30f, 0.42f) || InBox(p, {0.26f, 0.43f}, {0.74f, 0.57f});
    });
    made.teleporter = Picture([](Vec2 p) {
      return InRing(p, {0.5f, 0.5f}, 0.34f, 0.42f) || InRing(p, {0.5f, 0.5f}, 0.18f, 0.25f) ||
             InCircle(p, {0.5f, 0.5f}, 0.07f);
    });
    made.wreckingBall = Picture([](Vec2 p) {
      return InCircle(p, {0.5f, 0.36f}, 0.26f) || OnSegment(p, {0.5f, 0.62f}, {0.5f, 0.96f}, 0.035f);
    });
    made.belt = Picture([](Vec2 p) {
      const bool band = InBox(p, {0.06f, 0.30f}, {0.94f, 0.70f});
      // The distance from the middle line bends the stripes into chevrons, 0.1 further right at
      // the band's edges than in its middle. Adding 1 keeps fmod's argument positive over the
      // whole unit square, so the pattern doesn't break near x = 0.
      const float stripe = std::fmod(p.x - 0.5f * std::fabs(p.y - 0.5f) + 1.0f, 0.25f);
      return band && stripe > 0.12f;
    });
    return made;
  }();
  return pictures;
}

}  // namespace tilepath
