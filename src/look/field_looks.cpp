#include "look/field_looks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <numbers>

#include "look/biomes.hpp"
#include "look/mesh_kit.hpp"

namespace tilepath {

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

constexpr float kPi = std::numbers::pi_v<float>;

std::vector<Vec2> PairSymbol(int pair) {
  constexpr int kSymbols = 6;
  switch ((((pair - 1) % kSymbols) + kSymbols) % kSymbols) {
    case 0:  // a dot
      return RegularPolygon(20, 0.15f);
    case 1:  // a triangle
      return RegularPolygon(3, 0.23f, kPi * 0.5f);
    case 2:  // a square
      return RegularPolygon(4, 0.21f, kPi * 0.25f);
    case 3: {  // a plus
      const float a = 0.065f;
      const float b = 0.21f;
      return {{b, -a}, {b, a},   {a, a},   {a, b},   {-a, b}, {-a, a},
              {-b, a}, {-b, -a}, {-a, -a}, {-a, -b}, {a, -b}, {a, -a}};
    }
    case 4:  // a star
      return Star(5, 0.24f, 0.1f, kPi * 0.5f);
    default:  // a diamond, long and narrow
      return {{0.0f, 0.24f}, {0.13f, 0.0f}, {0.0f, -0.24f}, {-0.13f, 0.0f}};
  }
}

// The crater and the hazard ring round it.
constexpr float kCraterRadius = 0.34f;
constexpr float kHazardOuter = 0.46f;

}  // namespace

// Chevrons pointing along +v in the two lanes of a dark belt, two to a cell
// in each, so a still picture shows which way it runs, and the scrolling
// offset shows it moving. The texture's 64 rows repeat along v.
std::shared_ptr<const engine::Texture> BeltTexture() {
  static const auto texture = Picture(64, 64, [](int column, int row) {
    const float x = std::abs((static_cast<float>(column) + 0.5f) / 64.0f - 0.5f) * kBeltSize.x;
    if (x > kBeltLaneOuter + 0.005f) return Vec4{0.12f, 0.12f, 0.14f, 1.0f};
    if (x < kBeltLaneInner) return Vec4{0.21f, 0.22f, 0.25f, 1.0f};
    const float half = (kBeltLaneOuter - kBeltLaneInner) * 0.5f;
    const float off = std::abs(x - (kBeltLaneInner + half)) / half;  // 0 in the lane's middle, 1 at its sides
    // Each arm reaches back 8 rows; a stroke is 9 rows thick.
    const int phase = (row + static_cast<int>(off * 8.0f)) % 32;
    if (off < 0.9f && phase < 9) return Vec4{0.98f, 0.80f, 0.22f, 1.0f};
    return Vec4{0.26f, 0.27f, 0.31f, 1.0f};
  });
  return texture;
}

// Red and white bands along u, for the barriers' bars.
std::shared_ptr<const engine::Texture> StripeTexture() {
  static const auto texture = Picture(8, 2, [](int column, int) {
    return column < 4 ? Vec4{0.86f, 0.16f, 0.14f, 1.0f} : Vec4{0.97f, 0.97f, 0.95f, 1.0f};
  });
  return texture;
}

// Yellow and black bands running diagonally, repeating every unit of u + v.
std::shared_ptr<const engine::Texture> HazardTexture() {
  static const auto texture = Picture(16, 16, [](int column, int row) {
    return ((column + row) / 4) % 2 == 0 ? Vec4{0.98f, 0.78f, 0.10f, 1.0f} : Vec4{0.10f, 0.10f, 0.11f, 1.0f};
  });
  return texture;
}

// Dark, broken ground: cracks running out from the middle, where the ball
// lands, over grit that darkens towards the middle.
std::shared_ptr<const engine::Texture> CrackTexture() {
  static const auto texture = Picture(64, 64, [](int column, int row) {
    const Vec2 p =
        (Vec2{static_cast<float>(column), static_cast<float>(row)} + Vec2{0.5f}) / 64.0f - Vec2{0.5f};
    const float r = glm::length(p);
    const float angle = std::atan2(p.y, p.x);
    float shade = 0.72f + 0.28f * std::min(r / 0.5f, 1.0f);
    shade += 0.06f * std::sin(static_cast<float>(column * 7 + row * 13));
    for (int crack = 0; crack < 7; ++crack) {
      const float at =
          static_cast<float>(crack) * 2.0f * kPi / 7.0f + 0.3f * std::sin(static_cast<float>(crack) * 2.3f);
      const float wiggle = 0.22f * std::sin(r * 23.0f + static_cast<float>(crack) * 1.7f);
      float off = std::remainder(angle - at - wiggle, 2.0f * kPi);
      const float width = 0.018f + 0.025f * (0.5f - r);
      if (r > 0.05f && r < 0.47f && std::abs(off) * r < width) shade = 0.25f;
    }
    if (r < 0.09f) shade = 0.4f;
    return Vec4{shade, shade, shade, 1.0f};
  });
  return texture;
}

