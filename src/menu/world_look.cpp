#include "menu/world_look.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "look/biomes.hpp"

namespace tilepath {

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kWidth = kWorldLookUnits[0];
constexpr float kHeight = kWorldLookUnits[1];
constexpr float kMiddleY = kHeight * 0.5f;
// The horizon, above the middle: held sideways a panel shows the middle
// 1080 units, sky and distant shapes at its top.
constexpr float kHorizon = kMiddleY + kWorldLookHorizon;

Vec3 Rgb(const engine::Vec4& c) { return {c.r, c.g, c.b}; }
Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// A steady pseudo-random value in [0, 1) for a lattice point.
float Hash(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65536.0f;
}

bool InRect(Vec2 p, Vec2 min, Vec2 max) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}
bool InDisc(Vec2 p, Vec2 c, float r) { return glm::dot(p - c, p - c) <= r * r; }
bool InEllipse(Vec2 p, Vec2 c, Vec2 r) {
  const Vec2 d = (p - c) / r;
  return glm::dot(d, d) <= 1.0f;
}
bool NearSegment(Vec2 p, Vec2 a, Vec2 b, float half) {
  const Vec2 ab = b - a;
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  const Vec2 d = p - (a + ab * t);
  return glm::dot(d, d) <= half * half;
}
// A rectangle with rounded corners.
bool InRounded(Vec2 p, Vec2 min, Vec2 max, float r) {
  const Vec2 c = glm::clamp(p, min + Vec2(r), max - Vec2(r));
  return InRect(p, min, max) && glm::dot(p - c, p - c) <= r * r;
}

// What each look paints, beyond its colours.
struct Scenery {
  Vec3 skyTop, skyLow;  // the sky at the top and at the horizon
  Vec3 ground, groundFar;
  Vec3 far;  // the distant shapes
};

Scenery SceneryOf(int look, const BiomeColours& colours) {
  const Vec3 sky = Rgb(colours.background);
  Scenery s;
  s.skyTop = Mix(sky, Vec3(0.16f, 0.24f, 0.42f), 0.45f);
  s.skyLow = Mix(sky, Vec3(1.0f), 0.35f);
  constexpr std::array<Vec3, kBiomeCount> grounds{Vec3(0.36f, 0.60f, 0.28f), Vec3(0.74f, 0.60f, 0.32f),
                                                  Vec3(0.58f, 0.56f, 0.52f), Vec3(0.20f, 0.34f, 0.33f),
                                                  Vec3(0.82f, 0.70f, 0.50f), Vec3(0.12f, 0.30f, 0.46f)};
  s.ground = grounds[static_cast<std::size_t>(look)];
  s.groundFar = Mix(s.ground, s.skyLow, 0.35f);
  s.far = Mix(Mix(s.ground, Vec3(0.25f, 0.30f, 0.38f), 0.45f), s.skyLow, 0.3f);
  return s;
}

