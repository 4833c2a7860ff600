#include "level/level_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <numbers>
#include <vector>

#include "board/block.hpp"
#include "board/map.hpp"
#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "level/mesh_kit.hpp"
#include "progress/sound_clips.hpp"
#include "progress/sound_manager.hpp"
#include "roads/effects_manager.hpp"
#include "roads/map_road.hpp"
#include "roads/road.hpp"
#include "roads/special_field.hpp"
#include "tools/level_editor_mb.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::IVec3;
using engine::Object;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

constexpr float kPi = std::numbers::pi_v<float>;

// Colours that are the same in every world. Everything that tells one field
// from another has its own shape as well.
constexpr Vec4 kBoltColour{0.80f, 0.82f, 0.86f, 1.0f};
constexpr Vec4 kWhite{0.97f, 0.97f, 0.95f, 1.0f};
constexpr Vec4 kInk{0.13f, 0.13f, 0.15f, 1.0f};
constexpr Vec4 kClockwiseColour{0.96f, 0.60f, 0.16f, 1.0f};
constexpr Vec4 kAnticlockwiseColour{0.22f, 0.62f, 0.86f, 1.0f};
constexpr Vec4 kStopperColour{0.84f, 0.20f, 0.17f, 1.0f};
constexpr Vec4 kHazardColour{0.97f, 0.78f, 0.14f, 1.0f};
constexpr Vec4 kBallColour{0.17f, 0.17f, 0.20f, 1.0f};
constexpr Vec4 kChainColour{0.42f, 0.43f, 0.47f, 1.0f};
constexpr Vec4 kBeltFrameColour{0.30f, 0.31f, 0.35f, 1.0f};
// Shadows: black, see-through; their textures shape them.
constexpr Vec4 kBridgeShadow{1.0f, 1.0f, 1.0f, 0.6f};
constexpr Vec4 kContactShadow{1.0f, 1.0f, 1.0f, 0.5f};

// Where the fields' tops lie: just above the board.
constexpr float kFieldHeight = 0.03f;

