/*
 * Turns level descriptions into scenes with BuildLevelScene on a headless engine and checks what
 * comes out: positions, meshes, colours, sounds, and whether the sample levels can be won. A level
 * goes from JSON text or a sample file to a LevelFile, then through the fixture's Build, and the
 * set-up runs in the first frame, so Frames(1) must come before the board, its blocks or its
 * fields are queried. Free helpers measure meshes in scene space or compare their shapes. Several
 * tests address a block's parts by child index (0 base, 1 active part, 2 roads), so that order
 * matters throughout.
 */
#include "level/level_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/block.hpp"
#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "board/map_road.hpp"
#include "board/special_field.hpp"
#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "sound/sound_manager.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "tools/level_editor_mb.hpp"

namespace {

using engine::IVec2;
using engine::IVec3;
using engine::Vec3;
using tilepath::FieldKind;
using tilepath::LevelFile;

// Ends in a slash so that a bare file name can be appended directly.
const std::string kSamples = std::string(TILEPATH_CONTENT_DIR) + "/levels/samples/";

// Every kind of field, a static block with a climbing piece, and map roads
// whose file order differs from any order of their positions.
constexpr const char* kEveryKind = R"({
  "size": [5, 4],
  "blocks": [
    {"cell": [0, 1], "roads": [["L", "R"]]},
    {"cell": [2, 1], "static": true, "roads": [["L", "U1"], ["D"]]},
    {"cell": [3, 0], "roads": [["U"]]},
    {"cell": [4, 3]}
  ],
  "fields": [
    {"kind": "belt", "cell": [1, 0], "dir": "R"},
    {"kind": "rotor", "cell": [1, 2], "turn": -90},
    {"kind": "stopper", "cell": [3, 2]},
    {"kind": "teleporter", "cell": [0, 0], "pair": 3},
    {"kind": "wreckingBall", "cell": [2, 2]},
    {"kind": "teleporter", "cell": [4, 0], "pair": 3}
  ],
  "mapRoads": [{"at": [5, 1], "entry": "L"}, {"at": [-1, 1], "entry": "R"}, {"at": [2, 4], "entry": "D1"}],
  "barriers": [[-1, 1], [5, 1]],
  "effects": 7
})";

class LevelScene : public test::HeadlessEngine {
 protected:
  // Returns handles into the scene just opened. The lambda captures the local `parts` by
  // reference, so this depends on Open running the callback before it returns.
  tilepath::LevelSceneParts Build(const LevelFile& level, const tilepath::LevelSceneOptions& options = {}) {
    tilepath::LevelSceneParts parts;
    Open([&](engine::Scene& scene) { parts = tilepath::BuildLevelScene(scene, level, options); });
    return parts;
  }
};

