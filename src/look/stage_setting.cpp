#include "look/stage_setting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "look/biomes.hpp"
#include "look/mesh_kit.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

constexpr float kPi = std::numbers::pi_v<float>;
// Water drifts in steps of a pixel or two, drawn with the still setting.
constexpr float kWaterSteps = 4.0f;

constexpr Vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// A fixed pseudo-random sequence (xorshift), so a setting is the same every
// time it is made.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xffffffu) / 16777215.0f;
  }
  float Between(float a, float b) { return a + (b - a) * Next(); }

 private:
  std::uint32_t state_;
};

// The colours of one setting, in one small picture: 8 x 8 cells of 4 x 4
// pixels. A face coloured from it has one texture coordinate, the middle of
// its cell, so filtering never mixes two cells.
class Palette {
 public:
  static constexpr int kCells = 8;
  static constexpr int kCellPixels = 4;

  Vec2 Uv(const Vec4& colour) {
    std::size_t index = 0;
    while (index < colours_.size() && colours_[index] != colour) ++index;
    if (index == colours_.size()) {
      if (colours_.size() + 1 >= kCells * kCells)
        index = colours_.size() - 1;
      else
        colours_.push_back(colour);
    }
    const auto i = static_cast<int>(index);
    return {(static_cast<float>(i % kCells) + 0.5f) / kCells,
            (static_cast<float>(i / kCells) + 0.5f) / kCells};
  }

  std::shared_ptr<const engine::Texture> Texture() const {
    constexpr int kSide = kCells * kCellPixels;
    const std::vector<Vec4> colours = colours_;
    return Picture(kSide, kSide, [colours](int x, int y) {
      const auto index = static_cast<std::size_t>((y / kCellPixels) * kCells + x / kCellPixels);
      return index < colours.size() ? colours[index] : Vec4{1.0f};
    });
  }

 private:
  std::vector<Vec4> colours_;
};

// Scenery made with a kit and coloured from the palette.
struct Painter {
  MeshKit kit;
  Palette& palette;
  void Colour(const Vec4& colour) { kit.SetFixedUv(palette.Uv(colour)); }
};

// A shade of `colour`, `by` lighter (above 0) or darker (below 0).
Vec4 Shade(const Vec4& colour, float by) {
  const Vec3 rgb = by >= 0.0f ? glm::mix(Vec3(colour), Vec3{1.0f}, by) : Vec3(colour) * (1.0f + by);
  return {rgb, 1.0f};
}

// A mottled picture of `base`, for ground or water laid over a whole plane:
// blotches of two sizes and a fine grain, wrapping round at its edges.
std::shared_ptr<const engine::Texture> Mottle(const Vec4& base, const Vec4& other, std::uint32_t seed,
                                              float streaks) {
  constexpr int kSide = 64;
  constexpr int kCoarse = 8;
  Dice dice(seed);
  std::vector<float> coarse(kCoarse * kCoarse);
  for (float& value : coarse) value = dice.Next();
  std::vector<float> grain(kSide * kSide);
  for (float& value : grain) value = dice.Next();
  const auto blotch = [&](float x, float y) {
    // Smooth between the coarse values, wrapping.
    const float fx = x / (kSide / kCoarse);
    const float fy = y / (kSide / kCoarse);
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const auto at = [&](int cx, int cy) {
      return coarse[static_cast<std::size_t>(((cy % kCoarse + kCoarse) % kCoarse) * kCoarse +
                                             ((cx % kCoarse + kCoarse) % kCoarse))];
    };
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), sx),
                    glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx), sy);
  };
  return Picture(kSide, kSide, [=](int x, int y) {
    const float b = blotch(static_cast<float>(x), static_cast<float>(y));
    const float g = grain[static_cast<std::size_t>(y * kSide + x)];
    // Streaks along x: ripples on water, furrows on earth.
    const float wave =
        streaks > 0.0f
            ? streaks *
                  std::pow(0.5f + 0.5f * std::sin(static_cast<float>(y) * 2.0f * kPi / 16.0f + 3.0f * b),
                           8.0f)
            : 0.0f;
    Vec4 c = glm::mix(base, other, std::clamp(b * 0.8f + g * 0.2f, 0.0f, 1.0f));
    c = Vec4{Vec3(c) * (0.94f + 0.12f * g) + Vec3{wave}, 1.0f};
    return c;
  });
}

// A flat plane at height `y` over [min, max] (x, z), its texture repeating
// every `tile` units.
std::shared_ptr<const engine::Mesh> Plane(Vec2 min, Vec2 max, float y, float tile) {
  MeshKit kit;
  const auto uv = [tile](float x, float z) { return Vec2{x, z} / tile; };
  kit.Quad({Vec3{min.x, y, min.y}, Vec3{max.x, y, min.y}, Vec3{max.x, y, max.y}, Vec3{min.x, y, max.y}},
           {uv(min.x, min.y), uv(max.x, min.y), uv(max.x, max.y), uv(min.x, max.y)}, {0.0f, 1.0f, 0.0f});
  return kit.Build();
}