// A soft round shade, darkest in the middle.
std::shared_ptr<const engine::Texture> BallShadowTexture() {
  static const auto texture = Picture(32, 32, [](int column, int row) {
    const Vec2 p =
        (Vec2{static_cast<float>(column), static_cast<float>(row)} + Vec2{0.5f}) / 32.0f - Vec2{0.5f};
    const float edge = std::clamp(1.0f - glm::length(p) / 0.5f, 0.0f, 1.0f);
    return Vec4{0.0f, 0.0f, 0.0f, edge * edge * (3.0f - 2.0f * edge)};
  });
  return texture;
}

// From a palette that stays apart for colour-blind eyes.
Vec4 PairColour(int pair) {
  static const Vec4 palette[] = {{0.00f, 0.45f, 0.70f, 1.0f}, {0.90f, 0.62f, 0.00f, 1.0f},
                                 {0.80f, 0.47f, 0.65f, 1.0f}, {0.00f, 0.62f, 0.45f, 1.0f},
                                 {0.94f, 0.89f, 0.26f, 1.0f}, {0.84f, 0.37f, 0.00f, 1.0f}};
  const int count = static_cast<int>(std::size(palette));
  return palette[static_cast<std::size_t>((((pair - 1) % count) + count) % count)];
}

// Four bolt heads in the corners of a fixed block whose top is at `top`.
std::shared_ptr<const engine::Mesh> BoltsMesh(float top) {
  MeshKit kit;
  for (const float x : {-1.0f, 1.0f}) {
    for (const float z : {-1.0f, 1.0f}) {
      const Vec2 at = Vec2{x, z} * 0.33f;
      std::vector<Vec2> head = RegularPolygon(6, 0.055f, 0.3f);
      for (Vec2& p : head) p += at;
      kit.Prism(head, at, top - 0.01f, top + 0.025f);
    }
  }
  return kit.Build();
}

// A faceted stone lying on a tile whose top is at `ground`: rings of uneven
// corners narrowing upwards, every face flat.
std::shared_ptr<const engine::Mesh> BoulderMesh(float ground) {
  constexpr int kCorners = 7;
  struct Level {
    float y, radius, turn;
  };
  const Level levels[] = {
      {0.0f, 0.30f, 0.0f}, {0.09f, 0.36f, 0.2f}, {0.2f, 0.31f, 0.45f}, {0.29f, 0.18f, 0.7f}};
  // Fixed unevenness per corner, so the stone is the same in every level.
  const float bumps[kCorners] = {1.0f, 0.82f, 0.95f, 1.08f, 0.86f, 1.04f, 0.9f};
  std::vector<std::vector<Vec3>> rings;
  for (const Level& level : levels) {
    std::vector<Vec3> ring;
    for (int i = 0; i < kCorners; ++i) {
      const float angle = (static_cast<float>(i) + level.turn) * 2.0f * kPi / kCorners;
      const float radius = level.radius * bumps[static_cast<std::size_t>(i)];
      // A little longer along x than across.
      ring.push_back({std::cos(angle) * radius * 1.12f, ground + level.y, std::sin(angle) * radius * 0.92f});
    }
    rings.push_back(std::move(ring));
  }
  MeshKit kit;
  const Vec3 centre{0.0f, ground + 0.14f, 0.0f};
  for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
    for (std::size_t i = 0; i < kCorners; ++i) {
      const std::size_t j = (i + 1) % kCorners;
      const Vec3 middle = (rings[r][i] + rings[r][j] + rings[r + 1][i] + rings[r + 1][j]) * 0.25f;
      kit.Quad(rings[r][i], rings[r][j], rings[r + 1][j], rings[r + 1][i], middle - centre);
    }
  }
  kit.Polygon(rings.back(), {0.1f, 1.0f, 0.05f});
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> BeltFrameMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    for (const float x : {-0.42f, 0.42f}) kit.Box({x, 0.025f, 0.0f}, {0.07f, 0.05f, 0.94f});
    for (const float z : {-0.44f, 0.44f}) {
      kit.Ring({0.0f, 0.0f, z}, 0.0f, 0.035f, 0.035f, 0.0f, 2.0f * kPi, 8);
    }
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> RotorDiscMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    kit.Cylinder({0.0f, 0.0f, 0.0f}, 0.42f, kFieldHeight, 28);
    return kit.Build();
  }();
  return mesh;
}

