// What the board's pieces look like, checked on their meshes: roads that end
// on their tiles, a grid on the cells only, rocks and wrecking-ball fields
// that read as what they are, and a scene that builds its own world's look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "board/block.hpp"
#include "board/map.hpp"
#include "board/special_field.hpp"
#include "format/level_file.hpp"
#include "level/level_scene.hpp"
#include "look/biomes.hpp"
#include "look/field_looks.hpp"
#include "look/road_mesh.hpp"
#include "support/headless_engine.hpp"
#include "tools/level_editor_mb.hpp"

namespace {

using engine::IVec2;
using engine::IVec3;
using engine::Vec3;
using tilepath::LevelFile;
using tilepath::Road;

// The parser's message is recorded as a non-fatal failure, because a function that returns a value
// cannot use ASSERT. On bad input the caller goes on with an empty level, so later checks in the
// same test may fail as well; the first failure is the one to read.
LevelFile MustParse(const std::string& text) {
  std::string error;
  auto level = tilepath::ParseLevelFile(text, "test.json", error);
  EXPECT_TRUE(level) << error;
  return level ? *level : LevelFile{};
}

class Look : public test::HeadlessEngine {
 protected:
  // The callback fills `parts` while the scene is being opened, and one frame then runs before the
  // caller looks at anything. Each call opens another scene, so a test that builds twice should
  // take what it needs from the first result before the second call.
  tilepath::LevelSceneParts Build(const LevelFile& level, const tilepath::LevelSceneOptions& options = {}) {
    tilepath::LevelSceneParts parts;
    Open([&](engine::Scene& scene) { parts = tilepath::BuildLevelScene(scene, level, options); });
    Frames(1);
    return parts;
  }
};

// Searches direct children only and returns the first match, or null when there is none. Tests use
// the null result itself to show that a part is absent.
const engine::Object* ChildNamed(const engine::Object& object, const std::string& name) {
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    if (object.Child(i).Name() == name) return &object.Child(i);
  }
  return nullptr;
}

TEST(RoadMesh, EveryLevelZeroPieceLiesOnItsTile) {
  // Every piece a block can carry at ground level: each set of one to four
  // of the edges, as one piece and split into dead ends beside a bridge.
  const IVec3 edges[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  const float edge = tilepath::kTileSize * 0.5f + 1e-5f;
  for (int set = 1; set < 16; ++set) {
    Road piece;
    for (int e = 0; e < 4; ++e) {
      if (set & (1 << e)) piece.ends.push_back(edges[e]);
    }
    for (const float ground : {tilepath::kBlockBaseHeight, tilepath::kStaticBlockHeight}) {
      const auto mesh = tilepath::MakeRoadMesh({piece}, ground);
      ASSERT_FALSE(mesh->Vertices().empty());
      float reach = 0.0f;
      for (const engine::Vertex& vertex : mesh->Vertices()) {
        EXPECT_LE(std::abs(vertex.position.x), edge) << "piece " << set;
        EXPECT_LE(std::abs(vertex.position.z), edge) << "piece " << set;
        reach = std::max({reach, std::abs(vertex.position.x), std::abs(vertex.position.z)});
      }
      EXPECT_GT(reach, edge - 2e-5f) << "piece " << set << " runs to the tile's edge";
    }
  }
  // A map road runs on to the board's edge.
  float reach = 0.0f;
  const auto mapRoad = tilepath::MakeRoadMesh({Road{{{-1, 0, 0}, {1, 0, 0}}}}, 0.1f, tilepath::kMapRoadReach);
  for (const auto& vertex : mapRoad->Vertices()) reach = std::max(reach, vertex.position.x);
  EXPECT_FLOAT_EQ(reach, 0.5f);
}

// A bridge in front of a belt (nearer the camera) lies, as the camera sees
// it, over the belt's middle, as wide as its deck with the girder under it.
// The belt's chevrons stay in sight beside it: none lies in that middle, the
// two sides mirror each other, and each side's chevrons point along +v (the
// lane's middle is ahead of its edges).
TEST(BeltLook, TheChevronsRunBesideWhereABridgeCoversTheBelt) {
  const auto texture = tilepath::BeltTexture();
  const int width = texture->Width();
  const int height = texture->Height();
  const std::vector<std::uint8_t>& pixels = texture->Pixels();
  // `row` counts along v, from the picture's foot (its rows are stored from the top).
  const auto chevron = [&](int column, int row) {
    const int top = height - 1 - (((row % height) + height) % height);
    const std::size_t at =
        (static_cast<std::size_t>(top) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)) *
        4;
    return pixels[at] > 200 && pixels[at + 1] > 150 && pixels[at + 2] < 120;  // the yellow paint
  };
  constexpr float kDeckHalf = tilepath::kRoadWidth * 0.5f + 0.035f;
  const auto across = [&](int column) {
    return ((static_cast<float>(column) + 0.5f) / static_cast<float>(width) - 0.5f) * tilepath::kBeltSize.x;
  };
  int seen = 0;
  for (int column = 0; column < width; ++column) {
    for (int row = 0; row < height; ++row) {
      if (!chevron(column, row)) continue;
      ++seen;
      EXPECT_GT(std::abs(across(column)), kDeckHalf) << "under the deck: column " << column;
      EXPECT_TRUE(chevron(width - 1 - column, row)) << "mirrored: column " << column << ", row " << row;
    }
  }
  EXPECT_GT(seen, width * height / 20) << "chevrons to see";
  // In the right lane: its middle and its outer edge, the edge's strokes
  // found again a few rows further along +v in the middle.
  int middle = -1;
  int edge = -1;
  for (int column = width / 2; column < width; ++column) {
    int count = 0;
    for (int row = 0; row < height; ++row) count += chevron(column, row) ? 1 : 0;
    if (count == 0) continue;
    if (middle < 0 &&
        std::abs(across(column)) >= (tilepath::kBeltLaneInner + tilepath::kBeltLaneOuter) * 0.5f)
      middle = column;
    edge = column;
  }
  ASSERT_GE(middle, 0);
  ASSERT_GT(edge, middle);
  int lead = 0;
  for (int shift = 1; shift < height / 4 && lead == 0; ++shift) {
    bool same = true;
    for (int row = 0; row < height && same; ++row) same = chevron(edge, row) == chevron(middle, row + shift);
    if (same) lead = shift;
  }
  EXPECT_GT(lead, 0) << "the chevrons' tips lead along +v";
}