// The sky, in the camera's frame: a wall far ahead, its colour running from
// `low` at the foot of the view to `high` at its top, with a few clouds.
SettingPart Sky(const Vec4& low, const Vec4& high, const Vec4& cloud, int clouds, std::uint32_t seed) {
  // The picture: its first 6 columns the gradient (v up), the last 2 the
  // clouds' colour.
  const auto texture = Picture(8, 64, [=](int x, int y) {
    if (x >= 6) return cloud;
    const float t = static_cast<float>(y) / 63.0f;
    return glm::mix(low, high, t * t * (3.0f - 2.0f * t) * 0.6f + t * 0.4f);
  });
  constexpr float kFar = 180.0f;
  // Directions from the camera: y / z from kLow (v 0) to kHigh (v 1).
  constexpr float kLow = -0.3f;
  constexpr float kHigh = 1.3f;
  MeshKit kit;
  kit.SetUv([](const Vec3& p) {
    return Vec2{0.4f, std::clamp((p.y / kFar - kLow) / (kHigh - kLow), 0.0f, 1.0f)};
  });
  const float wide = kFar * 6.0f;
  const float top = kFar * 2.0f;
  // Under the middle of the view the ground always lies in front (the view
  // looks down steeply): the sky starts a little under it, which halves what
  // a software rasteriser tests of it. Bands, so the gradient follows the
  // height even where the picture's coordinate stops at its ends.
  const std::array<float, 5> bands = {kFar * kLow, kFar * 0.2f, kFar * 0.7f, kFar * kHigh, top};
  for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
    kit.Quad(Vec3{-wide, bands[i], kFar}, Vec3{wide, bands[i], kFar}, Vec3{wide, bands[i + 1], kFar},
             Vec3{-wide, bands[i + 1], kFar}, {0.0f, 0.0f, -1.0f});
  }
  kit.SetFixedUv({7.0f / 8.0f, 0.5f});
  Dice dice(seed);
  for (int i = 0; i < clouds; ++i) {
    // A cloud: a few flat lens shapes side by side, a little in front of the
    // sky.
    const Vec2 at{dice.Between(-160.0f, 160.0f), dice.Between(0.45f, 1.1f) * kFar};
    const float size = dice.Between(14.0f, 26.0f);
    for (int puff = 0; puff < 3; ++puff) {
      const Vec2 centre =
          at + Vec2{(static_cast<float>(puff) - 1.0f) * size * 0.8f, (puff == 1 ? 0.25f : 0.0f) * size};
      std::vector<Vec3> outline;
      for (const Vec2& p : RegularPolygon(10, 1.0f))
        outline.push_back({centre.x + p.x * size, centre.y + p.y * size * 0.42f, kFar - 1.0f - puff * 0.1f});
      kit.Polygon(outline, {0.0f, 0.0f, -1.0f});
    }
  }
  SettingPart sky;
  sky.name = "Sky";
  sky.mesh = kit.Build();
  sky.texture = texture;
  sky.lit = false;
  return sky;
}

// --- props, each standing on `ground` at `at` ---

void Tree(Painter& p, Vec3 at, float size, const Vec4& leaves, const Vec4& trunk) {
  p.Colour(trunk);
  p.kit.Cylinder(at, 0.09f * size, 0.55f * size, 6);
  p.Colour(leaves);
  static const auto crown = engine::Mesh::Sphere(1.0f, 5, 8);
  p.kit.Append(*crown, glm::scale(glm::translate(Mat4{1.0f}, at + Vec3{0.0f, 0.9f * size, 0.0f}),
                                  Vec3{0.5f, 0.55f, 0.5f} * size));
  p.Colour(Shade(leaves, 0.12f));
  p.kit.Append(*crown, glm::scale(glm::translate(Mat4{1.0f}, at + Vec3{0.15f, 1.25f, -0.1f} * size),
                                  Vec3{0.3f} * size));
}

void Pine(Painter& p, Vec3 at, float size, const Vec4& leaves, const Vec4& trunk) {
  p.Colour(trunk);
  p.kit.Cylinder(at, 0.07f * size, 0.35f * size, 5);
  p.Colour(leaves);
  const float r = 0.38f * size;
  p.kit.Slab(at + Vec3{0.0f, 0.3f * size, 0.0f}, {r, r}, r, 2,
             {{0.0f, 0.0f}, {r * 0.55f, 0.6f * size}, {r * 0.97f, 1.6f * size}});
}

// A low mound (a hill, a bank, a dune).
void Mound(Painter& p, Vec3 at, Vec2 half, float height, const Vec4& colour, int corners = 4) {
  p.Colour(colour);
  const float r = std::min(half.x, half.y);
  p.kit.Slab(at, half, r, corners,
             {{0.0f, 0.0f}, {r * 0.25f, height * 0.55f}, {r * 0.55f, height * 0.9f}, {r * 0.8f, height}});
}

// A peak with few faces.
void Peak(Painter& p, Vec3 at, float radius, float height, const Vec4& colour, const Vec4& cap) {
  p.Colour(colour);
  p.kit.Slab(at, {radius, radius}, radius, 1, {{0.0f, 0.0f}, {radius * 0.62f, height * 0.7f}});
  p.Colour(cap);
  p.kit.Slab(at, {radius, radius}, radius, 1, {{radius * 0.62f, height * 0.7f}, {radius * 0.97f, height}});
}

// --- the layout every setting shares ---

struct Stage {
  IVec2 size;
  Vec2 board;           // its size in units
  float ground = 0.0f;  // the ground's (or water's) height
  float back = 0.0f;    // how far behind the board the ground ends
  Palette palette;
  Painter scenery{MeshKit{}, palette};
  Setting setting;
  Dice dice;