// Two curved arrows round the rotor, turning clockwise seen from above when
// `clockwise`.
std::shared_ptr<const engine::Mesh> RotorArrowsMesh(bool clockwise) {
  MeshKit kit;
  constexpr float kInner = 0.2f;
  constexpr float kOuter = 0.28f;
  constexpr float kSweep = kPi * 0.62f;
  // Seen from above (x right, z up the screen) a clockwise turn runs
  // towards smaller angles.
  const float sense = clockwise ? -1.0f : 1.0f;
  for (const float start : {kPi * 0.25f, kPi * 1.25f}) {
    const float end = start + sense * kSweep;
    kit.Ring({0.0f, kFieldHeight, 0.0f}, kInner, kOuter, 0.02f, std::min(start, end), std::max(start, end),
             12);
    // The head, pointing on round the circle.
    const auto at = [](float radius, float angle) { return Vec2{std::cos(angle), std::sin(angle)} * radius; };
    const float tip = end + sense * 0.45f;
    const std::vector<Vec2> head = {at(kInner - 0.07f, end), at(kOuter + 0.07f, end),
                                    at((kInner + kOuter) * 0.5f, tip)};
    kit.Prism(head, (head[0] + head[1] + head[2]) / 3.0f, kFieldHeight, kFieldHeight + 0.02f);
  }
  kit.Cylinder({0.0f, kFieldHeight, 0.0f}, 0.07f, 0.02f, 12);
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> StopperMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    kit.Prism(RegularPolygon(8, 0.4f, kPi / 8.0f), Vec2{0.0f}, 0.0f, kFieldHeight);
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> StopperMarkMesh() {
  static const auto mesh = [] {
    // A white band round the edge and a bar across: the sign for "stop here".
    MeshKit kit;
    const auto outer = RegularPolygon(8, 0.35f, kPi / 8.0f);
    const auto inner = RegularPolygon(8, 0.3f, kPi / 8.0f);
    for (std::size_t i = 0; i < 8; ++i) {
      const std::size_t j = (i + 1) % 8;
      const std::vector<Vec2> band = {inner[i], outer[i], outer[j], inner[j]};
      kit.Prism(band, (inner[i] + inner[j]) * 0.5f - (outer[i] + outer[j]) * 0.05f, kFieldHeight,
                kFieldHeight + 0.012f);
    }
    kit.Box({0.0f, kFieldHeight + 0.006f, 0.0f}, {0.36f, 0.012f, 0.1f});
    return kit.Build();
  }();
  return mesh;
}

namespace {
// Where the post stands: the cell's corner nearest the player (on the
// screen, its lower left), in the gap the four tiles round a corner leave.
constexpr Vec2 kPostAt{-0.485f, -0.485f};
constexpr float kPostTop = 0.42f;
constexpr float kSignRadius = 0.13f;
// The sign faces the player's view, which looks down at about 58 degrees:
// a point `p` on its face, `lift` in front of it.
Vec3 OnSign(Vec2 p, float lift) {
  const Vec3 centre{kPostAt.x, kPostTop, kPostAt.y};
  const Vec3 normal{0.0f, 0.85f, -0.53f};
  const Vec3 up{0.0f, 0.53f, 0.85f};
  return centre + Vec3{1.0f, 0.0f, 0.0f} * p.x + up * p.y + normal * lift;
}
}  // namespace

std::shared_ptr<const engine::Mesh> StopperPostMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    kit.Cylinder({kPostAt.x, 0.0f, kPostAt.y}, 0.018f, kPostTop, 8);
    std::vector<Vec3> face;
    for (const Vec2& p : RegularPolygon(8, kSignRadius, kPi / 8.0f)) face.push_back(OnSign(p, 0.0f));
    kit.Polygon(face, OnSign({0.0f, 0.0f}, 1.0f) - OnSign({0.0f, 0.0f}, 0.0f));
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> StopperPostMarkMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    const Vec3 normal = OnSign({0.0f, 0.0f}, 1.0f) - OnSign({0.0f, 0.0f}, 0.0f);
    kit.Polygon({OnSign({-0.085f, -0.025f}, 0.004f), OnSign({0.085f, -0.025f}, 0.004f),
                 OnSign({0.085f, 0.025f}, 0.004f), OnSign({-0.085f, 0.025f}, 0.004f)},
                normal);
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> TeleporterPadMesh() { return RotorDiscMesh(); }

std::shared_ptr<const engine::Mesh> TeleporterRingMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    kit.Ring({0.0f, 0.0f, 0.0f}, 0.33f, 0.43f, kFieldHeight + 0.015f, 0.0f, 2.0f * kPi, 32);
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> TeleporterSymbolMesh(int pair) {
  MeshKit kit;
  kit.Prism(PairSymbol(pair), Vec2{0.0f}, 0.0f, kFieldHeight + 0.02f);
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> CraterMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    // The crack picture laid over the crater, its middle on the field's.
    kit.SetTopUv(Vec2{0.5f}, 0.5f / kCraterRadius);
    kit.Cylinder({0.0f, 0.0f, 0.0f}, kCraterRadius, kFieldHeight * 0.6f, 28);
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> HazardRingMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    // Diagonal bands: four to a unit along the ring.
    kit.SetUv([](const Vec3& p) { return Vec2{p.x + p.z, 0.0f} * 2.5f; });
    kit.Ring({0.0f, 0.0f, 0.0f}, kCraterRadius, kHazardOuter, kFieldHeight, 0.0f, 2.0f * kPi, 40);
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> BallShadowMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    const float half = kBallRadius * 1.3f;
    const float y = kFieldHeight + 0.004f;
    kit.Quad({Vec3{-half, y, -half}, Vec3{half, y, -half}, Vec3{half, y, half}, Vec3{-half, y, half}},
             {Vec2{0.0f, 0.0f}, Vec2{1.0f, 0.0f}, Vec2{1.0f, 1.0f}, Vec2{0.0f, 1.0f}}, {0.0f, 1.0f, 0.0f});
    return kit.Build();
  }();
  return mesh;
}

