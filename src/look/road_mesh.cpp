#include "look/road_mesh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "look/mesh_kit.hpp"

namespace tilepath {

namespace {

using engine::IVec3;
using engine::Vec2;
using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;

// Where a dead end stops, from the cell's centre, and its closing bar.
constexpr float kDeadEnd = 0.24f;
constexpr float kDeadEndBar = 0.045f;
// Bridge rails and pillars.
constexpr float kRailWidth = 0.035f;
constexpr float kRailHeight = 0.05f;
constexpr float kGirderOverhang = 0.035f;
constexpr float kPillarRadius = 0.06f;
constexpr float kPostRadius = 0.035f;
// The white edge lines' share of the road's width (two of the texture's
// sixteen columns on each side).
constexpr float kLineShare = 2.0f / 16.0f;

// The plain colours in the upper half of the road texture.
enum class Paint { White, Asphalt, Concrete, Dark };

Vec2 PaintUv(Paint paint) { return {(static_cast<float>(paint) * 4.0f + 2.0f) / 16.0f, 0.75f}; }

// A point on a road's centre line: `at.y` is the road's surface there, `v`
// the texture's v (0 to 0.5: one dash, with gaps at 0 and 0.5).
struct PathPoint {
  Vec3 at;
  float v;
};

Vec3 Flat(Vec2 p, float y) { return {p.x, y, p.y}; }
Vec2 Xz(const Vec3& p) { return {p.x, p.z}; }

// A band along `path`: `width` wide, its middle `offset` to the left of the
// path, reaching down `thickness` from the surface. Without a paint it wears
// the road's markings (u across, v from the path).
void Band(MeshKit& kit, const std::vector<PathPoint>& path, float width, float offset, float thickness,
          std::optional<Paint> paint) {
  const std::size_t count = path.size();
  if (count < 2) return;
  std::vector<Vec2> left(count);
  std::vector<Vec2> tangent(count);
  for (std::size_t k = 0; k < count; ++k) {
    const Vec2 from = Xz(path[k == 0 ? 0 : k - 1].at);
    const Vec2 to = Xz(path[k + 1 == count ? k : k + 1].at);
    tangent[k] = glm::normalize(to - from);
    left[k] = {-tangent[k].y, tangent[k].x};
  }
  const auto corner = [&](std::size_t k, float side, bool top) {
    const Vec2 p = Xz(path[k].at) + left[k] * (offset + side * width * 0.5f);
    return Flat(p, path[k].at.y - (top ? 0.0f : thickness));
  };
  // A road's sides are kerbs of concrete, lighter than its asphalt: a dark
  // side read as a seam wherever two tiles' roads meet.
  const Vec2 sideUv = PaintUv(paint.value_or(Paint::Concrete));
  // The markings' v kept clear of the picture's plain colours above and
  // below them.
  const auto uv = [&](float u, float v) { return paint ? PaintUv(*paint) : Vec2{u, 0.015f + v * 0.94f}; };
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const std::size_t j = k + 1;
    kit.Quad({corner(k, 1, true), corner(k, -1, true), corner(j, -1, true), corner(j, 1, true)},
             {uv(0, path[k].v), uv(1, path[k].v), uv(1, path[j].v), uv(0, path[j].v)}, {0, 1, 0});
    for (const float side : {1.0f, -1.0f}) {
      const Vec3 out = Flat((left[k] + left[j]) * side, 0.0f);
      kit.Quad({corner(k, side, false), corner(j, side, false), corner(j, side, true), corner(k, side, true)},
               {sideUv, sideUv, sideUv, sideUv}, out);
    }
  }
  // The ends: a road's wear its markings, as the top does where it stops, so
  // that where two tiles' roads meet at different heights the step reads as
  // the road going on, not as a dark seam.
  for (const std::size_t k : {std::size_t{0}, count - 1}) {
    const Vec3 out = Flat(tangent[k] * (k == 0 ? -1.0f : 1.0f), 0.0f);
    const Vec2 left = paint ? sideUv : uv(0, path[k].v);
    const Vec2 right = paint ? sideUv : uv(1, path[k].v);
    kit.Quad({corner(k, 1, false), corner(k, -1, false), corner(k, -1, true), corner(k, 1, true)},
             {left, right, right, left}, out);
  }
}

// A bridge's rails along both sides of `path`, and the girder under its
// deck, a little wider than the road.
void Rails(MeshKit& kit, std::vector<PathPoint> path) {
  std::vector<PathPoint> girder = path;
  for (PathPoint& point : girder) point.at.y -= kDeckThickness - 0.015f;
  Band(kit, girder, kRoadWidth + 2.0f * kGirderOverhang, 0.0f, 0.07f, Paint::Concrete);
  for (PathPoint& point : path) point.at.y += kRailHeight;
  for (const float side : {1.0f, -1.0f}) {
    Band(kit, path, kRailWidth, side * (kRoadWidth - kRailWidth) * 0.5f, kRailHeight, Paint::White);
  }
}

// What holds a raised road up on its own block, at `at` where the road runs
// along `along`: a pillar under it and a post on either side, standing on
// the block's top and joined under the deck by a cross beam, so that from
// above a player sees which tile carries the bridge.
void Supports(MeshKit& kit, Vec2 at, Vec2 along, float ground, float surface, float thickness) {
  const float height = surface - thickness - ground;
  if (height < 0.05f) return;
  kit.SetFixedUv(PaintUv(Paint::Concrete));
  kit.Cylinder(Flat(at, ground), kPillarRadius, height, 12);
  const Vec2 across = glm::normalize(Vec2{-along.y, along.x});
  const float side = kRoadWidth * 0.5f + kGirderOverhang + kPostRadius;
  for (const float sign : {-1.0f, 1.0f}) {
    const Vec2 post = at + across * (side * sign);
    kit.Cylinder(Flat(post, ground), kPostRadius, height, 10);
    // Its foot on the tile.
    kit.Cylinder(Flat(post, ground), kPostRadius * 1.8f, 0.02f, 10);
  }
  const Vec2 a = at - across * side;
  const Vec2 b = at + across * side;
  const Vec2 w = glm::normalize(along) * kPostRadius;
  const float top = surface - thickness;
  kit.Hexahedron({Flat(a - w, top - 0.05f), Flat(b - w, top - 0.05f), Flat(b + w, top - 0.05f),
                  Flat(a + w, top - 0.05f), Flat(a - w, top), Flat(b - w, top), Flat(b + w, top),
                  Flat(a + w, top)});
}

Vec2 Step(const IVec3& end) { return {static_cast<float>(end.x), static_cast<float>(end.y)}; }

// How far a bridge's shadow reaches beside it, and how high a road must be
// for its shadow to be full.
constexpr float kShadowSpread = 0.22f;
constexpr float kShadowFullHeight = 0.4f;

// The soft shadow a bridge casts straight down onto its block: a band along
// `path` just above the block's level-0 roads, darker the higher the road.
void Shadow(MeshKit& shadow, const std::vector<PathPoint>& path, float ground) {
  const std::size_t count = path.size();
  const float y = ground + kRoadThickness + 0.008f;
  const float width = kRoadWidth + 2.0f * kShadowSpread;
  std::vector<Vec2> at(count);
  std::vector<Vec2> left(count);
  for (std::size_t k = 0; k < count; ++k) {
    // Kept on the block's own top.
    at[k] = glm::clamp(Xz(path[k].at), Vec2{-kTileSize * 0.5f}, Vec2{kTileSize * 0.5f});
  }
  for (std::size_t k = 0; k < count; ++k) {
    const Vec2 d = glm::normalize(Xz(path[k + 1 == count ? k : k + 1].at) - Xz(path[k == 0 ? 0 : k - 1].at));
    left[k] = {-d.y, d.x};
  }
  const auto strength = [&](std::size_t k) {
    return std::clamp((path[k].at.y - ground - 0.1f) / kShadowFullHeight, 0.0f, 1.0f);
  };
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const std::size_t j = k + 1;
    const Vec2 half = left[k] * width * 0.5f;
    const Vec2 halfNext = left[j] * width * 0.5f;
    shadow.Quad(
        {Flat(at[k] + half, y), Flat(at[k] - half, y), Flat(at[j] - halfNext, y), Flat(at[j] + halfNext, y)},
        {Vec2{0.0f, strength(k)}, Vec2{1.0f, strength(k)}, Vec2{1.0f, strength(j)}, Vec2{0.0f, strength(j)}},
        {0, 1, 0});
  }
}