TEST_F(LevelScene, TheBoardReadsTheBuiltSceneBack) {
  const LevelFile level = test::ParseTestLevel(kEveryKind);
  // World index and level name are separate options: the index 5 and the text "World 6, level 2"
  // must each reach the map unchanged, with no conversion between them.
  const auto parts = Build(level, {5, "World 6, level 2"});
  tilepath::Map* map = parts.map;
  ASSERT_NE(map, nullptr);
  // The authored list the board reads, in file order, before its set-up.
  ASSERT_EQ(map->startingMapRoads.size(), 3u);
  // This comparison has to come before the first frame, because the set-up empties the starting
  // lists. The file order (5, 1), (-1, 1), (2, 4) is sorted neither by x nor by y, so a builder
  // that sorted the roads would fail here.
  for (std::size_t i = 0; i < level.mapRoads.size(); ++i) {
    EXPECT_EQ(map->startingMapRoads[i]->MapPosition(), level.mapRoads[i].at) << i;
    EXPECT_EQ(map->startingMapRoads[i]->End(), level.mapRoads[i].entry) << i;
  }
  // Runs the set-up that moves blocks and fields from the starting lists onto the grid. All the
  // grid lookups below depend on it.
  Frames(1);

  EXPECT_EQ(tilepath::Map::instance(), map);
  EXPECT_EQ(map->mapSize, IVec2(5, 4));
  EXPECT_EQ(map->worldID, 5);
  EXPECT_EQ(map->levelName, "World 6, level 2");
  EXPECT_TRUE(map->startingBlocks.empty() && map->startingSpecialFields.empty() &&
              map->startingMapRoads.empty())
      << "the set-up took the level over";

  // Blocks: each on its file cell, at that cell's centre, as authored.
  int blocksOnGrid = 0;
  // Counts over the whole 5 by 4 grid. With four blocks in the file on four different cells, a
  // total of 4 together with the lookups below proves that no stray block sits elsewhere.
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 4; ++y) blocksOnGrid += map->GetBlock(x, y) != nullptr;
  }
  EXPECT_EQ(blocksOnGrid, 4);
  for (const auto& data : level.blocks) {
    tilepath::Block* block = map->GetBlock(data.cell.x, data.cell.y);
    ASSERT_NE(block, nullptr) << data.cell.x << "," << data.cell.y;
    EXPECT_EQ(block->GetObject().Position(), tilepath::CellCentre(data.cell));
    EXPECT_EQ(block->IsStatic(), data.isStatic);
    // An ASSERT, not an EXPECT, because the loop after it indexes the block's roads by the file's
    // count; a shorter list would be read past its end.
    ASSERT_EQ(block->roads.size(), data.roads.size());
    for (std::size_t r = 0; r < data.roads.size(); ++r) EXPECT_EQ(block->roads[r].ends, data.roads[r].ends);
  }
  EXPECT_NE(map->GetBlock(2, 1)->HasRoadFrom({0, -1, 1}), nullptr)
      << "U1 receives a crossing upwards at level 1";

  // Fields: each on its cell with its authored values.
  auto field = [&](int x, int y) { return map->GetSpecialField(x, y); };
  // dynamic_cast gives null both for an empty cell and for a field of another kind, so the one
  // null check after each cast covers both mistakes.
  auto* belt = dynamic_cast<tilepath::ConveyorBelt*>(field(1, 0));
  ASSERT_NE(belt, nullptr);
  EXPECT_EQ(belt->moveDir, IVec2(1, 0));
  auto* rotor = dynamic_cast<tilepath::Rotor*>(field(1, 2));
  ASSERT_NE(rotor, nullptr);
  // The file's single "turn" number becomes the y component of the rotation, the vertical axis,
  // with its sign kept.
  EXPECT_EQ(rotor->rotation, Vec3(0.0f, -90.0f, 0.0f));
  EXPECT_NE(dynamic_cast<tilepath::Stopper*>(field(3, 2)), nullptr);
  EXPECT_NE(field(3, 2)->GetComponent<engine::ParticleSystem>(), nullptr) << "the stopper's particles";
  auto* near = dynamic_cast<tilepath::Teleporter*>(field(0, 0));
  auto* far = dynamic_cast<tilepath::Teleporter*>(field(4, 0));
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(near->teleporterIndex, 3);
  EXPECT_EQ(far->teleporterIndex, 3);
  // Each end must refer to the object of the other one. The file puts a wrecking ball between the
  // two teleporters, so linking by neighbouring entries would fail; only the shared pair number 3
  // joins them.
  EXPECT_EQ(near->otherTeleporter.Get(), &far->GetObject());
  EXPECT_EQ(far->otherTeleporter.Get(), &near->GetObject());
  EXPECT_TRUE(near->ps && far->ps);
  auto* wreckingBall = dynamic_cast<tilepath::WreckingBall*>(field(2, 2));
  ASSERT_NE(wreckingBall, nullptr);
  ASSERT_TRUE(wreckingBall->ball && wreckingBall->dustParticles);
  EXPECT_EQ(wreckingBall->ball->Name(), "ball");
  EXPECT_EQ(wreckingBall->ball->Parent(), &wreckingBall->GetObject());
  // The ball hangs ten units above its field, measured in the field's own frame because it is the
  // field's child.
  EXPECT_EQ(wreckingBall->ball->LocalPosition(), Vec3(0.0f, 10.0f, 0.0f));
  int fieldsOnGrid = 0;
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 4; ++y) {
      // Visits every cell, so the total of 6 also rules out extra fields. Empty cells are skipped,
      // and the rest must have a sound handle before its clip is read.
      tilepath::SpecialField* f = field(x, y);
      if (!f) continue;
      ++fieldsOnGrid;
      EXPECT_EQ(f->GetObject().Position(), tilepath::CellCentre({x, y}));
      ASSERT_TRUE(f->sound) << x << "," << y << ": a sound on the field's own object";
      EXPECT_NE(f->sound->clip, nullptr);
    }
  }
  EXPECT_EQ(fieldsOnGrid, 6);

  // The belt's surface scrolls once time runs.
  Frames(30);
  ASSERT_TRUE(belt->renderer);
  EXPECT_NE(belt->renderer->material.texture, nullptr);
  // The comparison is strict: an offset still at 0 after the thirty frames fails, and so does a
  // surface that scrolls the other way.
  EXPECT_LT(belt->renderer->material.GetTextureOffset("_BaseMap").y, 0.0f);

  // Effects: the pool at the file's size, the barriers in file order.
  tilepath::EffectsManager* effects = parts.effects;
  ASSERT_EQ(effects, tilepath::EffectsManager::Instance());
  EXPECT_EQ(effects->GetObject().Position(), Vec3(0.0f));
  // The 7 is the file's "effects" value.
  ASSERT_EQ(effects->RoadConnectionEffects().size(), 7u);
  for (const auto& effect : effects->RoadConnectionEffects()) {
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->deactivateOnEnd) << "an effect frees itself when its burst ends";
  }
  EXPECT_NE(effects->BarrierDestroyPS(), nullptr);
  // The file names two barriers but three map roads, so a count of 2 shows that an explicit list
  // replaces the default of one barrier for each map road.
  ASSERT_EQ(effects->RoadBarrierCount(), 2);
  // The barrier list starts with (-1, 1), while the map roads start with (5, 1). Checking by index
  // therefore shows that the order comes from the barrier list.
  EXPECT_EQ(effects->roadBarrier[0]->LocalPosition(), tilepath::CellCentre({-1, 1}));
  EXPECT_EQ(effects->roadBarrier[1]->LocalPosition(), tilepath::CellCentre({5, 1}));

  // The six sounds.
  tilepath::SoundManager* sound = tilepath::SoundManager::SoundManagerInstance();
  ASSERT_EQ(sound, parts.sound);
  // Iterates over the addresses of the six handles, so `*source` is the manager's own member; it
  // is tested before its clip is read.
  for (const auto* source : {&sound->slideSound, &sound->connectionSound, &sound->explosionSound,
                             &sound->buttonSound, &sound->dingSound, &sound->successSound}) {
    ASSERT_TRUE(*source);
    EXPECT_NE((*source)->clip, nullptr);
  }
}