std::string CellName(const char* what, const IVec2& cell) {
  return std::string(what) + " (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

engine::MeshRenderer& AddRenderer(Object& object, std::shared_ptr<const engine::Mesh> mesh,
                                  const Vec4& colour) {
  auto& renderer = object.AddComponent<engine::MeshRenderer>();
  renderer.mesh = std::move(mesh);
  renderer.material.colour = colour;
  return renderer;
}

// A child of `parent` drawing `mesh`.
Object& AddLook(engine::Scene& scene, Object& parent, const char* name,
                std::shared_ptr<const engine::Mesh> mesh, const Vec4& colour,
                const Vec3& position = Vec3{0.0f}) {
  Object& look = scene.CreateObject(name, &parent);
  look.SetLocalPosition(position);
  AddRenderer(look, std::move(mesh), colour);
  return look;
}

std::shared_ptr<const engine::Texture> Picture(int width, int height,
                                               const std::function<Vec4(int, int)>& colourAt) {
  std::vector<std::uint8_t> pixels;
  // Rows of a picture run from the top, v from the bottom: colourAt takes v's
  // row.
  for (int top = 0; top < height; ++top) {
    for (int column = 0; column < width; ++column) {
      const Vec4 c = glm::clamp(colourAt(column, height - 1 - top), Vec4{0.0f}, Vec4{1.0f}) * 255.0f;
      pixels.insert(pixels.end(),
                    {static_cast<std::uint8_t>(c.r + 0.5f), static_cast<std::uint8_t>(c.g + 0.5f),
                     static_cast<std::uint8_t>(c.b + 0.5f), 255});
    }
  }
  return std::make_shared<const engine::Texture>(width, height, std::move(pixels));
}

// Chevrons pointing along +v on a dark belt, so a still picture shows which
// way it runs, and the scrolling offset shows it moving.
std::shared_ptr<const engine::Texture> BeltTexture() {
  static const auto texture = Picture(32, 32, [](int column, int row) {
    const float across = std::abs(static_cast<float>(column) - 15.5f);
    if (across > 14.0f) return Vec4{0.12f, 0.12f, 0.14f, 1.0f};
    const int phase = (row + static_cast<int>(across * 0.8f)) % 16;
    if (across < 11.5f && phase < 5) return Vec4{0.98f, 0.80f, 0.22f, 1.0f};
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

// Teleporter pairs: each its own colour (from a palette that stays apart for
// colour-blind eyes) and its own symbol.
Vec4 PairColour(int pair) {
  static const Vec4 palette[] = {{0.00f, 0.45f, 0.70f, 1.0f}, {0.90f, 0.62f, 0.00f, 1.0f},
                                 {0.80f, 0.47f, 0.65f, 1.0f}, {0.00f, 0.62f, 0.45f, 1.0f},
                                 {0.94f, 0.89f, 0.26f, 1.0f}, {0.84f, 0.37f, 0.00f, 1.0f}};
  const int count = static_cast<int>(std::size(palette));
  return palette[static_cast<std::size_t>((((pair - 1) % count) + count) % count)];
}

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

engine::ParticleSystem& AddBurst(Object& object, const Vec4& colour, int count, float speed) {
  auto& particles = object.AddComponent<engine::ParticleSystem>();
  particles.burstCount = count;
  particles.startSpeed = speed;
  particles.startColour = colour;
  particles.endColour = Vec4{colour.r, colour.g, colour.b, 0.0f};
  return particles;
}

// The sound a field plays, from the placeholder set.
SoundType FieldSound(FieldKind kind) {
  switch (kind) {
    case FieldKind::Belt:
    case FieldKind::Rotor:
      return SoundType::Slide;
    case FieldKind::Stopper:
      return SoundType::ButtonClick;
    case FieldKind::Teleporter:
      return SoundType::Ding;
    case FieldKind::WreckingBall:
      return SoundType::Explosion;
  }
  return SoundType::Slide;
}

// Four bolt heads in the corners of a static block.
std::shared_ptr<const engine::Mesh> BoltsMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    for (const float x : {-1.0f, 1.0f}) {
      for (const float z : {-1.0f, 1.0f}) {
        const Vec2 at = Vec2{x, z} * 0.33f;
        std::vector<Vec2> head = RegularPolygon(6, 0.055f, 0.3f);
        for (Vec2& p : head) p += at;
        kit.Prism(head, at, kStaticBlockHeight - 0.01f, kStaticBlockHeight + 0.025f);
      }
    }
    return kit.Build();
  }();
  return mesh;
}

// Gives `roads` (an object drawing road pieces lying at `ground`) the
// shadow of its bridges, when it has any.
void AddBridgeShadow(engine::Scene& scene, Object& roads, const std::vector<LevelRoad>& pieces,
                     float ground) {
  if (auto mesh = MakeRoadShadowMesh(pieces, ground)) {
    Object& shadow = AddLook(scene, roads, "Shadow", std::move(mesh), kBridgeShadow);
    shadow.GetComponent<engine::MeshRenderer>()->material.texture = ShadowTexture();
  }
}

Block& BuildBlock(engine::Scene& scene, const LevelBlock& data, const Biome& biome) {
  Object& object = scene.CreateObject(CellName("Block", data.cell));
  object.SetLocalPosition(CellCentre(data.cell));
  const BiomeColours& colours = biome.colours;
  // First child: the base; second: the block's other part (the two meshes a
  // biome swaps); third: the road pieces, which stay.
  Object& base =
      AddLook(scene, object, "Base", biome.blockBase, data.isStatic ? colours.staticBlock : colours.block);
  Object& active = AddLook(scene, object, "Active", biome.blockActive, colours.active);
  const float ground = data.isStatic ? kStaticBlockHeight : kBlockBaseHeight;
  Object& roads = AddLook(scene, object, "Roads", MakeRoadMesh(data.roads, ground), colours.road);
  roads.GetComponent<engine::MeshRenderer>()->material.texture = RoadTexture();
  AddBridgeShadow(scene, roads, data.roads, ground);
  if (data.isStatic) {
    // Fixed blocks: squat, rough and bolted down, without the raised part.
    base.SetLocalScale({1.0f, kStaticScale, 1.0f});
    base.GetComponent<engine::MeshRenderer>()->material.texture = RoughTexture();
    active.SetLocalScale({1.0f, kStaticScale, 1.0f});
    active.SetActive(false);
    AddLook(scene, object, "Bolts", BoltsMesh(), kBoltColour);
  }
  // A soft shade round the block's foot, which travels with it.
  static const auto shadowPlane = engine::Mesh::Plane({1.1f, 1.1f});
  Object& shadow = AddLook(scene, object, "Shadow", shadowPlane, kContactShadow, {0.0f, 0.004f, 0.0f});
  shadow.GetComponent<engine::MeshRenderer>()->material.texture = ContactShadowTexture();
  auto& block = object.AddComponent<Block>();
  block.isStatic = data.isStatic;
  for (const LevelRoad& road : data.roads) block.roads.push_back(Road{road.ends});
  return block;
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

std::shared_ptr<const engine::Mesh> TargetMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    kit.Cylinder({0.0f, 0.0f, 0.0f}, 0.41f, kFieldHeight, 28);
    return kit.Build();
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> CrosshairMesh() {
  static const auto mesh = [] {
    MeshKit kit;
    const float y = kFieldHeight;
    kit.Ring({0.0f, y, 0.0f}, 0.27f, 0.33f, 0.012f, 0.0f, 2.0f * kPi, 28);
    kit.Ring({0.0f, y, 0.0f}, 0.0f, 0.07f, 0.012f, 0.0f, 2.0f * kPi, 16);
    for (const float sign : {-1.0f, 1.0f}) {
      kit.Box({sign * 0.25f, y + 0.006f, 0.0f}, {0.2f, 0.012f, 0.045f});
      kit.Box({0.0f, y + 0.006f, sign * 0.25f}, {0.045f, 0.012f, 0.2f});
    }
    return kit.Build();
  }();
  return mesh;
}

constexpr float kBallRadius = 0.3f;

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
    for (int link = 0; link < 60; ++link) {
      const float y = kBallRadius * 2.0f + 0.04f + 0.16f * static_cast<float>(link);
      const Vec3 size = link % 2 == 0 ? Vec3{0.07f, 0.15f, 0.025f} : Vec3{0.025f, 0.15f, 0.07f};
      kit.Box({0.0f, y + 0.075f, 0.0f}, size);
    }
    return kit.Build();
  }();
  return mesh;
}

SpecialField& BuildField(engine::Scene& scene, const LevelField& data) {
  Object& object = scene.CreateObject(CellName(FieldKindName(data.kind), data.cell));
  object.SetLocalPosition(CellCentre(data.cell));
  auto& sound = object.AddComponent<engine::AudioSource>();
  sound.clip = SoundClip(FieldSound(data.kind));
  switch (data.kind) {
    case FieldKind::Belt: {
      Object& surface = AddLook(scene, object, "Belt", engine::Mesh::Plane({0.8f, 0.94f}), Vec4{1.0f},
                                {0.0f, 0.012f, 0.0f});
      // The texture runs towards the plane's +z (+v); turn that onto the
      // belt's direction. The frame turns with it.
      surface.SetLocalRotation(engine::Euler(
          0.0f, std::atan2(static_cast<float>(data.dir.x), static_cast<float>(data.dir.y)) * 180.0f / kPi,
          0.0f));
      AddLook(scene, surface, "Frame", BeltFrameMesh(), kBeltFrameColour, {0.0f, -0.012f, 0.0f});
      auto* renderer = surface.GetComponent<engine::MeshRenderer>();
      renderer->material.texture = BeltTexture();
      auto& belt = object.AddComponent<ConveyorBelt>();
      belt.moveDir = data.dir;
      belt.renderer = renderer;
      return belt;
    }
    case FieldKind::Rotor: {
      const bool clockwise = data.turn > 0;
      AddLook(scene, object, "Disc", engine::Mesh::Cylinder(0.42f, kFieldHeight),
              clockwise ? kClockwiseColour : kAnticlockwiseColour, {0.0f, kFieldHeight * 0.5f, 0.0f});
      // Arrows that show which way it turns a block, not only its colour.
      AddLook(scene, object, "Arrows", RotorArrowsMesh(clockwise), kWhite);
      auto& rotor = object.AddComponent<Rotor>();
      rotor.rotation = Vec3{0.0f, static_cast<float>(data.turn), 0.0f};
      return rotor;
    }
    case FieldKind::Stopper: {
      AddLook(scene, object, "Pad", StopperMesh(), kStopperColour);
      AddLook(scene, object, "Mark", StopperMarkMesh(), kWhite);
      AddBurst(object, Vec4{1.0f, 0.45f, 0.35f, 1.0f}, 12, 1.5f);
      return object.AddComponent<Stopper>();
    }
    case FieldKind::Teleporter: {
      const Vec4 colour = PairColour(data.pair);
      AddLook(scene, object, "Pad", engine::Mesh::Cylinder(0.42f, kFieldHeight), kInk,
              {0.0f, kFieldHeight * 0.5f, 0.0f});
      AddLook(scene, object, "Ring", TeleporterRingMesh(), colour);
      // The pair's symbol tells the pairs apart without their colours.
      AddLook(scene, object, "Symbol", TeleporterSymbolMesh(data.pair), glm::mix(colour, kWhite, 0.55f));
      auto& sparks = AddBurst(object, colour, 20, 2.5f);
      auto& teleporter = object.AddComponent<Teleporter>();
      teleporter.teleporterIndex = data.pair;
      teleporter.ps = &sparks;
      return teleporter;  // the partner is linked once both exist
    }
    case FieldKind::WreckingBall: {
      AddLook(scene, object, "Target", TargetMesh(), kHazardColour);
      AddLook(scene, object, "Crosshair", CrosshairMesh(), kInk);
      Object& ball =
          AddLook(scene, object, "ball", BallMesh(), kBallColour, {0.0f, WreckingBall::kRestHeight, 0.0f});
      AddLook(scene, ball, "Chain", ChainMesh(), kChainColour);
      Object& dust = scene.CreateObject("Dust", &object);
      auto& particles = AddBurst(dust, Vec4{0.65f, 0.58f, 0.48f, 1.0f}, 24, 1.8f);
      particles.gravity = 2.0f;
      auto& wreckingBall = object.AddComponent<WreckingBall>();
      wreckingBall.ball = &ball;
      wreckingBall.dustParticles = &particles;
      return wreckingBall;
    }
  }
  return object.AddComponent<Stopper>();  // not reached: every kind is handled above
}

// The raised ground a map road runs on, from the board's edge out through
// its cell.
std::shared_ptr<const engine::Mesh> MapRoadGroundMesh(bool alongX) {
  MeshKit kit;
  const Vec2 half = alongX ? Vec2{0.5f, 0.3f} : Vec2{0.3f, 0.5f};
  kit.Slab({0.0f, 0.0f, 0.0f}, half, 0.04f, 2,
           {{0.0f, -0.35f}, {0.0f, kStaticBlockHeight - 0.02f}, {0.02f, kStaticBlockHeight}});
  return kit.Build();
}

MapRoad& BuildMapRoad(engine::Scene& scene, const LevelMapRoad& data, const Biome& biome) {
  Object& object = scene.CreateObject(CellName("MapRoad", data.at));
  object.SetLocalPosition(CellCentre(data.at));
  AddLook(scene, object, "Ground", MapRoadGroundMesh(data.entry.x != 0), biome.colours.plate);
  // The road runs from the far side of its cell to the edge of the board.
  const IVec3 back{-data.entry.x, -data.entry.y, data.entry.z};
  Object& road =
      AddLook(scene, object, "Road", MakeRoadMesh({LevelRoad{{back, data.entry}}}, kStaticBlockHeight),
              biome.colours.road);
  road.GetComponent<engine::MeshRenderer>()->material.texture = RoadTexture();
  AddBridgeShadow(scene, road, {LevelRoad{{back, data.entry}}}, kStaticBlockHeight);
  auto& mapRoad = object.AddComponent<MapRoad>();
  mapRoad.mapPosition = data.at;
  mapRoad.end = data.entry;
  return mapRoad;
}

// A boom across the road it closes: two posts and a striped bar.
Object& BuildBarrier(engine::Scene& scene, const LevelFile& level, const IVec2& cell) {
  Object& object = scene.CreateObject(CellName("Barrier", cell));
  object.SetLocalPosition(CellCentre(cell));
  bool acrossX = false;  // the bar runs along x (the road along z)
  int roadLevel = 0;
  for (const LevelMapRoad& road : level.mapRoads) {
    if (road.at != cell) continue;
    acrossX = road.entry.y != 0;
    roadLevel = road.entry.z;
  }
  const float ground = roadLevel > 0 ? kBridgeHeight + kRoadThickness : kStaticBlockHeight + kRoadThickness;
  MeshKit posts;
  posts.SetFixedUv({0.9f, 0.5f});
  MeshKit bar;
  bar.SetUv([acrossX](const Vec3& p) { return Vec2{(acrossX ? p.x : p.z) * 3.0f, 0.5f}; });
  for (const float side : {-1.0f, 1.0f}) {
    const Vec3 at = acrossX ? Vec3{side * 0.27f, ground, 0.0f} : Vec3{0.0f, ground, side * 0.27f};
    posts.Cylinder(at, 0.04f, 0.3f, 10);
  }
  const Vec3 length = acrossX ? Vec3{0.62f, 0.07f, 0.07f} : Vec3{0.07f, 0.07f, 0.62f};
  bar.Box({0.0f, ground + 0.22f, 0.0f}, length);
  AddLook(scene, object, "Posts", posts.Build(), kWhite);
  Object& barObject = AddLook(scene, object, "Bar", bar.Build(), Vec4{1.0f});
  barObject.GetComponent<engine::MeshRenderer>()->material.texture = StripeTexture();
  return object;
}

// A particle burst template, for the effects pool.
Object& BurstTemplate(engine::Scene& scene, const char* name, const Vec4& colour, int count, float speed) {
  Object& object = scene.CreateTemplate(name);
  auto& particles = AddBurst(object, colour, count, speed);
  particles.deactivateOnEnd = true;
  return object;
}

}  // namespace