// What every shape of a road piece is drawn with: the meshes, the heights
// and reach of its ends, and its deck (a bridge's when any end is raised).
struct PieceLook {
  MeshKit& kit;
  MeshKit& shadow;
  float ground;
  float reach;
  bool bridge;
  float thickness;

  float Surface(const IVec3& end) const { return (end.z > 0 ? kBridgeHeight : ground) + kRoadThickness; }
  // Bridges run on to the cell's edge, to meet the next block's bridge.
  float Reach(const IVec3& end) const { return end.z > 0 ? kMapRoadReach : reach; }
  // The road along `points`, with a bridge's rails and shadow.
  void Path(const std::vector<PathPoint>& points) const {
    Band(kit, points, kRoadWidth, 0.0f, thickness, std::nullopt);
    if (bridge) {
      Rails(kit, points);
      Shadow(shadow, points, ground);
    }
  }
};

// A dead end: it stops short of the centre, closed by a bar.
void DeadEnd(const PieceLook& look, const IVec3& end) {
  const Vec2 d = Step(end);
  const float y = look.Surface(end);
  look.Path({{Flat(d * look.Reach(end), y), 0.5f}, {Flat(d * kDeadEnd, y), kDeadEnd}});
  Band(look.kit, {{Flat(d * kDeadEnd, y), 0.0f}, {Flat(d * (kDeadEnd - kDeadEndBar), y), 0.0f}}, kRoadWidth,
       0.0f, look.thickness, Paint::White);
  Supports(look.kit, d * 0.36f, d, look.ground, y, look.thickness);
}

