#include "level/level_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <set>
#include <vector>

#include "board/block.hpp"
#include "board/map.hpp"
#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "progress/sound_clips.hpp"
#include "progress/sound_manager.hpp"
#include "roads/effects_manager.hpp"
#include "roads/map_road.hpp"
#include "roads/road.hpp"
#include "roads/special_field.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::IVec3;
using engine::Object;
using engine::Quat;
using engine::Vec3;
using engine::Vec4;

constexpr float kPi = std::numbers::pi_v<float>;

// Colours of the placeholder look.
constexpr Vec4 kPlateColour{0.36f, 0.52f, 0.34f, 1.0f};
constexpr Vec4 kBlockColour{0.86f, 0.78f, 0.62f, 1.0f};
constexpr Vec4 kStaticBlockColour{0.55f, 0.55f, 0.58f, 1.0f};
constexpr Vec4 kRoadColour{0.22f, 0.22f, 0.25f, 1.0f};
constexpr Vec4 kMapRoadGroundColour{0.30f, 0.44f, 0.29f, 1.0f};
constexpr Vec4 kBarrierColour{0.88f, 0.20f, 0.16f, 1.0f};

// Road strips: width across the road and thickness.
constexpr float kRoadWidth = 0.3f;
constexpr float kRoadThickness = 0.06f;