// The level leaves out both "barriers" and "effects", so both defaults apply: one barrier on each
// map road, in file order, and a pool of kDefaultEffects.
TEST_F(LevelScene, BarriersDefaultToTheMapRoads) {
  const LevelFile level = test::ParseTestLevel(R"({"size": [2, 2],
      "mapRoads": [{"at": [0, 2], "entry": "D"}, {"at": [2, 1], "entry": "L"}, {"at": [0, -1], "entry": "U"}]})");
  const auto parts = Build(level);
  Frames(1);
  ASSERT_EQ(parts.effects->RoadBarrierCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parts.effects->roadBarrier[static_cast<std::size_t>(i)]->LocalPosition(),
              tilepath::CellCentre(level.mapRoads[static_cast<std::size_t>(i)].at))
        << i;
  }
  EXPECT_EQ(parts.effects->RoadConnectionEffects().size(),
            static_cast<std::size_t>(LevelFile::kDefaultEffects));
}

// The height, in the scene, of the highest upward face of `object`'s mesh
// over the point (x, z) of the object's own frame; -1 when none lies there.
float SurfaceAt(const engine::Object& object, float x, float z) {
  const auto* renderer = object.GetComponent<engine::MeshRenderer>();
  // The -1 doubles as the result for a missing mesh and as the starting maximum, so a surface that
  // lies below -1 in the scene could not be told from none.
  if (!renderer || !renderer->mesh) return -1.0f;
  const auto& vertices = renderer->mesh->Vertices();
  const auto& indices = renderer->mesh->Indices();
  // The hit test stays in the object's own frame, where x and z are given; only the height found
  // is carried into the scene.
  const engine::Mat4 toScene = object.LocalToWorld();
  float top = -1.0f;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec3 a = vertices[indices[i]].position;
    const Vec3 b = vertices[indices[i + 1]].position;
    const Vec3 c = vertices[indices[i + 2]].position;
    const Vec3 n = glm::cross(b - a, c - a);
    // Drops degenerate triangles before normalize would divide by zero, then those tilted more
    // than about 26 degrees (cosine 0.9). The absolute value accepts either winding, so undersides
    // pass too, and the maximum picks the top. What remains has an area when seen from above, so
    // `d` below is not zero.
    if (glm::length(n) < 1e-9f || std::abs(glm::normalize(n).y) < 0.9f) continue;
    // Where (x, z) falls in the triangle seen from above.
    const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    // Barycentric weights in the x-z plane. With a = (0, 0), b = (1, 0), c = (0, 1) and the point
    // (0.25, 0.25), d is 1, u is 0.5 and v is 0.25, which leaves 0.25 for c. Any negative weight
    // means the point is outside.
    const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    // The small tolerance keeps a point on an edge shared by two triangles from being rejected by
    // both through rounding.
    if (u < -1e-4f || v < -1e-4f || u + v > 1.0f + 1e-4f) continue;
    const Vec3 p = a * u + b * v + c * (1.0f - u - v);
    top = std::max(top, (toScene * engine::Vec4(p, 1.0f)).y);
  }
  return top;
}