// Straight through between opposite edges (a ramp when the levels differ).
void Straight(const PieceLook& look, const IVec3& a, const IVec3& b) {
  const float ya = look.Surface(a);
  const float yb = look.Surface(b);
  look.Path({{Flat(Step(a) * look.Reach(a), ya), 0.5f},
             {Flat(Vec2{0.0f}, (ya + yb) * 0.5f), 0.0f},
             {Flat(Step(b) * look.Reach(b), yb), 0.5f}});
  Supports(look.kit, Vec2{0.0f}, Step(a), look.ground, (ya + yb) * 0.5f, look.thickness);
}

// A curve round the corner between two neighbouring edges: a quarter
// ellipse from where one end stops to where the other does, meeting both
// edges square.
void Curve(const PieceLook& look, const IVec3& a, const IVec3& b) {
  const Vec2 da = Step(a);
  const Vec2 db = Step(b);
  const float ya = look.Surface(a);
  const float yb = look.Surface(b);
  const float ra = look.Reach(a);
  const float rb = look.Reach(b);
  const Vec2 corner = da * ra + db * rb;
  constexpr int kSegments = 10;
  std::vector<PathPoint> points;
  for (int k = 0; k <= kSegments; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(kSegments);
    const float angle = t * kPi * 0.5f;
    const Vec2 p = corner - db * (rb * std::cos(angle)) - da * (ra * std::sin(angle));
    points.push_back({Flat(p, ya + (yb - ya) * t), 0.5f * std::abs(1.0f - 2.0f * t)});
  }
  // A short straight at each end, so the strip leaves each edge square.
  constexpr float kStub = 0.015f;
  points.insert(points.begin() + 1, {points.front().at - Flat(da, 0.0f) * kStub, 0.5f - kStub});
  points.insert(points.end() - 1, {points.back().at - Flat(db, 0.0f) * kStub, 0.5f - kStub});
  look.Path(points);
  const PathPoint& middle = points[kSegments / 2];
  Supports(look.kit, Xz(middle.at), da - db, look.ground, middle.at.y, look.thickness);
}

