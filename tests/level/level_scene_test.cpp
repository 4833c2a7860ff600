#include "level/level_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/block.hpp"
#include "board/map.hpp"
#include "engine/audio.hpp"
#include "engine/particles.hpp"
#include "progress/sound_manager.hpp"
#include "roads/effects_manager.hpp"
#include "roads/map_road.hpp"
#include "roads/special_field.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::IVec2;
using engine::IVec3;
using engine::Vec3;
using tilepath::FieldKind;
using tilepath::LevelFile;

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

LevelFile MustParse(const std::string& text) {
  std::string error;
  auto level = tilepath::ParseLevelFile(text, "test.json", error);
  EXPECT_TRUE(level) << error;
  return level ? *level : LevelFile{};
}

class LevelScene : public test::HeadlessEngine {
 protected:
  tilepath::LevelSceneParts Build(const LevelFile& level, const tilepath::LevelSceneOptions& options = {}) {
    tilepath::LevelSceneParts parts;
    Open([&](engine::Scene& scene) { parts = tilepath::BuildLevelScene(scene, level, options); });
    return parts;
  }
};

TEST_F(LevelScene, TheBoardReadsTheBuiltSceneBack) {
  const LevelFile level = MustParse(kEveryKind);
  const auto parts = Build(level, {5, "World 6, level 2"});
  tilepath::Map* map = parts.map;
  ASSERT_NE(map, nullptr);
  // The authored list the board reads, in file order, before its set-up.
  ASSERT_EQ(map->startingMapRoads.size(), 3u);
  for (std::size_t i = 0; i < level.mapRoads.size(); ++i) {
    EXPECT_EQ(map->startingMapRoads[i]->MapPosition(), level.mapRoads[i].at) << i;
    EXPECT_EQ(map->startingMapRoads[i]->End(), level.mapRoads[i].entry) << i;
  }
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
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 4; ++y) blocksOnGrid += map->GetBlock(x, y) != nullptr;
  }
  EXPECT_EQ(blocksOnGrid, 4);
  for (const auto& data : level.blocks) {
    tilepath::Block* block = map->GetBlock(data.cell.x, data.cell.y);
    ASSERT_NE(block, nullptr) << data.cell.x << "," << data.cell.y;
    EXPECT_EQ(block->GetObject().Position(), tilepath::CellCentre(data.cell));
    EXPECT_EQ(block->IsStatic(), data.isStatic);
    ASSERT_EQ(block->roads.size(), data.roads.size());
    for (std::size_t r = 0; r < data.roads.size(); ++r) EXPECT_EQ(block->roads[r].ends, data.roads[r].ends);
  }
  EXPECT_NE(map->GetBlock(2, 1)->HasRoadFrom({0, -1, 1}), nullptr)
      << "U1 receives a crossing upwards at level 1";

  // Fields: each on its cell with its authored values.
  auto field = [&](int x, int y) { return map->GetSpecialField(x, y); };
  auto* belt = dynamic_cast<tilepath::ConveyorBelt*>(field(1, 0));
  ASSERT_NE(belt, nullptr);
  EXPECT_EQ(belt->moveDir, IVec2(1, 0));
  auto* rotor = dynamic_cast<tilepath::Rotor*>(field(1, 2));
  ASSERT_NE(rotor, nullptr);
  EXPECT_EQ(rotor->rotation, Vec3(0.0f, -90.0f, 0.0f));
  EXPECT_NE(dynamic_cast<tilepath::Stopper*>(field(3, 2)), nullptr);
  EXPECT_NE(field(3, 2)->GetComponent<engine::ParticleSystem>(), nullptr) << "the stopper's particles";
  auto* near = dynamic_cast<tilepath::Teleporter*>(field(0, 0));
  auto* far = dynamic_cast<tilepath::Teleporter*>(field(4, 0));
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(near->teleporterIndex, 3);
  EXPECT_EQ(far->teleporterIndex, 3);
  EXPECT_EQ(near->otherTeleporter.Get(), &far->GetObject());
  EXPECT_EQ(far->otherTeleporter.Get(), &near->GetObject());
  EXPECT_TRUE(near->ps && far->ps);
  auto* wreckingBall = dynamic_cast<tilepath::WreckingBall*>(field(2, 2));
  ASSERT_NE(wreckingBall, nullptr);
  ASSERT_TRUE(wreckingBall->ball && wreckingBall->dustParticles);
  EXPECT_EQ(wreckingBall->ball->Name(), "ball");
  EXPECT_EQ(wreckingBall->ball->Parent(), &wreckingBall->GetObject());
  EXPECT_EQ(wreckingBall->ball->LocalPosition(), Vec3(0.0f, 10.0f, 0.0f));
  int fieldsOnGrid = 0;
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 4; ++y) {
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
  EXPECT_LT(belt->renderer->material.GetTextureOffset("_BaseMap").y, 0.0f);

  // Effects: the pool at the file's size, the barriers in file order.
  tilepath::EffectsManager* effects = parts.effects;
  ASSERT_EQ(effects, tilepath::EffectsManager::Instance());
  EXPECT_EQ(effects->GetObject().Position(), Vec3(0.0f));
  ASSERT_EQ(effects->RoadConnectionEffects().size(), 7u);
  for (const auto& effect : effects->RoadConnectionEffects()) {
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->deactivateOnEnd) << "an effect frees itself when its burst ends";
  }
  EXPECT_NE(effects->BarrierDestroyPS(), nullptr);
  ASSERT_EQ(effects->RoadBarrierCount(), 2);
  EXPECT_EQ(effects->roadBarrier[0]->LocalPosition(), tilepath::CellCentre({-1, 1}));
  EXPECT_EQ(effects->roadBarrier[1]->LocalPosition(), tilepath::CellCentre({5, 1}));

  // The six sounds.
  tilepath::SoundManager* sound = tilepath::SoundManager::SoundManagerInstance();
  ASSERT_EQ(sound, parts.sound);
  for (const auto* source : {&sound->slideSound, &sound->connectionSound, &sound->explosionSound,
                             &sound->buttonSound, &sound->dingSound, &sound->successSound}) {
    ASSERT_TRUE(*source);
    EXPECT_NE((*source)->clip, nullptr);
  }
}