// The top of `object`'s mesh in the scene.
float TopOf(const engine::Object& object) {
  const auto* renderer = object.GetComponent<engine::MeshRenderer>();
  float top = -1.0f;
  // Takes the mesh alone, whether or not the object is active, so a hidden part still yields a
  // height. Callers must leave hidden parts out themselves.
  if (!renderer || !renderer->mesh) return top;
  for (const engine::Vertex& vertex : renderer->mesh->Vertices()) {
    top = std::max(top, (object.LocalToWorld() * engine::Vec4(vertex.position, 1.0f)).y);
  }
  return top;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A missing renderer is
// recorded as a failure and the caller gets an empty one, static so that the reference outlives
// the call.
const engine::MeshRenderer& RendererOf(const engine::Object& object, std::size_t child) {
  const auto* renderer = object.Child(child).GetComponent<engine::MeshRenderer>();
  EXPECT_TRUE(renderer && renderer->mesh) << object.Name() << " child " << child;
  static const engine::MeshRenderer none;
  return renderer ? *renderer : none;
}

// Compares positions vertex by vertex in stored order, ignoring indices and all other vertex data.
// The same outline built in another order counts as different, and so does a missing mesh on
// either side.
bool SameShape(const std::shared_ptr<const engine::Mesh>& a, const std::shared_ptr<const engine::Mesh>& b) {
  if (!a || !b || a->Vertices().size() != b->Vertices().size()) return false;
  for (std::size_t i = 0; i < a->Vertices().size(); ++i) {
    if (glm::distance(a->Vertices()[i].position, b->Vertices()[i].position) > 1e-5f) return false;
  }
  return true;
}

// Weighted sum with the Rec. 709 luminance weights, which add up to 1, so white gives 1; alpha is
// ignored. Pure green scores 0.7152 and pure blue 0.0722, so two strong colours can still lie far
// apart in lightness.
float Lightness(const engine::Vec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TEST_F(LevelScene, BlocksCarryABaseAnActivePartAndTheirOwnRoads) {
  // A movable block with a ground road to the right and a bridge upwards, a
  // static one with a bridge across and a ground road upwards.
  const LevelFile level = test::ParseTestLevel(R"({"size": [3, 1], "blocks": [
      {"cell": [0, 0], "roads": [["R"], ["U1"]]},
      {"cell": [1, 0], "static": true, "roads": [["L1", "R1"], ["U"]]}]})");
  const auto parts = Build(level);
  Frames(1);
  const engine::Object& movable = parts.map->GetBlock(0, 0)->GetObject();
  const engine::Object& fixed = parts.map->GetBlock(1, 0)->GetObject();
  // Fixes the child order for both kinds of block; RendererOf and the later tests rely on these
  // indices.
  for (const engine::Object* block : {&movable, &fixed}) {
    ASSERT_GE(block->ChildCount(), 3u);
    EXPECT_EQ(block->Child(0).Name(), "Base");
    EXPECT_EQ(block->Child(1).Name(), "Active");
    EXPECT_EQ(block->Child(2).Name(), "Roads");
    EXPECT_NE(RendererOf(*block, 2).material.texture, nullptr) << "the road markings";
  }

  // The roads reach the edges they cross, and lie on the block.
  const engine::Object& roads = movable.Child(2);
  float reachRight = 0.0f;
  float reachUp = 0.0f;
  for (const engine::Vertex& vertex : RendererOf(movable, 2).mesh->Vertices()) {
    // Each narrow band picks out one strip: vertices near z = 0 belong to the road to the right,
    // those near x = 0 to the bridge upwards. Vertices at the centre fall in both bands but are
    // too close in to raise either maximum.
    if (std::abs(vertex.position.z) < 0.2f) reachRight = std::max(reachRight, vertex.position.x);
    if (std::abs(vertex.position.x) < 0.2f) reachUp = std::max(reachUp, vertex.position.z);
  }
  EXPECT_FLOAT_EQ(reachRight, tilepath::kTileSize * 0.5f) << "to the tile's edge";
  EXPECT_FLOAT_EQ(reachUp, 0.5f) << "a bridge to the cell's edge";
  // Along the middle of each strip, clear of a bridge's rails.
  const float ground = SurfaceAt(roads, 0.4f, 0.0f);
  const float bridge = SurfaceAt(roads, 0.0f, 0.4f);
  EXPECT_NEAR(bridge - ground, tilepath::kRoadLevelHeight, 1e-5f) << "a bridge half a unit up";
  // Compares with the higher of base and active part, as a movable block shows both.
  EXPECT_GE(ground, std::max(TopOf(movable.Child(0)), TopOf(movable.Child(1)))) << "roads lie on the block";

  // Bridges run at one height over any block, so they join.
  const engine::Object& fixedRoads = fixed.Child(2);
  // The two blocks have different base heights, so a bridge placed relative to its own block's top
  // would miss the other by that difference.
  EXPECT_NEAR(SurfaceAt(fixedRoads, 0.4f, 0.0f), bridge, 1e-5f);
  // A static block is lower, shows no raised part and is bolted down: it
  // reads as fixed without its colour.
  const float fixedGround = SurfaceAt(fixedRoads, 0.0f, 0.4f);
  // Only the base counts here, since the active part of a static block is hidden, as checked
  // below.
  EXPECT_GE(fixedGround, TopOf(fixed.Child(0)));
  EXPECT_LT(TopOf(fixed.Child(0)), TopOf(movable.Child(0)) - 0.05f);
  EXPECT_LT(fixedGround, ground - 0.05f);
  EXPECT_TRUE(movable.Child(1).ActiveInHierarchy());
  // The part is switched off but still present as child 1, which keeps the roads at index 2 on
  // static blocks too.
  EXPECT_FALSE(fixed.Child(1).ActiveInHierarchy());
  bool bolted = false;
  // Searched by name, because the position of the bolts after the first three children is not
  // fixed.
  for (std::size_t i = 0; i < fixed.ChildCount(); ++i) bolted = bolted || fixed.Child(i).Name() == "Bolts";
  EXPECT_TRUE(bolted);
  EXPECT_NE(RendererOf(fixed, 0).material.texture, nullptr) << "rough grain";
  EXPECT_LT(Lightness(RendererOf(fixed, 0).material.colour),
            Lightness(RendererOf(movable, 0).material.colour));
}