  // The ground ends `backAt` units plus a share of the board's depth behind
  // the board: the bigger the board, the farther the camera stands and the
  // more of the ground behind it shows.
  Stage(IVec2 s, float groundAt, float backAt, std::uint32_t seed)
      : size(s),
        board(Vec2(s)),
        ground(groundAt),
        back(backAt + 0.35f * static_cast<float>(s.y)),
        dice(seed) {}

  // Whether `at` lies in the clear space round the board (its map roads and
  // a margin).
  // In front of the board (nearer the camera) the margin is wider: what
  // stands there rises over the board's foot on the screen.
  bool NearBoard(Vec2 at, float margin = 1.3f) const {
    return at.x > -margin && at.x < board.x + margin && at.y > -margin * 1.8f && at.y < board.y + margin;
  }
  // A point in the space round the board, out of the way of the board.
  Vec2 Around(float spread, float margin = 1.3f) {
    for (;;) {
      const Vec2 at{dice.Between(-spread, board.x + spread),
                    dice.Between(-spread * 0.8f, board.y + back - 1.0f)};
      if (!NearBoard(at, margin)) return at;
    }
  }
  Vec3 On(Vec2 at, float lift = 0.0f) const { return {at.x, ground + lift, at.y}; }

  // The ground: a plane of `look` from far in front to `back` behind.
  void Ground(std::shared_ptr<const engine::Texture> look, float tile, AmbientMove move = {}) {
    SettingPart part;
    part.name = "Ground";
    part.mesh = Plane({-60.0f, -50.0f}, {board.x + 60.0f, board.y + back}, ground, tile);
    part.texture = std::move(look);
    part.move = move;
    setting.parts.push_back(std::move(part));
  }
  // A band of distant shapes standing where the ground ends.
  template <class Shape>
  void Skyline(int count, Shape&& shape) {
    for (int i = 0; i < count; ++i) {
      const float t = (static_cast<float>(i) + dice.Between(0.2f, 0.8f)) / static_cast<float>(count);
      const float x = -45.0f + (board.x + 90.0f) * t;
      shape(Vec3{x, ground, board.y + back - dice.Between(-0.5f, 1.5f)});
    }
  }
  // A part of its own (something that moves), coloured from the palette.
  void Moving(const char* name, std::shared_ptr<const engine::Mesh> mesh, Vec3 at, AmbientMove move) {
    SettingPart part;
    part.name = name;
    part.mesh = std::move(mesh);
    part.at = at;
    part.move = move;
    setting.parts.push_back(std::move(part));
  }

  Setting Finish() {
    const auto texture = palette.Texture();
    SettingPart props;
    props.name = "Scenery";
    props.mesh = scenery.kit.Build();
    props.texture = texture;
    setting.parts.push_back(std::move(props));
    for (SettingPart& part : setting.parts) {
      if (!part.texture) part.texture = texture;
    }
    return std::move(setting);
  }
};

// Patchwork fields: rectangles of the given colours on a grid of `cell`
// units, leaving the board's surroundings free, hedged by `hedge`.
void Fields(Stage& stage, float cell, const std::vector<Vec4>& colours, const Vec4& hedge, float lift,
            bool furrows) {
  for (float z = -24.0f; z < stage.board.y + stage.back - 1.0f; z += cell) {
    for (float x = -40.0f; x < stage.board.x + 40.0f; x += cell) {
      const Vec2 min{x + 0.15f, z + 0.15f};
      const Vec2 max{x + cell - 0.15f, z + cell - 0.15f};
      const Vec2 centre = (min + max) * 0.5f;
      if (stage.NearBoard(centre, cell * 0.5f + 1.2f)) continue;
      if (stage.dice.Next() < 0.25f) continue;  // a plain stretch of the ground
      const Vec4 colour =
          colours[static_cast<std::size_t>(stage.dice.Next() * 0.999f * static_cast<float>(colours.size()))];
      const float y = stage.ground + lift;
      if (furrows) {
        // Strips, lighter and darker by turns.
        const int strips = 5;
        for (int s = 0; s < strips; ++s) {
          const float a = min.x + (max.x - min.x) * static_cast<float>(s) / strips;
          const float b = min.x + (max.x - min.x) * static_cast<float>(s + 1) / strips;
          stage.scenery.Colour(Shade(colour, s % 2 == 0 ? 0.0f : -0.12f));
          stage.scenery.kit.Quad({a, y, min.y}, {b, y, min.y}, {b, y, max.y}, {a, y, max.y},
                                 {0.0f, 1.0f, 0.0f});
        }
      } else {
        stage.scenery.Colour(colour);
        stage.scenery.kit.Quad({min.x, y, min.y}, {max.x, y, min.y}, {max.x, y, max.y}, {min.x, y, max.y},
                               {0.0f, 1.0f, 0.0f});
      }
      if (hedge.a > 0.0f) {
        stage.scenery.Colour(hedge);
        stage.scenery.kit.Box({centre.x, y + 0.07f, max.y + 0.15f}, {cell - 0.1f, 0.14f, 0.12f});
      }
    }
  }
}

// --- the six settings ---

