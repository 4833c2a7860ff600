#include "level/level_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <numbers>
#include <vector>

#include "board/block.hpp"
#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "board/map_road.hpp"
#include "board/special_field.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "format/road.hpp"
#include "look/ambient_motion.hpp"
#include "look/board_framing.hpp"
#include "look/field_looks.hpp"
#include "look/mesh_kit.hpp"
#include "look/stage_setting.hpp"
#include "sound/sound_clips.hpp"
#include "sound/sound_manager.hpp"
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

Object& AddTextured(engine::Scene& scene, Object& parent, const char* name,
                    std::shared_ptr<const engine::Mesh> mesh, std::shared_ptr<const engine::Texture> texture,
                    const Vec4& colour = Vec4{1.0f}, const Vec3& position = Vec3{0.0f}) {
  Object& look = AddLook(scene, parent, name, std::move(mesh), colour, position);
  look.GetComponent<engine::MeshRenderer>()->material.texture = std::move(texture);
  return look;
}

[[noreturn]] void UnknownFieldKind(FieldKind kind) {
  engine::Log("Level scene: a field of unknown kind " + std::to_string(static_cast<int>(kind)));
  std::fprintf(stderr, "tilepath: a field of unknown kind %d\n", static_cast<int>(kind));
  std::abort();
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
  UnknownFieldKind(kind);
}