CameraPlacement FrameBoard(const IVec2& size, float aspect, float fieldOfView) {
  constexpr float kPitch = 58.0f;  // degrees below the horizon
  // Room left at the screen's edges (the level's display sits at the top
  // and bottom of a portrait screen).
  constexpr float kSideRoom = 0.92f;
  constexpr float kTopRoom = 0.78f;
  const Quat rotation = engine::Euler(kPitch, 0.0f, 0.0f);
  const Vec3 right = rotation * Vec3{1.0f, 0.0f, 0.0f};
  const Vec3 up = rotation * Vec3{0.0f, 1.0f, 0.0f};
  const Vec3 forward = rotation * Vec3{0.0f, 0.0f, 1.0f};
  const float tanV = std::tan(fieldOfView * 0.5f * kPi / 180.0f) * kTopRoom;
  const float tanH = std::tan(fieldOfView * 0.5f * kPi / 180.0f) * std::max(aspect, 0.1f) * kSideRoom;
  const Vec3 centre{static_cast<float>(size.x) * 0.5f, 0.0f, static_cast<float>(size.y) * 0.5f};
  // The board with the ring of map roads around it, up to the bridge level.
  float distance = 1.0f;
  for (float x : {-1.0f, static_cast<float>(size.x) + 1.0f}) {
    for (float z : {-1.0f, static_cast<float>(size.y) + 1.0f}) {
      for (float y : {0.0f, kBridgeHeight + 0.1f}) {
        const Vec3 p = Vec3{x, y, z} - centre;
        const float depth = glm::dot(p, forward);
        distance = std::max(distance, std::abs(glm::dot(p, right)) / tanH - depth);
        distance = std::max(distance, std::abs(glm::dot(p, up)) / tanV - depth);
      }
    }
  }
  return {centre - forward * distance, rotation};
}