std::string CellName(const char* what, const IVec2& cell) {
  return std::string(what) + " (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

Vec3 StepToScene(const IVec2& step) { return {static_cast<float>(step.x), 0.0f, static_cast<float>(step.y)}; }

// Appends a box of `size` centred on `centre` to a mesh under construction.
void AppendBox(std::vector<engine::Vertex>& vertices, std::vector<std::uint32_t>& indices, const Vec3& centre,
               const Vec3& size) {
  const auto box = engine::Mesh::Box(size);
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (engine::Vertex vertex : box->Vertices()) {
    vertex.position += centre;
    vertices.push_back(vertex);
  }
  for (std::uint32_t index : box->Indices()) indices.push_back(base + index);
}

// A strip from the cell centre out to the edge crossed by `end`, at its level.
void AppendEnd(std::vector<engine::Vertex>& vertices, std::vector<std::uint32_t>& indices, const IVec3& end,
               float baseHeight) {
  const Vec3 step = StepToScene({end.x, end.y});
  const float y = baseHeight + kRoadThickness * 0.5f + kRoadLevelHeight * static_cast<float>(end.z);
  const Vec3 along{std::abs(step.x), 0.0f, std::abs(step.z)};
  const Vec3 across{1.0f - along.x, 0.0f, 1.0f - along.z};
  const Vec3 size = along * 0.5f + across * kRoadWidth + Vec3{0.0f, kRoadThickness, 0.0f};
  AppendBox(vertices, indices, step * 0.25f + Vec3{0.0f, y, 0.0f}, size);
}

std::shared_ptr<const engine::Mesh> RoadMesh(const std::vector<LevelRoad>& roads, float baseHeight) {
  std::vector<engine::Vertex> vertices;
  std::vector<std::uint32_t> indices;
  for (const LevelRoad& road : roads) {
    std::set<int> levels;
    for (const IVec3& end : road.ends) {
      AppendEnd(vertices, indices, end, baseHeight);
      levels.insert(end.z);
    }
    for (int level : levels) {
      const float y = baseHeight + kRoadThickness * 0.5f + kRoadLevelHeight * static_cast<float>(level);
      AppendBox(vertices, indices, {0.0f, y, 0.0f}, {kRoadWidth, kRoadThickness, kRoadWidth});
    }
    if (levels.size() > 1) {
      const float low = kRoadLevelHeight * static_cast<float>(*levels.begin());
      const float high = kRoadLevelHeight * static_cast<float>(*levels.rbegin());
      AppendBox(vertices, indices, {0.0f, baseHeight + (low + high) * 0.5f, 0.0f},
                {kRoadWidth * 0.6f, high - low + kRoadThickness, kRoadWidth * 0.6f});
    }
  }
  return std::make_shared<engine::Mesh>(std::move(vertices), std::move(indices));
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

// Bands across v, so a scrolling offset shows the belt running.
std::shared_ptr<const engine::Texture> BeltTexture() {
  static const auto texture = [] {
    constexpr int kSize = 16;
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < kSize; ++row) {
      for (int column = 0; column < kSize; ++column) {
        const bool edge = column == 0 || column == kSize - 1;
        const bool band = (row / 4) % 2 == 0;
        const std::uint8_t shade = edge ? 200 : band ? 70 : 40;
        pixels.insert(pixels.end(), {shade, shade, static_cast<std::uint8_t>(shade + 10), 255});
      }
    }
    return std::make_shared<const engine::Texture>(kSize, kSize, std::move(pixels));
  }();
  return texture;
}

Vec4 PairColour(int pair) {
  static const Vec4 palette[] = {{0.62f, 0.30f, 0.85f, 1.0f},
                                 {0.20f, 0.65f, 0.90f, 1.0f},
                                 {0.95f, 0.55f, 0.15f, 1.0f},
                                 {0.90f, 0.30f, 0.55f, 1.0f}};
  const int count = static_cast<int>(std::size(palette));
  return palette[static_cast<std::size_t>(((pair % count) + count) % count)];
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

Block& BuildBlock(engine::Scene& scene, const LevelBlock& data) {
  Object& object = scene.CreateObject(CellName("Block", data.cell));
  object.SetLocalPosition(CellCentre(data.cell));
  // First child: the base tile; second: the road pieces (the two meshes a
  // biome swaps).
  AddLook(scene, object, "Base", engine::Mesh::Box({0.92f, kBlockBaseHeight, 0.92f}),
          data.isStatic ? kStaticBlockColour : kBlockColour, {0.0f, kBlockBaseHeight * 0.5f, 0.0f});
  AddLook(scene, object, "Roads", MakeRoadMesh(data.roads), kRoadColour);
  auto& block = object.AddComponent<Block>();
  block.isStatic = data.isStatic;
  for (const LevelRoad& road : data.roads) block.roads.push_back(Road{road.ends});
  return block;
}

SpecialField& BuildField(engine::Scene& scene, const LevelField& data) {
  Object& object = scene.CreateObject(CellName(FieldKindName(data.kind), data.cell));
  object.SetLocalPosition(CellCentre(data.cell));
  auto& sound = object.AddComponent<engine::AudioSource>();
  sound.clip = SoundClip(FieldSound(data.kind));
  switch (data.kind) {
    case FieldKind::Belt: {
      Object& surface =
          AddLook(scene, object, "Belt", engine::Mesh::Plane({0.9f, 0.9f}), Vec4{1.0f}, {0.0f, 0.01f, 0.0f});
      // The texture runs towards the plane's +z (+v); turn that onto the
      // belt's direction.
      surface.SetLocalRotation(engine::Euler(
          0.0f, std::atan2(static_cast<float>(data.dir.x), static_cast<float>(data.dir.y)) * 180.0f / kPi,
          0.0f));
      auto* renderer = surface.GetComponent<engine::MeshRenderer>();
      renderer->material.texture = BeltTexture();
      auto& belt = object.AddComponent<ConveyorBelt>();
      belt.moveDir = data.dir;
      belt.renderer = renderer;
      return belt;
    }
    case FieldKind::Rotor: {
      const Vec4 colour = data.turn > 0 ? Vec4{0.95f, 0.62f, 0.20f, 1.0f} : Vec4{0.20f, 0.72f, 0.68f, 1.0f};
      AddLook(scene, object, "Disc", engine::Mesh::Cylinder(0.42f, 0.04f), colour, {0.0f, 0.02f, 0.0f});
      // A notch on the rim, on the side the disc turns towards from the top.
      AddLook(scene, object, "Notch", engine::Mesh::Box({0.1f, 0.06f, 0.2f}), kRoadColour,
              {data.turn > 0 ? 0.3f : -0.3f, 0.03f, 0.0f});
      auto& rotor = object.AddComponent<Rotor>();
      rotor.rotation = Vec3{0.0f, static_cast<float>(data.turn), 0.0f};
      return rotor;
    }
    case FieldKind::Stopper: {
      AddLook(scene, object, "Pad", engine::Mesh::Box({0.76f, 0.04f, 0.76f}), Vec4{0.80f, 0.18f, 0.16f, 1.0f},
              {0.0f, 0.02f, 0.0f});
      AddBurst(object, Vec4{1.0f, 0.45f, 0.35f, 1.0f}, 12, 1.5f);
      return object.AddComponent<Stopper>();
    }
    case FieldKind::Teleporter: {
      const Vec4 colour = PairColour(data.pair);
      AddLook(scene, object, "Pad", engine::Mesh::Cylinder(0.4f, 0.05f), colour, {0.0f, 0.025f, 0.0f});
      auto& sparks = AddBurst(object, colour, 20, 2.5f);
      auto& teleporter = object.AddComponent<Teleporter>();
      teleporter.teleporterIndex = data.pair;
      teleporter.ps = &sparks;
      return teleporter;  // the partner is linked once both exist
    }
    case FieldKind::WreckingBall: {
      AddLook(scene, object, "Target", engine::Mesh::Cylinder(0.4f, 0.03f), Vec4{0.25f, 0.25f, 0.25f, 1.0f},
              {0.0f, 0.015f, 0.0f});
      Object& ball = AddLook(scene, object, "ball", engine::Mesh::Sphere(0.32f),
                             Vec4{0.15f, 0.15f, 0.18f, 1.0f}, {0.0f, WreckingBall::kRestHeight, 0.0f});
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

MapRoad& BuildMapRoad(engine::Scene& scene, const LevelMapRoad& data) {
  Object& object = scene.CreateObject(CellName("MapRoad", data.at));
  object.SetLocalPosition(CellCentre(data.at));
  AddLook(scene, object, "Ground", engine::Mesh::Box({1.0f, kBlockBaseHeight, 1.0f}), kMapRoadGroundColour,
          {0.0f, kBlockBaseHeight * 0.5f, 0.0f});
  // The road runs from the far side of its cell to the edge of the board.
  const IVec3 back{-data.entry.x, -data.entry.y, data.entry.z};
  AddLook(scene, object, "Road", MakeRoadMesh({LevelRoad{{back, data.entry}}}), kRoadColour);
  auto& road = object.AddComponent<MapRoad>();
  road.mapPosition = data.at;
  road.end = data.entry;
  return road;
}

Object& BuildBarrier(engine::Scene& scene, const LevelFile& level, const IVec2& cell) {
  Object& object = scene.CreateObject(CellName("Barrier", cell));
  object.SetLocalPosition(CellCentre(cell));
  // Across the road it closes, when it stands on a map road.
  bool alongX = false;
  for (const LevelMapRoad& road : level.mapRoads) {
    if (road.at == cell) alongX = road.entry.y != 0;
  }
  const Vec3 size = alongX ? Vec3{0.8f, 0.35f, 0.15f} : Vec3{0.15f, 0.35f, 0.8f};
  AddLook(scene, object, "Box", engine::Mesh::Box(size), kBarrierColour,
          {0.0f, kBlockBaseHeight + size.y * 0.5f, 0.0f});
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

std::shared_ptr<const engine::Mesh> MakeRoadMesh(const std::vector<LevelRoad>& roads) {
  return RoadMesh(roads, kBlockBaseHeight);
}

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
      for (float y : {0.0f, kBlockBaseHeight + kRoadLevelHeight + 0.1f}) {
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

  // The board: its first child is the plate (the mesh a biome swaps).
  Object& board = scene.CreateObject("Board");
  const Vec3 plateSize{static_cast<float>(level.size.x) + 0.2f, 0.2f,
                       static_cast<float>(level.size.y) + 0.2f};
  AddLook(scene, board, "Plate", engine::Mesh::Box(plateSize), kPlateColour,
          {static_cast<float>(level.size.x) * 0.5f, -0.1f, static_cast<float>(level.size.y) * 0.5f});
  auto& map = board.AddComponent<Map>();
  map.mapSize = level.size;
  map.worldID = options.worldID;
  map.levelName = options.levelName;
  parts.map = &map;

  for (const LevelBlock& block : level.blocks) map.startingBlocks.push_back(&BuildBlock(scene, block));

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

  for (const LevelMapRoad& road : level.mapRoads) map.startingMapRoads.push_back(&BuildMapRoad(scene, road));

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
  camera.background = {0.55f, 0.72f, 0.86f, 1.0f};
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
  lightObject.AddComponent<engine::Light>();

  return parts;
}

}  // namespace tilepath