// Gives `roads` (an object drawing road pieces lying at `ground`) the
// shadow of its bridges, when it has any.
void AddBridgeShadow(engine::Scene& scene, Object& roads, const std::vector<Road>& pieces, float ground) {
  if (auto mesh = MakeRoadShadowMesh(pieces, ground)) {
    AddTextured(scene, roads, "Shadow", std::move(mesh), ShadowTexture(), kBridgeShadow);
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
  Object& roads =
      AddTextured(scene, object, "Roads", MakeRoadMesh(data.roads, ground), RoadTexture(), colours.road);
  AddBridgeShadow(scene, roads, data.roads, ground);
  if (data.isStatic) {
    // Fixed blocks: squat, rough and bolted down, without the raised part.
    base.SetLocalScale({1.0f, kStaticScale, 1.0f});
    base.GetComponent<engine::MeshRenderer>()->material.texture = RoughTexture();
    active.SetLocalScale({1.0f, kStaticScale, 1.0f});
    active.SetActive(false);
    static const auto bolts = BoltsMesh(kStaticBlockHeight);
    AddLook(scene, object, "Bolts", bolts, kBoltColour);
  }
  if (data.roads.empty()) {
    // A rock: a boulder lying on the tile.
    static const auto movable = BoulderMesh(kTileTop - 0.01f);
    static const auto fixed = BoulderMesh(kStaticBlockHeight - 0.01f);
    AddLook(scene, object, "Boulder", data.isStatic ? fixed : movable, kBoulderColour);
  }
  // A soft shade round the block's foot, which travels with it.
  static const auto shadowPlane = engine::Mesh::Plane({1.1f, 1.1f});
  AddTextured(scene, object, "Shadow", shadowPlane, ContactShadowTexture(), kContactShadow,
              {0.0f, 0.004f, 0.0f});
  auto& block = object.AddComponent<Block>();
  block.isStatic = data.isStatic;
  block.roads = data.roads;
  return block;
}

SpecialField& BuildField(engine::Scene& scene, const LevelField& data, AmbientMotion& ambient) {
  Object& object = scene.CreateObject(CellName(FieldKindName(data.kind), data.cell));
  object.SetLocalPosition(CellCentre(data.cell));
  auto& sound = object.AddComponent<engine::AudioSource>();
  sound.clip = SoundClip(FieldSound(data.kind));
  switch (data.kind) {
    case FieldKind::Belt: {
      Object& surface = AddTextured(scene, object, "Belt", engine::Mesh::Plane(kBeltSize), BeltTexture(),
                                    Vec4{1.0f}, {0.0f, 0.012f, 0.0f});
      // The texture runs towards the plane's +z (+v); turn that onto the
      // belt's direction. The frame turns with it.
      surface.SetLocalRotation(engine::Euler(
          0.0f, std::atan2(static_cast<float>(data.dir.x), static_cast<float>(data.dir.y)) * 180.0f / kPi,
          0.0f));
      AddLook(scene, surface, "Frame", BeltFrameMesh(), kBeltFrameColour, {0.0f, -0.012f, 0.0f});
      auto* renderer = surface.GetComponent<engine::MeshRenderer>();
      auto& belt = object.AddComponent<ConveyorBelt>();
      belt.moveDir = data.dir;
      belt.renderer = renderer;
      return belt;
    }
    case FieldKind::Rotor: {
      const bool clockwise = data.turn > 0;
      AddLook(scene, object, "Disc", RotorDiscMesh(), clockwise ? kClockwiseColour : kAnticlockwiseColour);
      // Arrows that show which way it turns a block, not only its colour.
      Object& arrows = AddLook(scene, object, "Arrows", RotorArrowsMesh(clockwise), kPaintWhite);
      // Turning slowly the way it turns a block.
      ambient.Add(arrows, {AmbientKind::Spin, {0.0f, 1.0f, 0.0f}, clockwise ? 20.0f : -20.0f, 0.0f, 0.0f});
      auto& rotor = object.AddComponent<Rotor>();
      rotor.rotation = Vec3{0.0f, static_cast<float>(data.turn), 0.0f};
      return rotor;
    }
    case FieldKind::Stopper: {
      AddLook(scene, object, "Pad", StopperMesh(), kStopperColour);
      AddLook(scene, object, "Mark", StopperMarkMesh(), kPaintWhite);
      AddLook(scene, object, "Post", StopperPostMesh(), kStopperColour);
      AddLook(scene, object, "PostMark", StopperPostMarkMesh(), kPaintWhite);
      AddBurst(object, Vec4{1.0f, 0.45f, 0.35f, 1.0f}, 12, 1.5f);
      return object.AddComponent<Stopper>();
    }
    case FieldKind::Teleporter: {
      const Vec4 colour = PairColour(data.pair);
      AddLook(scene, object, "Pad", TeleporterPadMesh(), kPadColour);
      AddLook(scene, object, "Ring", TeleporterRingMesh(), colour);
      // The pair's symbol tells the pairs apart without their colours.
      AddLook(scene, object, "Symbol", TeleporterSymbolMesh(data.pair), glm::mix(colour, kPaintWhite, 0.55f));
      auto& sparks = AddBurst(object, colour, 20, 2.5f);
      auto& teleporter = object.AddComponent<Teleporter>();
      teleporter.teleporterIndex = data.pair;
      teleporter.ps = &sparks;
      return teleporter;  // the partner is linked once both exist
    }
    case FieldKind::WreckingBall: {
      // A danger spot: a cracked crater in hazard stripes, under the
      // ball's shadow.
      AddTextured(scene, object, "Crater", CraterMesh(), CrackTexture(), kCraterColour);
      AddTextured(scene, object, "Hazard", HazardRingMesh(), HazardTexture());
      Object& shadow =
          AddTextured(scene, object, "BallShadow", BallShadowMesh(), BallShadowTexture(), kBallShadow);
      Object& ball =
          AddLook(scene, object, "ball", BallMesh(), kBallColour, {0.0f, WreckingBall::kRestHeight, 0.0f});
      AddLook(scene, ball, "Chain", ChainMesh(), kChainColour);
      Object& dust = scene.CreateObject("Dust", &object);
      auto& particles = AddBurst(dust, Vec4{0.65f, 0.58f, 0.48f, 1.0f}, 24, 1.8f);
      particles.gravity = 2.0f;
      auto& ballShadow = shadow.AddComponent<BallShadow>();
      ballShadow.ball = &ball;
      ballShadow.restHeight = WreckingBall::kRestHeight;
      auto& wreckingBall = object.AddComponent<WreckingBall>();
      wreckingBall.ball = &ball;
      wreckingBall.dustParticles = &particles;
      return wreckingBall;
    }
  }
  UnknownFieldKind(data.kind);
}

MapRoad& BuildMapRoad(engine::Scene& scene, const LevelMapRoad& data, const Biome& biome) {
  Object& object = scene.CreateObject(CellName("MapRoad", data.at));
  object.SetLocalPosition(CellCentre(data.at));
  AddLook(scene, object, "Ground", MapRoadGroundMesh(data.entry.x != 0, kStaticBlockHeight),
          biome.colours.plate);
  // The road runs from the far side of its cell to the edge of the board.
  const IVec3 back{-data.entry.x, -data.entry.y, data.entry.z};
  Object& road = AddTextured(scene, object, "Road",
                             MakeRoadMesh({Road{{back, data.entry}}}, kStaticBlockHeight, kMapRoadReach),
                             RoadTexture(), biome.colours.road);
  AddBridgeShadow(scene, road, {Road{{back, data.entry}}}, kStaticBlockHeight);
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
  AddLook(scene, object, "Posts", BarrierPostsMesh(acrossX, ground), kPaintWhite);
  AddTextured(scene, object, "Bar", BarrierBarMesh(acrossX, ground), StripeTexture());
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

LevelSceneParts BuildLevelScene(engine::Scene& scene, const LevelFile& level,
                                const LevelSceneOptions& options) {
  LevelSceneParts parts;

  // The level's own look, or all six when a tool asks for them.
  const std::vector<Biome> looks = options.everyLook ? MakeBiomes(level.size) : std::vector<Biome>{};
  const int own = BiomeIndex(options.worldID);
  const Biome biome = looks.empty() ? MakeBiome(own, level.size) : looks[static_cast<std::size_t>(own)];

  // The board: its first child is the plate (the mesh a biome swaps).
  Object& board = scene.CreateObject("Board");
  const Vec3 plateAt{static_cast<float>(level.size.x) * 0.5f, 0.0f, static_cast<float>(level.size.y) * 0.5f};
  AddLook(scene, board, "Plate", biome.board, biome.colours.plate, plateAt);
  // The cells' frames, over the grid alone and not the rim round it.
  AddTextured(scene, board, "Grid", GridMesh(level.size), GridTexture(), kGridColour);
  auto& map = board.AddComponent<Map>();
  map.mapSize = level.size;
  map.worldID = options.worldID;
  map.levelName = options.levelName;
  parts.map = &map;

  // Every world's look, when a tool previews the level in another one.
  auto& editor = board.AddComponent<LevelEditorMb>();
  for (const Biome& look : looks) {
    editor.blockBases.push_back(look.blockBase);
    editor.blockActives.push_back(look.blockActive);
    editor.maps.push_back(look.board);
    editor.colours.push_back(look.colours);
  }
  parts.editor = &editor;

  // The world's setting round the board, and what moves in it at rest (every
  // world's, the others hidden, when a tool asks for every look).
  Object& ambientObject = scene.CreateObject("Ambient");
  auto& ambient = ambientObject.AddComponent<AmbientMotion>();
  std::vector<Setting> settings;
  for (int world = 0; world < kBiomeCount; ++world) {
    if (world == own || !looks.empty()) settings.push_back(MakeSetting(world, level.size));
  }
  const auto addPart = [&](Object& parent, const SettingPart& part) -> Object& {
    Object& object =
        AddTextured(scene, parent, part.name.c_str(), part.mesh, part.texture, Vec4{1.0f}, part.at);
    auto& material = object.GetComponent<engine::MeshRenderer>()->material;
    material.lit = part.lit;
    // After the board, which hides much of it; the sky last.
    material.order = part.lit ? 1 : 2;
    // The still setting is drawn once into a picture, what moves amid it
    // each frame.
    object.GetComponent<engine::MeshRenderer>()->backdrop = true;
    if (part.move.kind != AmbientKind::Still) ambient.Add(object, part.move);
    return object;
  };
  std::vector<Object*> settingRoots;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    Object& root = scene.CreateObject("Setting");
    for (const SettingPart& part : settings[i].parts) addPart(root, part);
    settingRoots.push_back(&root);
  }

  for (const LevelBlock& block : level.blocks) map.startingBlocks.push_back(&BuildBlock(scene, block, biome));

  std::vector<SpecialField*> fields;
  for (const LevelField& field : level.fields) {
    fields.push_back(&BuildField(scene, field, ambient));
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
  parts.sound = &AddSoundManager(soundObject, own);

  Object& cameraObject = scene.CreateObject("Camera");
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.background = biome.colours.background;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    Object& sky = addPart(cameraObject, settings[i].sky);
    const bool shown = settings.size() == 1 || static_cast<int>(i) == own;
    if (!looks.empty()) editor.settings.push_back({settingRoots[i], &sky});
    settingRoots[i]->SetActive(shown);
    sky.SetActive(shown);
  }
  // Framed on the board and its map roads, with every resting wrecking ball
  // and its chain out of sight.
  auto& framing = cameraObject.AddComponent<BoardFraming>();
  std::vector<IVec2> roadCells;
  for (const LevelMapRoad& road : level.mapRoads) roadCells.push_back(road.at);
  framing.outline = BoardOutline(*biome.board, plateAt, level.size, roadCells);
  for (const LevelField& field : level.fields) {
    if (field.kind != FieldKind::WreckingBall) continue;
    const Vec3 ball = CellCentre(field.cell) + Vec3{0.0f, WreckingBall::kRestHeight + kBallRadius, 0.0f};
    framing.hidden.push_back({ball, ball + Vec3{0.0f, kChainLength, 0.0f}, kBallRadius + 0.02f});
    // The end of its fall stays in sight over the board.
    for (const float x : {-kBallRadius, kBallRadius}) {
      for (const float z : {-kBallRadius, kBallRadius}) {
        framing.outline.push_back(CellCentre(field.cell) + Vec3{x, kSeenFalling + 2.0f * kBallRadius, z});
      }
    }
  }
  framing.Apply(scene.GetEngine().ScreenSize());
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