Setting Meadow(IVec2 size) {
  Stage stage(size, -0.72f, 6.5f, 11u + static_cast<std::uint32_t>(size.x * 31 + size.y));
  stage.setting.sky = Sky(Rgb(0.86f, 0.93f, 0.97f), Rgb(0.38f, 0.62f, 0.88f), Rgb(1.0f, 1.0f, 1.0f), 5, 3u);
  stage.Ground(Mottle(Rgb(0.40f, 0.62f, 0.30f), Rgb(0.52f, 0.70f, 0.34f), 21u, 0.0f), 2.5f);
  Fields(stage, 2.2f,
         {Rgb(0.56f, 0.74f, 0.36f), Rgb(0.86f, 0.78f, 0.42f), Rgb(0.34f, 0.56f, 0.28f),
          Rgb(0.66f, 0.78f, 0.40f), Rgb(0.76f, 0.66f, 0.40f)},
         Rgb(0.20f, 0.40f, 0.20f), 0.01f, false);
  const std::array<Vec4, 3> leaves = {Rgb(0.24f, 0.50f, 0.22f), Rgb(0.34f, 0.58f, 0.24f),
                                      Rgb(0.20f, 0.42f, 0.26f)};
  for (int i = 0; i < 90; ++i) {
    const Vec2 at = stage.Around(14.0f);
    Tree(stage.scenery, stage.On(at), stage.dice.Between(0.45f, 0.8f),
         leaves[static_cast<std::size_t>(i % 3)], Rgb(0.45f, 0.32f, 0.22f));
  }
  stage.Skyline(9, [&](Vec3 at) {
    Mound(stage.scenery, at, {stage.dice.Between(3.0f, 5.0f), 2.0f}, stage.dice.Between(0.7f, 1.4f),
          stage.dice.Next() < 0.5f ? Rgb(0.46f, 0.64f, 0.50f) : Rgb(0.54f, 0.70f, 0.58f), 5);
  });
  return stage.Finish();
}

// A windmill's sails: four arms with cloth, turning about z (they face the
// board, -z).
std::shared_ptr<const engine::Mesh> Sails(Palette& palette, float length) {
  Painter p{MeshKit{}, palette};
  p.Colour(Rgb(0.36f, 0.26f, 0.18f));
  p.kit.Box({0.0f, 0.0f, -0.05f}, {0.16f, 0.16f, 0.12f});
  for (int arm = 0; arm < 4; ++arm) {
    const Mat4 turn = glm::rotate(Mat4{1.0f}, static_cast<float>(arm) * kPi * 0.5f + 0.3f, Vec3{0, 0, 1});
    MeshKit one;
    Painter q{std::move(one), palette};
    q.Colour(Rgb(0.40f, 0.30f, 0.22f));
    q.kit.Box({0.0f, length * 0.5f, -0.1f}, {0.06f, length, 0.04f});
    q.Colour(Rgb(0.95f, 0.92f, 0.84f));
    q.kit.Box({0.12f, length * 0.58f, -0.1f}, {0.22f, length * 0.78f, 0.02f});
    const auto arms = q.kit.Build();
    p.kit.Append(*arms, turn);
  }
  return p.kit.Build();
}

void Windmill(Stage& stage, Vec2 at, float size, float speed) {
  Painter& p = stage.scenery;
  const Vec3 foot = stage.On(at);
  p.Colour(Rgb(0.93f, 0.89f, 0.80f));
  p.kit.Slab(foot, Vec2{0.55f} * size, 0.55f * size, 2, {{0.0f, 0.0f}, {0.18f * size, 2.2f * size}});
  p.Colour(Rgb(0.62f, 0.30f, 0.22f));
  p.kit.Slab(foot + Vec3{0.0f, 2.2f * size, 0.0f}, Vec2{0.42f} * size, 0.42f * size, 2,
             {{0.0f, 0.0f}, {0.38f * size, 0.6f * size}});
  p.Colour(Rgb(0.35f, 0.25f, 0.2f));
  p.kit.Box(foot + Vec3{0.0f, 0.3f * size, -0.5f * size}, Vec3{0.3f, 0.6f, 0.1f} * size);
  AmbientMove spin{AmbientKind::Spin, {0.0f, 0.0f, 1.0f}, speed, 0.0f, 0.0f};
  stage.Moving("Sails", Sails(stage.palette, 1.9f * size), foot + Vec3{0.0f, 2.25f * size, -0.45f * size},
               spin);
}

Setting Windmills(IVec2 size) {
  Stage stage(size, -0.42f, 4.0f, 12u + static_cast<std::uint32_t>(size.x * 31 + size.y));
  stage.setting.sky = Sky(Rgb(0.99f, 0.93f, 0.80f), Rgb(0.50f, 0.68f, 0.86f), Rgb(1.0f, 0.98f, 0.94f), 6, 5u);
  stage.Ground(Mottle(Rgb(0.64f, 0.50f, 0.32f), Rgb(0.74f, 0.60f, 0.38f), 22u, 0.0f), 2.5f);
  Fields(stage, 2.5f,
         {Rgb(0.92f, 0.80f, 0.42f), Rgb(0.58f, 0.44f, 0.28f), Rgb(0.56f, 0.70f, 0.34f),
          Rgb(0.88f, 0.70f, 0.36f)},
         Vec4{0.0f}, 0.01f, true);
  // Windmills on both sides and behind, each turning at its own pace.
  const Vec2 b = stage.board;
  // Tall things stand behind the board: at its sides the steep view would
  // lean them far outwards.
  const std::array<Vec3, 7> mills = {Vec3{-2.2f, b.y + 1.6f, 0.6f},       Vec3{b.x + 2.2f, b.y + 1.9f, 0.6f},
                                     Vec3{-5.0f, b.y + 2.6f, 0.7f},       Vec3{b.x + 5.2f, b.y + 3.0f, 0.75f},
                                     Vec3{b.x * 0.45f, b.y + 3.2f, 0.8f}, Vec3{-9.0f, b.y + 3.4f, 0.7f},
                                     Vec3{b.x + 9.0f, b.y + 3.8f, 0.7f}};
  float speed = 24.0f;
  for (const Vec3& mill : mills) {
    Windmill(stage, {mill.x, mill.y}, mill.z, speed);
    speed = -speed * 0.85f;
  }
  for (int i = 0; i < 26; ++i) {
    Tree(stage.scenery, stage.On(stage.Around(12.0f, 1.6f)), stage.dice.Between(0.4f, 0.65f),
         Rgb(0.36f, 0.52f, 0.24f), Rgb(0.42f, 0.30f, 0.22f));
  }
  stage.Skyline(11, [&](Vec3 at) {
    Mound(stage.scenery, at, {stage.dice.Between(3.0f, 5.0f), 1.8f}, stage.dice.Between(0.8f, 1.6f),
          stage.dice.Next() < 0.5f ? Rgb(0.70f, 0.72f, 0.56f) : Rgb(0.78f, 0.76f, 0.60f), 3);
  });
  return stage.Finish();
}