TEST_F(LevelScene, EachWorldHasItsOwnLookApartInShapeAndLightness) {
  const LevelFile level = test::ParseTestLevel(R"({"size": [3, 2], "blocks": [
      {"cell": [0, 0], "roads": [["R"]]}, {"cell": [1, 0], "static": true, "roads": [["L"]]}]})");
  struct Look {
    // Shared ownership keeps these meshes alive when the next round of the loop builds another
    // scene, so they can be compared after the last one.
    std::shared_ptr<const engine::Mesh> base, active, board;
  };
  std::vector<Look> looks;
  for (int world = 0; world < tilepath::kBiomeCount; ++world) {
    SCOPED_TRACE("world " + std::to_string(world));
    // The third option is set in the tests that read `parts.editor`.
    const auto parts = Build(level, {world, "test", true});
    Frames(1);
    const tilepath::LevelEditorMb* editor = parts.editor;
    ASSERT_NE(editor, nullptr);
    // The lists are indexed by world below, so their lengths are asserted first.
    ASSERT_EQ(editor->blockBases.size(), 6u);
    ASSERT_EQ(editor->blockActives.size(), 6u);
    ASSERT_EQ(editor->maps.size(), 6u);
    ASSERT_EQ(editor->colours.size(), 6u);
    const auto w = static_cast<std::size_t>(world);
    // The scene wears its own world's look.
    const engine::Object& movable = parts.map->GetBlock(0, 0)->GetObject();
    const engine::Object& fixed = parts.map->GetBlock(1, 0)->GetObject();
    // Compares mesh pointers, not shapes: the block must use the very mesh in the editor's list.
    // Both kinds of block share one base mesh and differ in colour.
    EXPECT_EQ(RendererOf(movable, 0).mesh, editor->blockBases[w]);
    EXPECT_EQ(RendererOf(fixed, 0).mesh, editor->blockBases[w]);
    EXPECT_EQ(RendererOf(movable, 1).mesh, editor->blockActives[w]);
    EXPECT_EQ(RendererOf(parts.map->GetObject(), 0).mesh, editor->maps[w]);
    const tilepath::BiomeColours& colours = editor->colours[w];
    EXPECT_EQ(parts.camera->background, colours.background);
    EXPECT_EQ(RendererOf(fixed, 0).material.colour, colours.staticBlock);
    // Movable, static and board apart in lightness, not only in hue.
    EXPECT_GT(Lightness(colours.block) - Lightness(colours.staticBlock), 0.25f);
    EXPECT_GT(std::abs(Lightness(colours.block) - Lightness(colours.plate)), 0.15f);
    EXPECT_GT(std::abs(Lightness(colours.staticBlock) - Lightness(colours.plate)), 0.1f);
    looks.push_back({editor->blockBases[w], editor->blockActives[w], editor->maps[w]});
  }
  for (std::size_t a = 0; a < looks.size(); ++a) {
    // Starting after `a` compares each pair of worlds once and never a world with itself.
    for (std::size_t b = a + 1; b < looks.size(); ++b) {
      EXPECT_FALSE(SameShape(looks[a].base, looks[b].base)) << a << " and " << b;
      EXPECT_FALSE(SameShape(looks[a].active, looks[b].active)) << a << " and " << b;
      EXPECT_FALSE(SameShape(looks[a].board, looks[b].board)) << a << " and " << b;
    }
  }
}