TEST_F(Look, ShippedRoadsAtGroundLevelLieOnTheirTiles) {
  // The blocks of a level with curves, junctions and dead ends, built as the
  // game builds them.
  const LevelFile level = MustParse(R"({"size": [4, 2], "blocks": [
      {"cell": [0, 0], "roads": [["R", "U"]]}, {"cell": [1, 0], "static": true, "roads": [["L", "R", "U"]]},
      {"cell": [2, 0], "roads": [["L"], ["R"]]}, {"cell": [3, 0], "roads": [["L", "R", "U", "D"]]},
      {"cell": [0, 1], "static": true, "roads": [["D", "R"]]}]})");
  const auto parts = Build(level);
  for (const auto& data : level.blocks) {
    const engine::Object& block = parts.map->GetBlock(data.cell.x, data.cell.y)->GetObject();
    // The road mesh is found by position, as the block's third child, so changing the order in
    // which a block's children are created breaks this lookup.
    const engine::Object& roads = block.Child(2);
    for (const auto& vertex : roads.GetComponent<engine::MeshRenderer>()->mesh->Vertices()) {
      // Vertices go through the object's full transform and then have the cell's centre taken off,
      // so an offset, turn or scale on the block or its roads counts too, which the bare mesh test
      // cannot see.
      const Vec3 p =
          Vec3(roads.LocalToWorld() * engine::Vec4(vertex.position, 1.0f)) - tilepath::CellCentre(data.cell);
      EXPECT_LE(std::abs(p.x), tilepath::kTileSize * 0.5f + 1e-5f) << block.Name();
      EXPECT_LE(std::abs(p.z), tilepath::kTileSize * 0.5f + 1e-5f) << block.Name();
    }
  }
}

TEST_F(Look, TheGridLiesOnTheCellsAndNotOnTheRim) {
  const LevelFile level = MustParse(R"({"size": [5, 3]})");
  for (int world = 0; world < tilepath::kBiomeCount; ++world) {
    const auto parts = Build(level, {world, "test"});
    const engine::Object& board = parts.map->GetObject();
    EXPECT_EQ(board.Child(0).GetComponent<engine::MeshRenderer>()->material.texture, nullptr)
        << "world " << world << ": the plate and its rim are plain";
    const engine::Object* grid = ChildNamed(board, "Grid");
    ASSERT_NE(grid, nullptr);
    const auto* renderer = grid->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer->material.texture, nullptr);
    EXPECT_LT(renderer->material.colour.a, 1.0f) << "drawn over the plate";
    for (const auto& vertex : renderer->mesh->Vertices()) {
      const Vec3 p = Vec3(grid->LocalToWorld() * engine::Vec4(vertex.position, 1.0f));
      // The board starts at the world origin with one unit per cell, and grid y runs along world
      // z, so a 5 by 3 level covers x from 0 to 5 and z from 0 to 3. A vertex at x = 5 must then
      // have u = 5, five repeats across the board.
      EXPECT_TRUE(p.x >= 0.0f && p.x <= 5.0f && p.z >= 0.0f && p.z <= 3.0f) << p.x << ", " << p.z;
      // One texture repeat per cell.
      EXPECT_FLOAT_EQ(vertex.uv.x, p.x);
      EXPECT_FLOAT_EQ(vertex.uv.y, p.z);
    }
  }
}