// The distant shapes standing on the horizon, and their colour at `p`, or
// nothing.
bool FarShape(int look, Vec2 p, const Scenery& s, Vec3& out) {
  const float h = p.y - kHorizon;
  // Nothing of them stands far under the horizon or above this.
  if (h < -40.0f || h > 300.0f) return false;
  const float x = p.x;
  switch (look) {
    case 0: {  // hills and round trees
      for (const float tx : {150.0f, 260.0f, 820.0f, 930.0f, 1010.0f}) {
        const float r = 30.0f + 12.0f * Hash(static_cast<int>(tx), 1);
        if (InDisc(p, {tx, kHorizon + 50.0f + r}, r) ||
            InRect(p, {tx - 6, kHorizon}, {tx + 6, kHorizon + 55})) {
          out = Mix(Vec3(0.16f, 0.36f, 0.18f), s.far, 0.25f);
          return true;
        }
      }
      const float hill = 70.0f + 45.0f * std::sin(x * 0.008f + 1.0f) + 25.0f * std::sin(x * 0.021f);
      if (h < hill) {
        out = Mix(Mix(s.ground, s.far, 0.55f), s.far, h / 200.0f);
        return true;
      }
      return false;
    }
    case 1: {  // windmills on a ridge
      for (const float mx : {170.0f, 520.0f, 900.0f}) {
        const float scale = mx == 520.0f ? 0.8f : 1.0f;
        const float top = kHorizon + 190.0f * scale;
        const float half = 34.0f * scale + 14.0f * scale * (top - p.y) / (190.0f * scale);
        if (p.y >= kHorizon && p.y <= top && std::abs(x - mx) <= half) {
          out = Mix(Vec3(0.93f, 0.90f, 0.84f), s.far, 0.2f);
          return true;
        }
        const Vec2 hub{mx, top + 6.0f};
        const float sail = 120.0f * scale;
        if (!InDisc(p, hub, sail + 10.0f)) continue;
        // The sails stand at a quarter turn from each other, the first
        // turned by the mill's place.
        const Vec2 first{std::cos(mx * 0.01f), std::sin(mx * 0.01f)};
        for (const Vec2 along : {first, Vec2(-first.y, first.x), -first, Vec2(first.y, -first.x)}) {
          if (NearSegment(p, hub, hub + sail * along, 9.0f * scale)) {
            out = Mix(Vec3(0.45f, 0.30f, 0.22f), s.far, 0.2f);
            return true;
          }
        }
      }
      const float ridge = 40.0f + 20.0f * std::sin(x * 0.006f);
      if (h < ridge) {
        out = Mix(s.groundFar, s.far, 0.5f);
        return true;
      }
      return false;
    }
    case 2: {  // peaks behind terraced cliffs
      const float step = std::floor(x / 150.0f);
      const float terrace =
          90.0f + 70.0f * Hash(static_cast<int>(step), 2) - 25.0f * std::floor(std::fmod(x, 150.0f) / 50.0f);
      if (h < terrace) {
        const bool ledge = std::fmod(h, 45.0f) < 6.0f;
        out = Mix(Vec3(0.62f, 0.58f, 0.52f), s.far, 0.3f) * (ledge ? 0.82f : 1.0f);
        return true;
      }
      const float peak = 280.0f - 0.9f * std::abs(std::fmod(x + 120.0f, 420.0f) - 210.0f);
      if (h < peak) {
        const bool snow = h > peak - 40.0f && peak > 200.0f;
        out = snow ? Mix(Vec3(0.95f), s.far, 0.2f) : Mix(s.far, s.skyLow, 0.25f);
        return true;
      }
      return false;
    }
    case 3: {  // reeds on banks
      if (h < 26.0f && h > -8.0f) {
        out = Mix(Vec3(0.36f, 0.30f, 0.20f), s.far, 0.3f);
        return true;
      }
      const int reed = static_cast<int>(std::floor(x / 14.0f));
      const float tall = 60.0f + 120.0f * Hash(reed, 3);
      const float lean = (Hash(reed, 4) - 0.5f) * 0.25f * h;
      if (Hash(reed, 5) < 0.55f && h >= 0.0f && h < tall &&
          std::abs(std::fmod(x - lean, 14.0f) - 7.0f) < 2.5f) {
        const bool head = h > tall - 26.0f;
        out = head ? Vec3(0.42f, 0.28f, 0.16f) : Mix(Vec3(0.30f, 0.46f, 0.26f), s.far, 0.3f);
        return true;
      }
      return false;
    }
    case 4: {  // columns, an arch, cypresses
      for (const float cx : {120.0f, 250.0f, 760.0f, 880.0f}) {
        const float tall = 110.0f + 130.0f * Hash(static_cast<int>(cx), 6);
        if (p.y >= kHorizon && h < tall && std::abs(x - cx) < 26.0f) {
          const bool flute = std::abs(std::fmod(x - cx + 26.0f, 13.0f) - 6.5f) < 1.5f;
          const bool broken = h > tall - 14.0f && x - cx > 26.0f * (tall - h) / 14.0f - 26.0f;
          if (!broken) {
            out = Mix(Vec3(0.92f, 0.88f, 0.80f), s.far, 0.25f) * (flute ? 0.85f : 1.0f);
            return true;
          }
        }
      }
      const Vec2 arch{520.0f, kHorizon + 120.0f};
      const float d = glm::length(p - arch);
      if ((p.y >= arch.y && d > 75.0f && d < 115.0f) ||
          (p.y >= kHorizon && p.y < arch.y && std::abs(std::abs(x - arch.x) - 95.0f) < 20.0f)) {
        out = Mix(Vec3(0.80f, 0.70f, 0.58f), s.far, 0.35f);
        return true;
      }
      for (const float tx : {360.0f, 660.0f, 990.0f}) {
        if (InEllipse(p, {tx, kHorizon + 110.0f}, {24.0f, 110.0f})) {
          out = Mix(Vec3(0.16f, 0.28f, 0.16f), s.far, 0.3f);
          return true;
        }
      }
      return false;
    }
    default: {  // a far shore, a lighthouse, boats
      const float lx = 860.0f;
      if (p.y >= kHorizon && h < 230.0f && std::abs(x - lx) < 28.0f - 0.05f * h) {
        const bool band = std::fmod(h, 70.0f) > 45.0f;
        out = band ? Vec3(0.80f, 0.25f, 0.22f) : Vec3(0.95f, 0.94f, 0.90f);
        return true;
      }
      if (InDisc(p, {lx, kHorizon + 240.0f}, 18.0f)) {
        out = Vec3(1.0f, 0.92f, 0.60f);
        return true;
      }
      for (const float bx : {180.0f, 470.0f}) {
        const Vec2 base{bx, kHorizon - 30.0f};
        const float across = p.x - base.x;
        if (p.y >= base.y && p.y < base.y + 24.0f &&
            std::abs(across) < 70.0f - (base.y + 24.0f - p.y) * 0.9f) {
          out = Vec3(0.45f, 0.28f, 0.20f);
          return true;
        }
        if (p.y >= base.y + 24.0f && across > -4.0f && across < 50.0f &&
            p.y < base.y + 24.0f + 130.0f - across * 2.4f) {
          out = Vec3(0.96f, 0.95f, 0.92f);
          return true;
        }
      }
      const float shore = 30.0f + 18.0f * std::sin(x * 0.007f);
      if (h >= 0.0f && h < shore) {
        out = Mix(Vec3(0.30f, 0.42f, 0.34f), s.far, 0.45f);
        return true;
      }
      return false;
    }
  }
}