TEST_F(LevelScene, SetBiomeSwapsEveryBlockAndTheBoardAndLeavesTheRoads) {
  // Covers movable and static blocks, ground roads and a bridge, and two blocks with no roads at
  // all. Even those need a mesh on child 2, or RendererOf records a failure.
  const LevelFile level = test::ParseTestLevel(R"({"size": [4, 3], "blocks": [
      {"cell": [0, 0], "roads": [["R", "U"]]}, {"cell": [1, 0], "static": true, "roads": [["L", "R"]]},
      {"cell": [2, 1], "roads": [["U1", "D1"]]}, {"cell": [3, 2]}, {"cell": [0, 2], "static": true}],
      "mapRoads": [{"at": [-1, 0], "entry": "R"}]})");
  const auto parts = Build(level, {0, "test", true});
  Frames(1);
  tilepath::LevelEditorMb& editor = *parts.editor;
  std::vector<const engine::Object*> blocks;
  std::vector<std::shared_ptr<const engine::Mesh>> roads;
  for (const auto& data : level.blocks) {
    blocks.push_back(&parts.map->GetBlock(data.cell.x, data.cell.y)->GetObject());
    // Taken before any switch. Holding the pointer keeps the old mesh alive, so a replacement
    // cannot reuse its address and pass as the same one.
    roads.push_back(RendererOf(*blocks.back(), 2).mesh);
  }
  ASSERT_EQ(blocks.size(), 5u);
  // Leaves the starting world 0 for world 2 and then returns, so both a change and a full
  // restoration are checked on the same objects.
  for (const int world : {2, 0}) {
    SCOPED_TRACE("world " + std::to_string(world));
    const auto w = static_cast<std::size_t>(world);
    editor.SetBiome(world);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(RendererOf(*blocks[i], 0).mesh, editor.blockBases[w]) << i;
      EXPECT_EQ(RendererOf(*blocks[i], 1).mesh, editor.blockActives[w]) << i;
      EXPECT_EQ(RendererOf(*blocks[i], 2).mesh, roads[i]) << i << ": the roads stay";
      const bool isStatic = level.blocks[i].isStatic;
      EXPECT_EQ(RendererOf(*blocks[i], 0).material.colour,
                isStatic ? editor.colours[w].staticBlock : editor.colours[w].block)
          << i;
    }
    EXPECT_EQ(RendererOf(parts.map->GetObject(), 0).mesh, editor.maps[w]);
    EXPECT_EQ(RendererOf(parts.map->GetObject(), 0).material.colour, editor.colours[w].plate);
    EXPECT_EQ(parts.camera->background, editor.colours[w].background);
  }
  // The checks above compare pointers; this one makes sure that the two worlds swapped between
  // really differ in shape.
  EXPECT_FALSE(SameShape(editor.blockBases[0], editor.blockBases[2]));
}