TEST_F(LevelScene, BarriersDefaultToTheMapRoads) {
  const LevelFile level = MustParse(R"({"size": [2, 2],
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

TEST_F(LevelScene, BiomeMeshesAreTheFirstChildren) {
  const LevelFile level =
      MustParse(R"({"size": [2, 1], "blocks": [{"cell": [0, 0], "roads": [["R"], ["U1"]]}]})");
  const auto parts = Build(level);
  Frames(1);
  const engine::Object& board = parts.map->GetObject();
  ASSERT_GE(board.ChildCount(), 1u);
  EXPECT_NE(board.Child(0).GetComponent<engine::MeshRenderer>(), nullptr) << "the board plate";
  const engine::Object& block = parts.map->GetBlock(0, 0)->GetObject();
  ASSERT_GE(block.ChildCount(), 2u);
  const auto* base = block.Child(0).GetComponent<engine::MeshRenderer>();
  const auto* roads = block.Child(1).GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(base && roads && base->mesh && roads->mesh);

  // The road strips reach the edges they cross; the level-1 strip is drawn
  // half a unit above the ground strip.
  float groundTop = -1.0f;
  float upperTop = -1.0f;
  float reachRight = 0.0f;
  float reachUp = 0.0f;
  for (const engine::Vertex& vertex : roads->mesh->Vertices()) {
    const Vec3 p = vertex.position + block.Child(1).LocalPosition();
    if (p.x > 0.2f) {
      groundTop = std::max(groundTop, p.y);
      reachRight = std::max(reachRight, p.x);
    }
    if (p.z > 0.2f) {
      upperTop = std::max(upperTop, p.y);
      reachUp = std::max(reachUp, p.z);
    }
  }
  EXPECT_FLOAT_EQ(reachRight, 0.5f);
  EXPECT_FLOAT_EQ(reachUp, 0.5f);
  EXPECT_NEAR(upperTop - groundTop, tilepath::kRoadLevelHeight, 1e-5f);
}

TEST_F(LevelScene, TheCameraShowsTheBoardAndItsMapRoads) {
  const struct {
    IVec2 size;
    IVec2 screen;
  } cases[] = {
      {{1, 1}, {1080, 1920}},  {{4, 3}, {1080, 1920}}, {{6, 9}, {1080, 1920}},
      {{12, 4}, {1080, 1920}}, {{5, 5}, {720, 1600}},  {{8, 6}, {1920, 1080}},
  };
  for (const auto& c : cases) {
    platform_.SetScreenSize(c.screen);
    LevelFile level;
    level.size = c.size;
    const auto parts = Build(level);
    Frames(1);
    ASSERT_NE(parts.camera, nullptr);
    ASSERT_EQ(engine::Camera::Main(), parts.camera);
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (float x : {-1.0f, static_cast<float>(c.size.x) + 1.0f}) {
      for (float z : {-1.0f, static_cast<float>(c.size.y) + 1.0f}) {
        for (float y : {0.0f, 0.8f}) {
          const Vec3 screen = parts.camera->WorldToScreenPoint({x, y, z});
          EXPECT_GT(screen.z, 0.0f);
          left = std::min(left, screen.x);
          right = std::max(right, screen.x);
          bottom = std::min(bottom, screen.y);
          top = std::max(top, screen.y);
        }
      }
    }
    const auto w = static_cast<float>(c.screen.x);
    const auto h = static_cast<float>(c.screen.y);
    const std::string what = std::to_string(c.size.x) + "x" + std::to_string(c.size.y) + " on " +
                             std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y);
    EXPECT_GE(left, 0.0f) << what;
    EXPECT_LE(right, w) << what;
    EXPECT_GE(bottom, 0.0f) << what;
    EXPECT_LE(top, h) << what;
    EXPECT_TRUE(right - left > 0.6f * w || top - bottom > 0.6f * h) << what << ": the board fills the screen";
    EXPECT_LT(parts.camera->WorldToScreenPoint({0.0f, 0.0f, -1.0f}).y,
              parts.camera->WorldToScreenPoint({0.0f, 0.0f, static_cast<float>(c.size.y) + 1.0f}).y)
        << what << ": grid up is screen up";
  }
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
    const auto parts = Build(*level, {0, sample.file});
    Frames(1);
    int completed = 0;
    const auto subscription =
        parts.map->lvlCompletedStream().Subscribe([&](const engine::Signal&) { ++completed; });
    parts.map->Move(sample.swipe);
    for (int frame = 0; frame < 300 && completed == 0; ++frame) Frames(1);
    EXPECT_EQ(completed, 1) << sample.file << " is solved by one swipe";
  }
}

}  // namespace