// The ground between the horizon and the picture's foot.
Vec3 Ground(int look, Vec2 p, const Scenery& s) {
  const float depth = (kHorizon - p.y) / kHorizon;                     // 0 far to 1 near
  const float row = std::log(1.0f + 12.0f * depth) / std::log(13.0f);  // rows closer together far off
  const float grain = Hash(static_cast<int>(p.x / 6.0f), static_cast<int>(p.y / 6.0f)) - 0.5f;
  Vec3 c = Mix(s.groundFar, s.ground, depth * 2.0f);
  switch (look) {
    case 0: {  // fields of greens, hedges between
      const int band = static_cast<int>(row * 9.0f);
      const float slant = (p.x - kWidth * 0.5f) * (1.0f - depth) * 0.3f;
      const int field = static_cast<int>(std::floor((p.x + slant) / 260.0f + Hash(band, 7) * 3.0f));
      const float shade = 0.85f + 0.3f * Hash(field, band);
      c *= shade;
      if (std::fmod(row * 9.0f, 1.0f) < 0.06f) c = Vec3(0.18f, 0.34f, 0.16f);
      break;
    }
    case 1: {  // tilled strips and wheat
      // Strips narrowing into the distance, their edges soft (sharp ones
      // step at the picture's pixels where they lean most).
      const float squeeze = 0.25f + 0.75f * depth;
      const float phase = std::fmod((p.x - kWidth * 0.5f) / squeeze + 4000.0f, 120.0f) / 120.0f;
      const float soft = std::min(0.45f, 6.0f / (120.0f * squeeze));
      const float wheat = glm::smoothstep(0.5f - soft, 0.5f + soft, std::abs(2.0f * phase - 1.0f));
      c = Mix(Mix(c, Vec3(0.52f, 0.36f, 0.22f), 0.5f), Mix(c, Vec3(0.90f, 0.78f, 0.40f), 0.6f), wheat);
      break;
    }
    case 2:  // gravel
      c *= 0.9f + 0.35f * grain;
      break;
    case 3: {  // still water, banks, lily pads
      const bool streak = std::fmod(row * 40.0f, 1.0f) < 0.05f &&
                          Hash(static_cast<int>(p.x / 90.0f), static_cast<int>(row * 40.0f)) < 0.5f;
      if (streak) c = Mix(c, s.skyLow, 0.5f);
      for (const Vec2 bank : {Vec2(90.0f, 380.0f), Vec2(1000.0f, 620.0f), Vec2(150.0f, 1150.0f)}) {
        if (InEllipse(p, bank, {170.0f, 50.0f})) c = Vec3(0.34f, 0.28f, 0.18f);
      }
      for (const Vec2 pad :
           {Vec2(230.0f, 240.0f), Vec2(880.0f, 330.0f), Vec2(960.0f, 1060.0f), Vec2(60.0f, 760.0f)}) {
        if (InEllipse(p, pad, {40.0f, 16.0f}) && !(p.x > pad.x && std::abs(p.y - pad.y) < 3.0f))
          c = Vec3(0.40f, 0.62f, 0.30f);
      }
      break;
    }
    case 4: {  // old paving in sand
      const float size = 40.0f + 140.0f * depth;
      const float across = (p.x - kWidth * 0.5f) / (0.3f + 0.7f * depth);
      const bool joint =
          std::fmod(row * 14.0f, 1.0f) < 0.07f || std::fmod(across + 4000.0f, size * 1.6f) < 4.0f;
      c *= 0.92f + 0.18f * grain;
      if (joint && depth > 0.1f) c *= 0.78f;
      break;
    }
    default: {  // the sea, its light waves, and the pier's planks under the board
      const float wave = std::sin(p.x * 0.05f * (1.6f - depth) + std::floor(row * 30.0f) * 2.1f);
      if (std::fmod(row * 30.0f, 1.0f) < 0.12f && wave > 0.6f) c = Mix(c, s.skyLow, 0.5f);
      const float pierHalf = 250.0f;
      if (p.y < kMiddleY - 150.0f && std::abs(p.x - kWidth * 0.5f) < pierHalf) {
        const bool gap = std::fmod(p.y, 46.0f) < 5.0f;
        c = Vec3(0.52f, 0.38f, 0.26f) * (gap ? 0.6f : 0.95f + 0.1f * grain);
      }
      break;
    }
  }
  return c;
}