LevelSceneParts BuildLevelScene(engine::Scene& scene, const LevelFile& level,
                                const LevelSceneOptions& options) {
  LevelSceneParts parts;

  std::vector<Biome> biomes = MakeBiomes(level.size);
  const Biome& biome = biomes[static_cast<std::size_t>(BiomeIndex(options.worldID))];

  // The board: its first child is the plate (the mesh a biome swaps).
  Object& board = scene.CreateObject("Board");
  Object& plate =
      AddLook(scene, board, "Plate", biome.board, biome.colours.plate,
              {static_cast<float>(level.size.x) * 0.5f, 0.0f, static_cast<float>(level.size.y) * 0.5f});
  plate.GetComponent<engine::MeshRenderer>()->material.texture = PlateTexture();
  auto& map = board.AddComponent<Map>();
  map.mapSize = level.size;
  map.worldID = options.worldID;
  map.levelName = options.levelName;
  parts.map = &map;

  // Every world's look, for previews in another world's look.
  auto& editor = board.AddComponent<LevelEditorMb>();
  for (const Biome& look : biomes) {
    editor.blockBases.push_back(look.blockBase);
    editor.blockActives.push_back(look.blockActive);
    editor.maps.push_back(look.board);
    editor.colours.push_back(look.colours);
  }
  parts.editor = &editor;

  for (const LevelBlock& block : level.blocks) map.startingBlocks.push_back(&BuildBlock(scene, block, biome));

  std::vector<SpecialField*> fields;
  for (const LevelField& field : level.fields) {
    fields.push_back(&BuildField(scene, field));
    map.startingSpecialFields.push_back(fields.back());
  }
  for (std::size_t i = 0; i < level.fields.size(); ++i) {
    const int partner = level.fields[i].partner;
    if (level.fields[i].kind != FieldKind::Teleporter || partner < 0) continue;
    if (auto* teleporter = dynamic_cast<Teleporter*>(fields[i])) {
      teleporter->otherTeleporter = &fields[static_cast<std::size_t>(partner)]->GetObject();
    }
  }

  for (const LevelMapRoad& road : level.mapRoads)
    map.startingMapRoads.push_back(&BuildMapRoad(scene, road, biome));

  // The effects, at the scene origin, where the barrier and effect positions
  // are measured from.
  Object& effectsObject = scene.CreateObject("Effects");
  auto& effects = effectsObject.AddComponent<EffectsManager>();
  effects.startingRoadConnectionEffectsCount = level.effects;
  effects.roadConnectionEffectTemplate =
      &BurstTemplate(scene, "RoadConnectionEffect", Vec4{1.0f, 0.92f, 0.55f, 1.0f}, 14, 1.6f);
  effects.barrierDestroyPSTemplate =
      &BurstTemplate(scene, "BarrierDust", Vec4{0.7f, 0.62f, 0.5f, 1.0f}, 30, 2.5f);
  for (const IVec2& cell : level.barriers) effects.roadBarrier.push_back(&BuildBarrier(scene, level, cell));
  parts.effects = &effects;

  Object& soundObject = scene.CreateObject("Sound");
  parts.sound = &AddSoundManager(soundObject);

  Object& cameraObject = scene.CreateObject("Camera");
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 50.0f;
  camera.background = biome.colours.background;
  const IVec2 screen = scene.GetEngine().ScreenSize();
  const float aspect = screen.x > 0 && screen.y > 0
                           ? static_cast<float>(screen.x) / static_cast<float>(screen.y)
                           : 9.0f / 16.0f;
  const CameraPlacement placement = FrameBoard(level.size, aspect, camera.fieldOfView);
  cameraObject.SetLocalPosition(placement.position);
  cameraObject.SetLocalRotation(placement.rotation);
  parts.camera = &camera;

  Object& lightObject = scene.CreateObject("Light");
  lightObject.SetLocalRotation(engine::Euler(55.0f, -35.0f, 0.0f));
  auto& light = lightObject.AddComponent<engine::Light>();
  // Tops in full light, the sides facing the player a step darker and those
  // turned away darker still.
  light.intensity = 0.72f;
  light.ambient = 0.42f;

  return parts;
}

}  // namespace tilepath