TEST_F(LevelScene, FieldsAreToldApartByShapeNotOnlyByColour) {
  // Six teleporter pairs down two columns, and a rotor each way.
  std::string fields;
  for (int pair = 1; pair <= 6; ++pair) {
    // Pair p takes row p - 1 in columns 0 and 2, so pair 1 sits at (0, 0) and (2, 0). Column 1
    // stays free for the rotors.
    for (int x : {0, 2}) {
      fields += std::string(fields.empty() ? "" : ", ") + R"({"kind": "teleporter", "cell": [)" +
                std::to_string(x) + ", " + std::to_string(pair - 1) + R"(], "pair": )" +
                std::to_string(pair) + "}";
    }
  }
  fields +=
      R"(, {"kind": "rotor", "cell": [1, 0], "turn": 90}, {"kind": "rotor", "cell": [1, 1], "turn": -90})";
  const LevelFile level = test::ParseTestLevel(R"({"size": [3, 6], "fields": [)" + fields + "]}");
  const auto parts = Build(level);
  Frames(1);
  // Finds a part by name, giving null when the field has no such child or the child has no
  // renderer. A field must exist at the cell, since it is dereferenced at once.
  const auto child = [&](int x, int y, const std::string& name) -> const engine::MeshRenderer* {
    const engine::Object& field = parts.map->GetSpecialField(x, y)->GetObject();
    for (std::size_t i = 0; i < field.ChildCount(); ++i) {
      if (field.Child(i).Name() == name) return field.Child(i).GetComponent<engine::MeshRenderer>();
    }
    return nullptr;
  };
  for (int a = 0; a < 6; ++a) {
    const auto* symbol = child(0, a, "Symbol");
    const auto* ring = child(0, a, "Ring");
    ASSERT_TRUE(symbol && ring) << "pair " << a + 1;
    EXPECT_TRUE(SameShape(symbol->mesh, child(2, a, "Symbol")->mesh)) << "both ends of pair " << a + 1;
    EXPECT_EQ(ring->material.colour, child(2, a, "Ring")->material.colour);
    // Checks each of the 15 combinations of two pairs once. Both the symbol's shape and the ring's
    // colour must differ, so neither may stand in for the other.
    for (int b = a + 1; b < 6; ++b) {
      EXPECT_FALSE(SameShape(symbol->mesh, child(0, b, "Symbol")->mesh))
          << "pairs " << a + 1 << ", " << b + 1;
      EXPECT_NE(ring->material.colour, child(0, b, "Ring")->material.colour) << a + 1 << ", " << b + 1;
    }
  }
  const auto* clockwise = child(1, 0, "Arrows");
  const auto* anticlockwise = child(1, 1, "Arrows");
  ASSERT_TRUE(clockwise && anticlockwise);
  EXPECT_FALSE(SameShape(clockwise->mesh, anticlockwise->mesh)) << "the arrows show the way it turns";
}