TEST_F(Look, ARockCarriesABoulderAndAWreckingBallsFieldIsADangerSpot) {
  // One block for each case: movable without a road, fixed without a road, and movable with one.
  // The field has cell (3, 1) to itself.
  const LevelFile level = MustParse(R"({"size": [4, 2], "blocks": [
      {"cell": [0, 0]}, {"cell": [1, 0], "static": true}, {"cell": [2, 0], "roads": [["L", "R"]]}],
      "fields": [{"kind": "wreckingBall", "cell": [3, 1]}]})");
  for (int world = 0; world < tilepath::kBiomeCount; ++world) {
    SCOPED_TRACE("world " + std::to_string(world));
    const auto parts = Build(level, {world, "test"});
    const auto boulder = [&](int x) { return ChildNamed(parts.map->GetBlock(x, 0)->GetObject(), "Boulder"); };
    ASSERT_NE(boulder(0), nullptr) << "a movable rock";
    ASSERT_NE(boulder(1), nullptr) << "a fixed rock";
    EXPECT_EQ(boulder(2), nullptr) << "a tile with a road is no rock";
    // The boulder stands up off its tile.
    float top = 0.0f;
    for (const auto& vertex : boulder(0)->GetComponent<engine::MeshRenderer>()->mesh->Vertices()) {
      top = std::max(top, vertex.position.y);
    }
    // Both heights are measured in the boulder mesh's own coordinates, without the object's
    // transform.
    EXPECT_GT(top, tilepath::kBlockBaseHeight + 0.2f);

    const engine::Object& field = parts.map->GetSpecialField(3, 1)->GetObject();
    for (const char* part : {"Crater", "Hazard", "BallShadow"}) {
      const engine::Object* look = ChildNamed(field, part);
      ASSERT_NE(look, nullptr) << part;
      EXPECT_NE(look->GetComponent<engine::MeshRenderer>()->material.texture, nullptr) << part;
    }
  }
}

TEST_F(Look, TheBallsShadowDarkensAndSpreadsAsTheBallComesDown) {
  const LevelFile level =
      MustParse(R"({"size": [2, 2], "fields": [{"kind": "wreckingBall", "cell": [1, 1]}]})");
  const auto parts = Build(level);
  auto* wreckingBall = dynamic_cast<tilepath::WreckingBall*>(parts.map->GetSpecialField(1, 1));
  ASSERT_NE(wreckingBall, nullptr);
  const engine::Object& shadow = *ChildNamed(wreckingBall->GetObject(), "BallShadow");
  // Reads the live scale and alpha at each call, so the same lambda samples the shadow at rest, on
  // landing and after the rise.
  const auto look = [&] {
    return std::pair{shadow.LocalScale().x, shadow.GetComponent<engine::MeshRenderer>()->material.colour.a};
  };
  const auto [restSize, restShade] = look();
  EXPECT_GT(restShade, 0.3f) << "seen while the ball hangs out of sight";
  wreckingBall->OnUse();
  // At 60 frames a second, 15 frames make 0.25 seconds.
  Frames(15);  // the fall takes a quarter of a second
  ASSERT_FLOAT_EQ(wreckingBall->ball->LocalPosition().y, 0.0f);
  // With this extra frame the shadow is read after a frame that began with the ball already at
  // height 0, whatever order the two update in.
  Frames(1);
  const auto [groundSize, groundShade] = look();
  EXPECT_GT(groundSize, restSize + 0.3f);
  // With the check at rest, this puts the landed shade above 0.6, while the next line keeps it
  // under 1.
  EXPECT_GT(groundShade, restShade + 0.3f);
  EXPECT_LT(groundShade, 1.0f) << "still drawn see-through";
  Frames(200);  // risen again
  EXPECT_FLOAT_EQ(look().second, restShade);
}

TEST_F(Look, ALevelBuildsOnlyItsOwnWorldsLookUnlessAToolAsksForAll) {
  const LevelFile level = MustParse(R"({"size": [3, 3], "blocks": [{"cell": [0, 0], "roads": [["R"]]}]})");
  const auto own = Build(level, {3, "test"});
  EXPECT_TRUE(own.editor->maps.empty());
  EXPECT_TRUE(own.editor->blockBases.empty());
  // Taken before the second build opens a new scene; only its vertex count is compared later.
  const auto board = own.map->GetObject().Child(0).GetComponent<engine::MeshRenderer>()->mesh;
  const auto every = Build(level, {3, "test", true});
  // Fatal on a mismatch, because `maps[3]` is read right after. The list is indexed by world, and
  // the board must use the very mesh stored there, not a copy.
  ASSERT_EQ(every.editor->maps.size(), 6u);
  EXPECT_EQ(every.map->GetObject().Child(0).GetComponent<engine::MeshRenderer>()->mesh,
            every.editor->maps[3]);
  EXPECT_EQ(board->Vertices().size(), every.editor->maps[3]->Vertices().size()) << "the same look either way";
}

TEST_F(Look, AFieldOfAnUnknownKindStopsTheBuildLoudly) {
  // The level is put together by hand so that the field can hold a kind number outside the named
  // ones.
  LevelFile level;
  level.size = {2, 2};
  tilepath::LevelField field;
  field.kind = static_cast<tilepath::FieldKind>(42);
  field.cell = {0, 0};
  level.fields.push_back(field);
  // The build runs in a child process, so its abort does not end the test run, and the text is
  // matched against what that process writes to stderr.
  EXPECT_DEATH(Build(level), "unknown kind 42");
}

}  // namespace