// A junction's square in the middle at height `hub`: white corners, a white
// edge where no arm leaves (arms: +x, -x, +z, -z), asphalt in the middle.
void JunctionSquare(MeshKit& kit, float hub, float thickness, const std::array<bool, 4>& arm) {
  const float half = kRoadWidth * 0.5f;
  const float inner = half - kRoadWidth * kLineShare;
  const auto tile = [&](float x0, float x1, float z0, float z1, Paint paint) {
    kit.SetFixedUv(PaintUv(paint));
    kit.Box({(x0 + x1) * 0.5f, hub - thickness * 0.5f, (z0 + z1) * 0.5f}, {x1 - x0, thickness, z1 - z0});
  };
  tile(-inner, inner, -inner, inner, Paint::Asphalt);
  for (const float x : {-1.0f, 1.0f}) {
    for (const float z : {-1.0f, 1.0f}) {
      tile(std::min(x * inner, x * half), std::max(x * inner, x * half), std::min(z * inner, z * half),
           std::max(z * inner, z * half), Paint::White);
    }
  }
  tile(inner, half, -inner, inner, arm[0] ? Paint::Asphalt : Paint::White);
  tile(-half, -inner, -inner, inner, arm[1] ? Paint::Asphalt : Paint::White);
  tile(-inner, inner, inner, half, arm[2] ? Paint::Asphalt : Paint::White);
  tile(-inner, inner, -half, -inner, arm[3] ? Paint::Asphalt : Paint::White);
}

// A junction: a square in the middle, an arm to every end; halfway up when
// its ends lie at different levels.
void Junction(const PieceLook& look, const std::vector<IVec3>& ends) {
  const bool allSame =
      std::all_of(ends.begin(), ends.end(), [&](const IVec3& end) { return end.z == ends.front().z; });
  const float hub =
      allSame ? look.Surface(ends.front()) : (look.ground + kBridgeHeight) * 0.5f + kRoadThickness;
  const float half = kRoadWidth * 0.5f;
  std::array<bool, 4> arm{};  // +x, -x, +z, -z
  for (const IVec3& end : ends) {
    const Vec2 d = Step(end);
    look.Path({{Flat(d * half, hub), half}, {Flat(d * look.Reach(end), look.Surface(end)), 0.5f}});
    if (d.x > 0.5f) arm[0] = true;
    if (d.x < -0.5f) arm[1] = true;
    if (d.y > 0.5f) arm[2] = true;
    if (d.y < -0.5f) arm[3] = true;
  }
  JunctionSquare(look.kit, hub, look.thickness, arm);
  Supports(look.kit, Vec2{0.0f}, Vec2{1.0f, 1.0f}, look.ground, hub, look.thickness);
  if (look.bridge) {
    Shadow(
        look.shadow,
        {{Flat({-half - kShadowSpread, 0.0f}, hub), 0.0f}, {Flat({half + kShadowSpread, 0.0f}, hub), 0.0f}},
        look.ground);
  }
}