// The small board standing on the ground: a plate in its colour with a rim,
// three rows of three tiles (one static), a road across the middle row that
// leads off the plate at both ends. Its colour at `q` (from the plate's
// middle), or nothing.
bool Board(Vec2 q, const BiomeColours& colours, Vec3& out) {
  const Vec2 half{kWorldLookBoardSize[0] * 0.5f, kWorldLookBoardSize[1] * 0.5f};
  const float rim = 34.0f;
  if (std::abs(q.x) > half.x + 80.0f || std::abs(q.y) > half.y + rim + 50.0f) return false;
  // Its shadow on the ground.
  const bool shadow = InEllipse(q, {0.0f, -half.y - rim + 6.0f}, {half.x + 30.0f, 40.0f});
  const Vec3 plate = Rgb(colours.plate);
  const Vec3 road = Rgb(colours.road);
  // The road runs along the middle row, on past the plate to the map roads.
  const bool onRoadLine = std::abs(q.y) < 18.0f;
  if (InRounded(q, -half - Vec2(0.0f, rim), half, 26.0f)) {
    if (q.y < -half.y + 0.0f) {  // the rim, seen from the front
      out = plate * 0.62f;
      return true;
    }
    // Three by three tiles.
    const Vec2 cell{(half.x * 2.0f - 40.0f) / 3.0f, (half.y * 2.0f - 40.0f) / 3.0f};
    const Vec2 local = q + half - Vec2(20.0f);
    const int cx = static_cast<int>(std::floor(local.x / cell.x));
    const int cy = static_cast<int>(std::floor(local.y / cell.y));
    if (cx >= 0 && cx < 3 && cy >= 0 && cy < 3) {
      const Vec2 in = local - Vec2(static_cast<float>(cx) * cell.x, static_cast<float>(cy) * cell.y);
      const bool empty = cx == 2 && cy == 2;
      const bool isStatic = cx == 0 && cy == 0;
      if (!empty && InRounded(in, Vec2(8.0f), cell - Vec2(8.0f), 16.0f)) {
        const Vec3 base = Rgb(isStatic ? colours.staticBlock : colours.block);
        if (in.y < 22.0f) {  // the tile's front face
          out = base * 0.7f;
          return true;
        }
        if (onRoadLine && cy == 1) {
          out = road;
          return true;
        }
        const bool inlay = !isStatic && InRounded(in, cell * 0.3f, cell * 0.7f, 10.0f);
        out = inlay ? Rgb(colours.active) : base;
        return true;
      }
    }
    // The grid between the tiles.
    out = plate * 0.9f;
    return true;
  }
  if (onRoadLine && std::abs(q.x) < half.x + 70.0f) {  // the map roads
    out = Mix(road, plate * 0.5f, std::abs(q.y) > 12.0f ? 1.0f : 0.0f);
    return true;
  }
  if (shadow) {
    out = Vec3(-1.0f);  // darkens what lies below
    return true;
  }
  return false;
}