// The ball resting on its object's origin, with a band round it.
std::shared_ptr<const engine::Mesh> BallMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    kit.Append(*engine::Mesh::Sphere(kBallRadius, 12, 24),
               glm::translate(engine::Mat4{1.0f}, Vec3{0.0f, kBallRadius, 0.0f}));
    kit.Ring({0.0f, kBallRadius - 0.03f, 0.0f}, 0.0f, kBallRadius + 0.01f, 0.06f, 0.0f, 2.0f * kPi, 24);
    return kit.Build();
  }();
  return mesh;
}

// The chain the ball hangs from, up out of sight.
std::shared_ptr<const engine::Mesh> ChainMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    kit.Cylinder({0.0f, kBallRadius * 2.0f - 0.02f, 0.0f}, 0.06f, 0.06f, 10);
    constexpr float kLink = 0.16f;
    const int links = static_cast<int>((kChainLength - kBallRadius * 2.0f) / kLink);
    for (int link = 0; link < links; ++link) {
      const float y = kBallRadius * 2.0f + 0.04f + kLink * static_cast<float>(link);
      const Vec3 size = link % 2 == 0 ? Vec3{0.07f, 0.15f, 0.025f} : Vec3{0.025f, 0.15f, 0.07f};
      kit.Box({0.0f, y + 0.075f, 0.0f}, size);
    }
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> MapRoadGroundMesh(bool alongX, float top) {
  MeshKit kit;
  const Vec2 half = alongX ? Vec2{0.5f, 0.3f} : Vec2{0.3f, 0.5f};
  kit.Slab({0.0f, 0.0f, 0.0f}, half, 0.04f, 2, {{0.0f, -0.35f}, {0.0f, top - 0.02f}, {0.02f, top}});
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> BarrierPostsMesh(bool acrossX, float ground) {
  MeshKit posts;
  posts.SetFixedUv({0.9f, 0.5f});
  for (const float side : {-1.0f, 1.0f}) {
    const Vec3 at = acrossX ? Vec3{side * 0.27f, ground, 0.0f} : Vec3{0.0f, ground, side * 0.27f};
    posts.Cylinder(at, 0.04f, 0.3f, 10);
  }
  return posts.Build();
}

std::shared_ptr<const engine::Mesh> BarrierBarMesh(bool acrossX, float ground) {
  MeshKit bar;
  bar.SetUv([acrossX](const Vec3& p) { return Vec2{(acrossX ? p.x : p.z) * 3.0f, 0.5f}; });
  const Vec3 length = acrossX ? Vec3{0.62f, 0.07f, 0.07f} : Vec3{0.07f, 0.07f, 0.62f};
  bar.Box({0.0f, ground + 0.22f, 0.0f}, length);
  return bar.Build();
}

void BallShadow::Update() {
  if (!ball) return;
  const float height = ball->LocalPosition().y;
  if (height == shownHeight_) return;
  shownHeight_ = height;
  const float near = 1.0f - std::clamp(height / std::max(restHeight, 0.01f), 0.0f, 1.0f);
  const float size = 0.75f + 0.45f * near;
  GetObject().SetLocalScale({size, 1.0f, size});
  if (auto* renderer = GetComponent<engine::MeshRenderer>())
    renderer->material.colour.a = 0.45f + 0.5f * near;
}

}  // namespace tilepath