TEST_F(LevelScene, EverySampleCanBeSolved) {
  const struct {
    const char* file;
    IVec2 swipe;
  } samples[] = {
      {"plain.json", {0, -1}},  {"belt.json", {1, 0}},       {"rotor.json", {0, -1}},
      {"stopper.json", {0, 1}}, {"teleporter.json", {1, 0}}, {"wrecking_ball.json", {0, -1}},
      {"bridge.json", {0, -1}},
  };
  for (const auto& sample : samples) {
    std::string error;
    const auto level = tilepath::LoadLevelFile(kSamples + sample.file, error);
    ASSERT_TRUE(level) << error;
    // The file name doubles as the level name.
    const auto parts = Build(*level, {0, sample.file});
    Frames(1);
    int completed = 0;
    // Subscribed before the swipe so that an early completion is not missed. The handle is kept in
    // a local for the whole wait, and `completed` is declared before it, so the counter outlives
    // the subscription that writes to it.
    const auto subscription =
        parts.map->lvlCompletedStream().Subscribe([&](const engine::Signal&) { ++completed; });
    parts.map->Move(sample.swipe);
    // Waits for at most 300 frames and stops at the first completion. A sample that is not solved
    // uses them all and leaves the count at 0; two signals within one frame would fail as well.
    for (int frame = 0; frame < 300 && completed == 0; ++frame) Frames(1);
    EXPECT_EQ(completed, 1) << sample.file << " is solved by one swipe";
  }
}

}  // namespace