Setting Quarry(IVec2 size) {
  Stage stage(size, -0.8f, 3.5f, 13u + static_cast<std::uint32_t>(size.x * 31 + size.y));
  stage.setting.sky =
      Sky(Rgb(0.84f, 0.86f, 0.88f), Rgb(0.44f, 0.54f, 0.68f), Rgb(0.95f, 0.95f, 0.97f), 4, 7u);
  stage.Ground(Mottle(Rgb(0.58f, 0.55f, 0.50f), Rgb(0.68f, 0.64f, 0.57f), 23u, 0.0f), 2.0f);
  const std::array<Vec4, 4> stone = {Rgb(0.62f, 0.60f, 0.56f), Rgb(0.70f, 0.67f, 0.60f),
                                     Rgb(0.52f, 0.51f, 0.50f), Rgb(0.78f, 0.70f, 0.56f)};
  // Terraced cliffs: cut steps rising away from the board on three sides.
  const Vec2 b = stage.board;
  const auto terrace = [&](Vec2 from, Vec2 to, float height, std::size_t colour) {
    const Vec2 centre = (from + to) * 0.5f;
    const Vec2 extent = glm::abs(to - from);
    stage.scenery.Colour(stone[colour % stone.size()]);
    stage.scenery.kit.Box({centre.x, stage.ground + height * 0.5f, centre.y}, {extent.x, height, extent.y});
  };
  for (int step = 0; step < 4; ++step) {
    const float s = static_cast<float>(step);
    const float reach = 2.2f + s * 1.4f;
    const float height = 0.5f + s * 0.8f;
    const auto k = static_cast<std::size_t>(step);
    terrace({-reach - 1.4f, -18.0f}, {-reach, b.y + 8.0f}, height, k);
    terrace({b.x + reach, -18.0f}, {b.x + reach + 1.4f, b.y + 8.0f}, height, k + 1);
    terrace({-reach - 1.4f, b.y + reach}, {b.x + reach + 1.4f, b.y + reach + 1.4f}, height, k + 2);
  }
  // Blocks cut and left lying about.
  for (int i = 0; i < 40; ++i) {
    const Vec2 at = stage.Around(1.9f, 1.3f);
    const Vec3 sized{stage.dice.Between(0.25f, 0.6f), stage.dice.Between(0.2f, 0.45f),
                     stage.dice.Between(0.25f, 0.5f)};
    stage.scenery.Colour(stone[static_cast<std::size_t>(i) % stone.size()]);
    stage.scenery.kit.Box(stage.On(at, sized.y * 0.5f), sized);
  }
  // Pines on the cliff tops and peaks far behind.
  for (int i = 0; i < 22; ++i) {
    const float side = i % 2 == 0 ? -1.0f : 1.0f;
    const float x = side < 0.0f ? -stage.dice.Between(6.5f, 9.0f) : b.x + stage.dice.Between(6.5f, 9.0f);
    Pine(stage.scenery, {x, stage.ground + 2.9f, stage.dice.Between(-10.0f, b.y + 6.0f)},
         stage.dice.Between(0.6f, 1.0f), Rgb(0.22f, 0.38f, 0.30f), Rgb(0.36f, 0.28f, 0.22f));
  }
  stage.Skyline(8, [&](Vec3 at) {
    Peak(stage.scenery, at + Vec3{0.0f, 0.0f, 3.0f}, stage.dice.Between(3.0f, 5.0f),
         stage.dice.Between(4.0f, 6.5f), Rgb(0.50f, 0.56f, 0.64f), Rgb(0.90f, 0.92f, 0.95f));
  });
  return stage.Finish();
}

// A clump of reeds: stems with brown heads, swaying from its foot.
std::shared_ptr<const engine::Mesh> Reeds(Palette& palette, Dice& dice, int stems) {
  Painter p{MeshKit{}, palette};
  for (int i = 0; i < stems; ++i) {
    const Vec2 at{dice.Between(-0.35f, 0.35f), dice.Between(-0.35f, 0.35f)};
    const float height = dice.Between(0.5f, 0.9f);
    p.Colour(i % 3 == 0 ? Rgb(0.56f, 0.62f, 0.30f) : Rgb(0.42f, 0.52f, 0.26f));
    p.kit.Box({at.x, height * 0.5f, at.y}, {0.035f, height, 0.035f});
    if (i % 2 == 0) {
      p.Colour(Rgb(0.42f, 0.28f, 0.18f));
      p.kit.Box({at.x, height - 0.1f, at.y}, {0.08f, 0.22f, 0.08f});
    }
  }
  return p.kit.Build();
}