Vec3 Paint(int look, const Scenery& s, Vec2 p) {
  Vec3 c;
  if (FarShape(look, p, s, c)) return c;
  if (p.y < kHorizon) return Ground(look, p, s);
  const float up = (p.y - kHorizon) / (kHeight - kHorizon);
  c = Mix(s.skyLow, s.skyTop, std::pow(up, 0.7f));
  // A few long clouds, in other places in every look.
  for (int k = 0; k < 5; ++k) {
    const Vec2 at{kWidth * Hash(look, k), kHorizon + 140.0f + 420.0f * Hash(k, look + 9)};
    const Vec2 size{90.0f + 90.0f * Hash(look + 3, k), 22.0f + 10.0f * Hash(k, look)};
    if (InEllipse(p, at, size) || InEllipse(p, at + Vec2(size.x * 0.3f, size.y * 0.6f), size * 0.55f)) {
      return Mix(c, Vec3(1.0f), 0.4f);
    }
  }
  return c;
}

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Two samples a pixel, on its diagonal, so that edges are soft at the
// pictures' scale (four took twice as long for edges as soft to the eye).
constexpr Vec2 kOffsets[2] = {{0.3f, 0.3f}, {0.7f, 0.7f}};
constexpr float kUnit = kWidth / static_cast<float>(kWorldLookPixels[0]);
static_assert(kWorldBoardUnits[0] / kUnit == static_cast<float>(kWorldBoardPixels[0]) &&
              kWorldBoardUnits[1] / kUnit == static_cast<float>(kWorldBoardPixels[1]));

}  // namespace

std::vector<std::uint8_t> PaintWorldLook(int worldID) {
  const int look = BiomeIndex(worldID);
  const Scenery scenery = SceneryOf(look, MakeBiome(look, {3, 3}).colours);
  constexpr int kW = kWorldLookPixels[0];
  constexpr int kH = kWorldLookPixels[1];
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4);
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      Vec3 sum(0.0f);
      for (const Vec2 d : kOffsets) {
        const Vec2 p{(static_cast<float>(col) + d.x) * kUnit,
                     kHeight - (static_cast<float>(row) + d.y) * kUnit};
        sum += Paint(look, scenery, p);
      }
      const Vec3 c = sum * 0.5f;
      const std::size_t at = (static_cast<std::size_t>(row) * kW + static_cast<std::size_t>(col)) * 4;
      rgba[at] = Byte(c.r);
      rgba[at + 1] = Byte(c.g);
      rgba[at + 2] = Byte(c.b);
      rgba[at + 3] = 255;
    }
  }
  return rgba;
}

std::vector<std::uint8_t> PaintWorldBoard(int worldID) {
  const BiomeColours colours = MakeBiome(BiomeIndex(worldID), {3, 3}).colours;
  constexpr int kW = kWorldBoardPixels[0];
  constexpr int kH = kWorldBoardPixels[1];
  // The picture's top left corner, from the plate's middle.
  const Vec2 corner{-kWorldBoardUnits[0] * 0.5f, kWorldBoardUnits[1] * 0.5f - kWorldBoardDrop};
  // Its shadow darkens the ground by this much.
  constexpr float kShadow = 0.3f;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4);
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      // Summed with their cover, so that a soft edge keeps the board's colour.
      Vec3 sum(0.0f);
      float cover = 0.0f;
      for (const Vec2 d : kOffsets) {
        const Vec2 q =
            corner + Vec2((static_cast<float>(col) + d.x) * kUnit, -(static_cast<float>(row) + d.y) * kUnit);
        Vec3 c;
        if (!Board(q, colours, c)) continue;
        const bool shadow = c.x < 0.0f;
        sum += shadow ? Vec3(0.0f) : c;
        cover += shadow ? kShadow : 1.0f;
      }
      const Vec3 c = cover > 0.0f ? sum / std::max(cover, 1.0f) : Vec3(0.0f);
      const std::size_t at = (static_cast<std::size_t>(row) * kW + static_cast<std::size_t>(col)) * 4;
      rgba[at] = Byte(c.r);
      rgba[at + 1] = Byte(c.g);
      rgba[at + 2] = Byte(c.b);
      rgba[at + 3] = Byte(cover * 0.5f);
    }
  }
  return rgba;
}

std::shared_ptr<const engine::Texture> WorldLookPicture(int worldID) {
  static std::array<std::shared_ptr<const engine::Texture>, kBiomeCount> made;
  const int look = BiomeIndex(worldID);
  auto& picture = made[static_cast<std::size_t>(look)];
  if (!picture) {
    picture = engine::Texture::DrawnOnFirstUse(kWorldLookPixels[0], kWorldLookPixels[1],
                                               [look] { return PaintWorldLook(look); });
  }
  return picture;
}

std::shared_ptr<const engine::Texture> WorldBoardPicture(int worldID) {
  static std::array<std::shared_ptr<const engine::Texture>, kBiomeCount> made;
  const int look = BiomeIndex(worldID);
  auto& picture = made[static_cast<std::size_t>(look)];
  if (!picture) {
    picture = engine::Texture::DrawnOnFirstUse(kWorldBoardPixels[0], kWorldBoardPixels[1],
                                               [look] { return PaintWorldBoard(look); });
  }
  return picture;
}

}  // namespace tilepath
