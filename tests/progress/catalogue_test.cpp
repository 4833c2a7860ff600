#include "progress/catalogue.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;
using tilepath::LevelData;

json Levels(int count) {
  json levels = json::array();
  for (int i = 0; i < count; ++i) {
    levels.push_back({{"file", "levels/l" + std::to_string(i) + ".json"},
                      {"pointsToUnlock", i * 2},
                      {"movesTo3", 3},
                      {"movesTo2", 5}});
  }
  return levels;
}

json Catalogue(int worlds) {
  json list = json::array();
  for (int w = 0; w < worlds; ++w) {
    list.push_back(
        {{"name", "World " + std::to_string(w)}, {"scoreToUnlock", w * 30}, {"levels", Levels(12)}});
  }
  return {{"worlds", list}};
}

TEST(Catalogue, IdsAndScenesFollowTheOrder) {
  std::string error;
  auto list = tilepath::ParseCatalogue(Catalogue(2).dump(), "catalogue.json", error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->worlds.size(), 2u);
  EXPECT_EQ(list->worlds[1].ID, 1);
  EXPECT_EQ(list->worlds[1].Name, "World 1");
  EXPECT_EQ(list->worlds[1].ScoreToUnlock, 30);
  EXPECT_EQ(list->worlds[0].levels[0].ID, 1);
  EXPECT_EQ(list->worlds[0].levels[0].SceneID, 1) << "scene 0 is the menu";
  EXPECT_EQ(list->worlds[0].levels[11].ID, 12);
  EXPECT_EQ(list->worlds[1].levels[0].SceneID, 13) << "scenes run on across worlds";
  const tilepath::WorldData* world = nullptr;
  const LevelData* found = tilepath::FindLevelByScene(*list, 14, &world);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ID, 2);
  EXPECT_EQ(world->ID, 1);
  EXPECT_EQ(tilepath::FindLevelByScene(*list, 0), nullptr);
}

TEST(Catalogue, PointsAndBudgetFollowTheThresholds) {
  LevelData level;
  level.movesTo3 = 5;
  level.movesTo2 = 8;
  const struct {
    int moves, points, budget;
  } cases[] = {{0, 3, 5}, {5, 3, 5}, {6, 2, 8}, {8, 2, 8}, {9, 1, -1}, {40, 1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(tilepath::PointsFor(level, c.moves), c.points) << c.moves;
    EXPECT_EQ(tilepath::NextThreshold(level, c.moves), c.budget) << c.moves;
  }
}

TEST(Catalogue, ABrokenCatalogueIsRejectedWithOneClearError) {
  auto with = [](auto change) {
    json c = Catalogue(1);
    change(c);
    return c.dump();
  };
  const struct {
    std::string text, expected;
  } cases[] = {
      {"{ not json", "not valid JSON"},
      {"[]", "JSON object"},
      {R"({"worlds": []})", "at least one world"},
      {with([](json& c) { c["worlds"][0]["levels"].erase(0); }), "exactly 12 levels, not 11"},
      {with([](json& c) { c["worlds"][0].erase("name"); }), "/worlds/0: missing \"name\""},
      {with([](json& c) { c["worlds"][0]["levels"][3]["movesTo3"] = 9; }),
       "/worlds/0/levels/3: movesTo3 must not exceed movesTo2"},
      {with([](json& c) { c["worlds"][0]["levels"][2]["movesTo2"] = "five"; }),
       "/worlds/0/levels/2/movesTo2: must be a whole number"},
      {with([](json& c) { c["worlds"][0]["levels"][0].erase("file"); }),
       "/worlds/0/levels/0: missing \"file\""},
      {with([](json& c) { c["worlds"][0]["scoretounlock"] = 3; }), "unknown key \"scoretounlock\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(tilepath::ParseCatalogue(c.text, "cat.json", error)) << c.expected;
    EXPECT_EQ(error.rfind("cat.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