Setting Marsh(IVec2 size) {
  Stage stage(size, -0.14f, 4.0f, 14u + static_cast<std::uint32_t>(size.x * 31 + size.y));
  stage.setting.sky =
      Sky(Rgb(0.80f, 0.84f, 0.80f), Rgb(0.46f, 0.58f, 0.62f), Rgb(0.90f, 0.92f, 0.90f), 3, 9u);
  // Still water, drifting very slowly.
  stage.Ground(Mottle(Rgb(0.28f, 0.42f, 0.42f), Rgb(0.36f, 0.50f, 0.48f), 24u, 0.10f), 3.0f,
               AmbientMove{AmbientKind::Flow, {0.012f, 0.006f, 0.0f}, 0.0f, 0.0f, 0.0f, kWaterSteps});
  // Mud banks with grass, lily pads.
  for (int i = 0; i < 26; ++i) {
    const Vec2 at = stage.Around(11.0f, 1.9f);
    Mound(stage.scenery, stage.On(at, -0.05f),
          {stage.dice.Between(0.6f, 1.4f), stage.dice.Between(0.5f, 1.0f)}, 0.2f,
          i % 2 == 0 ? Rgb(0.34f, 0.44f, 0.26f) : Rgb(0.44f, 0.40f, 0.28f), 4);
  }
  for (int i = 0; i < 50; ++i) {
    const Vec2 at = stage.Around(8.0f, 1.2f);
    stage.scenery.Colour(i % 2 == 0 ? Rgb(0.34f, 0.56f, 0.30f) : Rgb(0.42f, 0.62f, 0.34f));
    const float r = stage.dice.Between(0.12f, 0.25f);
    stage.scenery.kit.Ring(stage.On(at, 0.005f), 0.0f, r, 0.01f, 0.3f, 2.0f * kPi, 8);
  }
  // Reed clumps that sway, each a little out of step.
  for (int i = 0; i < 24; ++i) {
    const Vec2 at = stage.Around(7.0f, 1.4f);
    AmbientMove sway{AmbientKind::Sway, {1.0f, 0.0f, 0.3f}, 0.25f, 4.0f, stage.dice.Between(0.0f, 4.0f)};
    stage.Moving("Reeds", Reeds(stage.palette, stage.dice, 9), stage.On(at), sway);
  }
  // A misty line of trees behind.
  stage.Skyline(30, [&](Vec3 at) {
    Tree(stage.scenery, at, stage.dice.Between(0.9f, 1.4f),
         stage.dice.Next() < 0.5f ? Rgb(0.38f, 0.50f, 0.48f) : Rgb(0.46f, 0.56f, 0.54f),
         Rgb(0.40f, 0.44f, 0.42f));
  });
  return stage.Finish();
}

// A column broken off at `height`, on a square plinth.
void Column(Painter& p, Vec3 at, float height, const Vec4& marble, bool capital) {
  p.Colour(Shade(marble, -0.08f));
  p.kit.Box(at + Vec3{0.0f, 0.1f, 0.0f}, {0.55f, 0.2f, 0.55f});
  p.Colour(marble);
  p.kit.Cylinder(at + Vec3{0.0f, 0.2f, 0.0f}, 0.19f, height, 10);
  if (capital) {
    p.Colour(Shade(marble, 0.1f));
    p.kit.Box(at + Vec3{0.0f, height + 0.28f, 0.0f}, {0.52f, 0.16f, 0.52f});
  }
}