// One road piece, drawn in the shape its ends make.
void Piece(MeshKit& kit, MeshKit& shadow, const Road& road, float ground, float reach) {
  const bool bridge =
      std::any_of(road.ends.begin(), road.ends.end(), [](const IVec3& end) { return end.z > 0; });
  const PieceLook look{kit, shadow, ground, reach, bridge, bridge ? kDeckThickness : kRoadThickness};
  const std::vector<IVec3>& ends = road.ends;
  if (ends.size() == 1) {
    DeadEnd(look, ends[0]);
    return;
  }
  if (ends.size() == 2) {
    const float along = glm::dot(Step(ends[0]), Step(ends[1]));
    if (along < -0.5f) {
      Straight(look, ends[0], ends[1]);
      return;
    }
    if (std::abs(along) < 0.5f) {
      Curve(look, ends[0], ends[1]);
      return;
    }
  }
  Junction(look, ends);
}

// Every road's piece into `kit` and the shadows of its bridges into `shadow`.
void Pieces(MeshKit& kit, MeshKit& shadow, const std::vector<Road>& roads, float ground, float reach) {
  for (const Road& road : roads) {
    if (!road.ends.empty()) Piece(kit, shadow, road, ground, reach);
  }
}

}  // namespace

std::shared_ptr<const engine::Mesh> MakeRoadMesh(const std::vector<Road>& roads, float ground, float reach) {
  MeshKit kit;
  MeshKit shadow;
  Pieces(kit, shadow, roads, ground, reach);
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> MakeRoadShadowMesh(const std::vector<Road>& roads, float ground,
                                                       float reach) {
  MeshKit kit;
  MeshKit shadow;
  Pieces(kit, shadow, roads, ground, reach);
  return shadow.Empty() ? nullptr : shadow.Build();
}

std::shared_ptr<const engine::Texture> ShadowTexture() {
  constexpr int kSize = 16;
  static const auto texture = Picture(kSize, kSize, [](int column, int row) {
    const float strength = static_cast<float>(row) / static_cast<float>(kSize - 1);
    const float u = (static_cast<float>(column) + 0.5f) / static_cast<float>(kSize);
    const float edge = std::min(u, 1.0f - u) / 0.3f;
    const float soft = std::clamp(edge, 0.0f, 1.0f);
    return engine::Vec4{0.0f, 0.0f, 0.0f, soft * soft * (3.0f - 2.0f * soft) * strength};
  });
  return texture;
}

std::shared_ptr<const engine::Texture> ContactShadowTexture() {
  constexpr int kSize = 32;
  static const auto texture = Picture(kSize, kSize, [](int x, int y) {
    // Distance in from the square's edge, 0 to 1 over the outer share.
    const float ux = (static_cast<float>(x) + 0.5f) / static_cast<float>(kSize);
    const float uy = (static_cast<float>(y) + 0.5f) / static_cast<float>(kSize);
    const float edge = std::min({ux, 1.0f - ux, uy, 1.0f - uy}) / 0.1f;
    const float soft = std::clamp(edge, 0.0f, 1.0f);
    return engine::Vec4{0.0f, 0.0f, 0.0f, soft * soft * (3.0f - 2.0f * soft)};
  });
  return texture;
}

std::shared_ptr<const engine::Texture> RoadTexture() {
  static const auto texture = [] {
    constexpr int kWidth = 16;
    constexpr int kHeight = 32;
    const auto shade = [](int column, int row) {
      if (row >= kHeight / 2) {
        // The plain colours: white, asphalt, concrete, dark.
        constexpr float paints[] = {0.96f, 0.22f, 0.62f, 0.12f};
        return paints[column / 4];
      }
      const float v = (static_cast<float>(row) + 0.5f) / static_cast<float>(kHeight);
      const bool edge = column <= 1 || column >= kWidth - 2;
      const bool dash = (column == 7 || column == 8) && v >= 0.125f && v < 0.375f;
      if (edge || dash) return 0.93f;
      // Asphalt with a faint grain.
      return 0.21f + 0.02f * static_cast<float>((column * 7 + row * 13) % 3);
    };
    return Picture(kWidth, kHeight, [&shade](int column, int row) {
      const float value = shade(column, row);
      return engine::Vec4{value, value, value, 1.0f};
    });
  }();
  return texture;
}

}  // namespace tilepath