Setting Ruins(IVec2 size) {
  Stage stage(size, -0.5f, 5.5f, 15u + static_cast<std::uint32_t>(size.x * 31 + size.y));
  stage.setting.sky =
      Sky(Rgb(0.98f, 0.80f, 0.62f), Rgb(0.56f, 0.52f, 0.72f), Rgb(1.0f, 0.88f, 0.80f), 4, 11u);
  stage.Ground(Mottle(Rgb(0.82f, 0.70f, 0.50f), Rgb(0.88f, 0.78f, 0.58f), 25u, 0.0f), 2.5f);
  const Vec4 marble = Rgb(0.92f, 0.89f, 0.82f);
  const Vec2 b = stage.board;
  // Old paving round the board.
  for (int i = 0; i < 70; ++i) {
    const Vec2 at = stage.Around(4.0f, 1.25f);
    stage.scenery.Colour(i % 3 == 0 ? Rgb(0.74f, 0.66f, 0.54f) : Rgb(0.80f, 0.74f, 0.62f));
    const float s = stage.dice.Between(0.5f, 0.9f);
    stage.scenery.kit.Box(stage.On(at, 0.02f), {s, 0.04f, s});
  }
  // Two rows of broken columns either side, and a few fallen drums.
  for (int i = 0; i < 6; ++i) {
    const float z = -2.0f + (b.y + 5.0f) * static_cast<float>(i) / 5.0f;
    for (const float x : {-1.9f, b.x + 1.9f}) {
      const bool whole = (i + static_cast<int>(x)) % 4 == 0;
      Column(stage.scenery, stage.On({x, z}), whole ? 2.2f : stage.dice.Between(0.4f, 1.5f), marble, whole);
    }
  }
  static const auto drum = engine::Mesh::Cylinder(0.19f, 0.7f, 10);
  for (int i = 0; i < 8; ++i) {
    const Vec2 at = stage.Around(5.0f, 1.8f);
    stage.scenery.Colour(Shade(marble, -0.04f));
    const Mat4 lying =
        glm::rotate(glm::translate(Mat4{1.0f}, stage.On(at, 0.19f)), kPi * 0.5f,
                    Vec3{std::cos(static_cast<float>(i)), 0.0f, std::sin(static_cast<float>(i))});
    stage.scenery.kit.Append(*drum, lying);
  }
  // An arch behind the board.
  const Vec2 arch{b.x * 0.5f, b.y + 2.8f};
  Column(stage.scenery, stage.On(arch - Vec2{1.2f, 0.0f}), 2.4f, marble, true);
  Column(stage.scenery, stage.On(arch + Vec2{1.2f, 0.0f}), 2.4f, marble, true);
  stage.scenery.Colour(Shade(marble, 0.05f));
  stage.scenery.kit.Box(stage.On(arch, 3.05f), {3.0f, 0.4f, 0.6f});
  // Cypresses and far mesas.
  for (int i = 0; i < 30; ++i) {
    const Vec2 at = stage.Around(12.0f, 2.6f);
    const float s = stage.dice.Between(0.55f, 0.9f);
    stage.scenery.Colour(Rgb(0.45f, 0.34f, 0.24f));
    stage.scenery.kit.Cylinder(stage.On(at), 0.07f * s, 0.3f * s, 5);
    stage.scenery.Colour(Rgb(0.24f, 0.36f, 0.22f));
    stage.scenery.kit.Slab(stage.On(at, 0.25f * s), Vec2{0.26f * s}, 0.26f * s, 2,
                           {{0.0f, 0.0f}, {0.0f, 1.2f * s}, {0.24f * s, 2.2f * s}});
  }
  stage.Skyline(7, [&](Vec3 at) {
    stage.scenery.Colour(stage.dice.Next() < 0.5f ? Rgb(0.80f, 0.56f, 0.46f) : Rgb(0.72f, 0.52f, 0.48f));
    const float w = stage.dice.Between(2.5f, 4.5f);
    const float h = stage.dice.Between(0.9f, 1.8f);
    stage.scenery.kit.Slab(at + Vec3{0.0f, 0.0f, 1.5f}, {w, 1.5f}, 0.3f, 1,
                           {{0.0f, 0.0f}, {0.12f, h * 0.8f}, {0.7f, h}});
  });
  return stage.Finish();
}

// A small boat: a hull, a mast and a sail.
std::shared_ptr<const engine::Mesh> Boat(Palette& palette, const Vec4& hull, const Vec4& sail, float size) {
  Painter p{MeshKit{}, palette};
  p.Colour(hull);
  const float l = 1.0f * size;
  const float w = 0.38f * size;
  const float h = 0.35f * size;
  p.kit.Hexahedron({Vec3{-l * 0.8f, -h * 0.6f, -w * 0.6f}, Vec3{l * 0.7f, -h * 0.6f, -w * 0.4f},
                    Vec3{l * 0.7f, -h * 0.6f, w * 0.4f}, Vec3{-l * 0.8f, -h * 0.6f, w * 0.6f},
                    Vec3{-l, h * 0.5f, -w}, Vec3{l * 1.1f, h * 0.6f, -w * 0.2f},
                    Vec3{l * 1.1f, h * 0.6f, w * 0.2f}, Vec3{-l, h * 0.5f, w}});
  p.Colour(Rgb(0.92f, 0.90f, 0.84f));
  p.kit.Box({-l * 0.3f, h * 0.6f, 0.0f}, {l * 0.6f, 0.12f * size, w * 1.4f});
  if (sail.a > 0.0f) {
    p.Colour(Rgb(0.40f, 0.30f, 0.22f));
    p.kit.Box({0.0f, h + 0.8f * size, 0.0f}, {0.06f, 1.7f * size, 0.06f});
    p.Colour(sail);
    p.kit.Hexahedron({Vec3{0.06f, h + 0.1f * size, -0.02f}, Vec3{l * 0.9f, h + 0.1f * size, -0.02f},
                      Vec3{l * 0.9f, h + 0.1f * size, 0.02f}, Vec3{0.06f, h + 0.1f * size, 0.02f},
                      Vec3{0.06f, h + 1.6f * size, -0.02f}, Vec3{0.1f, h + 1.6f * size, -0.02f},
                      Vec3{0.1f, h + 1.6f * size, 0.02f}, Vec3{0.06f, h + 1.6f * size, 0.02f}});
  }
  return p.kit.Build();
}

Setting Harbour(IVec2 size) {
  Stage stage(size, -0.7f, 4.5f, 16u + static_cast<std::uint32_t>(size.x * 31 + size.y));
  stage.setting.sky = Sky(Rgb(0.88f, 0.92f, 0.94f), Rgb(0.30f, 0.50f, 0.76f), Rgb(1.0f, 1.0f, 1.0f), 6, 13u);
  stage.Ground(Mottle(Rgb(0.12f, 0.32f, 0.46f), Rgb(0.18f, 0.42f, 0.56f), 26u, 0.16f), 2.5f,
               AmbientMove{AmbientKind::Flow, {0.03f, 0.01f, 0.0f}, 0.0f, 0.0f, 0.0f, kWaterSteps});
  const Vec2 b = stage.board;
  Painter& p = stage.scenery;
  // A pier from the board's left side to the shore at the left, on piles.
  const Vec4 plank = Rgb(0.58f, 0.44f, 0.32f);
  const float pierZ = b.y * 0.5f;
  for (int i = 0; i < 17; ++i) {
    const float x = -1.6f - static_cast<float>(i) * 0.55f;
    p.Colour(i % 2 == 0 ? plank : Shade(plank, -0.1f));
    p.kit.Box({x, -0.06f, pierZ}, {0.5f, 0.08f, 1.6f});
    if (i % 3 == 0) {
      p.Colour(Rgb(0.34f, 0.26f, 0.20f));
      for (const float side : {-0.75f, 0.75f})
        p.kit.Cylinder({x, stage.ground - 0.5f, pierZ + side}, 0.09f, 0.6f, 6);
    }
  }
  // Bollards and a shed on the shore, the far shore's hills and houses.
  p.Colour(Rgb(0.70f, 0.64f, 0.52f));
  p.kit.Box({-15.0f, stage.ground + 0.4f, b.y * 0.5f}, {9.0f, 0.8f, 60.0f});
  p.Colour(Rgb(0.74f, 0.36f, 0.28f));
  p.kit.Box({-12.2f, stage.ground + 1.2f, pierZ + 1.8f}, {1.4f, 1.0f, 1.8f});
  // A lighthouse on the right.
  const Vec3 light{b.x + 4.5f, stage.ground, b.y + 3.0f};
  p.Colour(Rgb(0.52f, 0.50f, 0.48f));
  p.kit.Box(light + Vec3{0.0f, 0.3f, 0.0f}, {3.0f, 0.6f, 3.0f});
  for (int band = 0; band < 5; ++band) {
    p.Colour(band % 2 == 0 ? Rgb(0.95f, 0.95f, 0.95f) : Rgb(0.82f, 0.22f, 0.20f));
    const float r0 = 0.7f - 0.06f * static_cast<float>(band);
    p.kit.Slab(light + Vec3{0.0f, 0.6f + 0.9f * static_cast<float>(band), 0.0f}, {r0, r0}, r0, 3,
               {{0.0f, 0.0f}, {0.06f, 0.9f}});
  }
  p.Colour(Rgb(1.0f, 0.92f, 0.55f));
  p.kit.Cylinder(light + Vec3{0.0f, 5.1f, 0.0f}, 0.35f, 0.5f, 8);
  p.Colour(Rgb(0.25f, 0.25f, 0.28f));
  p.kit.Slab(light + Vec3{0.0f, 5.6f, 0.0f}, {0.5f, 0.5f}, 0.5f, 2, {{0.0f, 0.0f}, {0.48f, 0.5f}});
  stage.Skyline(8, [&](Vec3 at) {
    Mound(p, at + Vec3{0.0f, 0.0f, 2.5f}, {stage.dice.Between(3.0f, 5.0f), 2.0f},
          stage.dice.Between(1.0f, 2.0f), Rgb(0.44f, 0.58f, 0.52f), 4);
    for (int h = 0; h < 3; ++h) {
      const Vec3 house = at + Vec3{stage.dice.Between(-3.0f, 3.0f), 0.0f, 0.8f};
      p.Colour(h % 2 == 0 ? Rgb(0.94f, 0.90f, 0.82f) : Rgb(0.86f, 0.76f, 0.62f));
      p.kit.Box(house + Vec3{0.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.8f});
      p.Colour(Rgb(0.70f, 0.32f, 0.26f));
      p.kit.Box(house + Vec3{0.0f, 1.1f, 0.0f}, {1.1f, 0.25f, 0.9f});
    }
  });
  // Boats at anchor, bobbing.
  const std::array<Vec4, 4> hulls = {Rgb(0.80f, 0.26f, 0.22f), Rgb(0.95f, 0.95f, 0.92f),
                                     Rgb(0.22f, 0.44f, 0.66f), Rgb(0.26f, 0.50f, 0.36f)};
  for (int i = 0; i < 7; ++i) {
    const Vec2 at = stage.Around(9.0f, 1.7f);
    if (at.x < -9.5f || std::abs(at.y - b.y * 0.5f) < 1.3f) continue;  // not on the shore nor the pier
    const float size = stage.dice.Between(0.45f, 0.75f);
    AmbientMove bob{AmbientKind::Bob, {0.0f, 1.0f, 0.0f}, 0.3f, 0.06f, stage.dice.Between(0.0f, 3.0f)};
    stage.Moving("Boat",
                 Boat(stage.palette, hulls[static_cast<std::size_t>(i) % hulls.size()],
                      i % 2 == 0 ? Rgb(0.98f, 0.96f, 0.90f) : Vec4{0.0f}, size),
                 stage.On(at, 0.1f), bob);
  }
  return stage.Finish();
}

}  // namespace

Setting MakeSetting(int biome, IVec2 boardSize) {
  switch (BiomeIndex(biome)) {
    case 0:
      return Meadow(boardSize);
    case 1:
      return Windmills(boardSize);
    case 2:
      return Quarry(boardSize);
    case 3:
      return Marsh(boardSize);
    case 4:
      return Ruins(boardSize);
    default:
      return Harbour(boardSize);
  }
}

}  // namespace tilepath
