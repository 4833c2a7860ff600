/*
 * Checks how the catalogue's JSON text becomes worlds and levels, and how a bad text is refused.
 * Most tests build a small valid catalogue in memory with Catalogue(), change one thing, dump it
 * to text and hand it to ParseCatalogue, which gives a list or fills `error` with one line that
 * starts with the file name. The numbering of levels and scenes, the move thresholds, the size
 * limit and the int32 range each have a test. The last test reads the real content folder instead
 * and compares the merged file with the worlds' own.
 */
#include "progress/catalogue.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/headless_engine.hpp"

namespace {

using nlohmann::json;
using tilepath::LevelData;

// The thresholds 3 and 5 keep movesTo3 at or below movesTo2, so a catalogue is valid until a test
// changes it. Level i asks for i * 2 points: 0, 2, 4 and so on.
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

// The parser takes exactly 12 levels a world, hence Levels(12). World w opens at w * 30, so world
// 1 at 30.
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
  // Level IDs start again at 1 in each world, but scenes do not: world 0 takes scenes 1 to 12, so
  // world 1 begins at 13.
  EXPECT_EQ(list->worlds[1].levels[0].SceneID, 13) << "scenes run on across worlds";
  const tilepath::WorldData* world = nullptr;
  // Scene 14 is the second level of world 1. The world comes back through the last argument, which
  // may be left out, as in the scene 0 call below.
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
  // Both thresholds are inclusive: with 5 and 8, the fifth move still earns 3 points and the sixth
  // drops to 2. The budget is the threshold still in reach, or -1 once the ninth move has passed
  // both.
  const struct {
    int moves, points, budget;
  } cases[] = {{0, 3, 5}, {5, 3, 5}, {6, 2, 8}, {8, 2, 8}, {9, 1, -1}, {40, 1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(tilepath::PointsFor(level, c.moves), c.points) << c.moves;
    EXPECT_EQ(tilepath::NextThreshold(level, c.moves), c.budget) << c.moves;
  }
}

TEST(Catalogue, ABrokenCatalogueIsRejectedWithOneClearError) {
  // Starts from a valid catalogue each time, so the error can come only from the one change.
  auto with = [](auto change) {
    json c = Catalogue(1);
    change(c);
    return c.dump();
  };
  // `expected` is a part of the message, not the whole. The repeated key is written as raw text
  // because a json object cannot hold one key twice.
  const struct {
    std::string text, expected;
  } cases[] = {
      {"{ not json", "line 1, column 4: syntax error"},
      {"", "line 1, column 1: the file is empty"},
      {"[]", "/: the catalogue must be a JSON object"},
      {R"({"worlds": [], "worlds": []})", "/: the key \"worlds\" is given twice"},
      {R"({"worlds": []})", "at least one world"},
      {with([](json& c) { c["worlds"][0]["levels"].erase(0); }), "exactly 12 levels, not 11"},
      {with([](json& c) { c["worlds"][0].erase("name"); }), "/worlds/0: missing \"name\""},
      {with([](json& c) { c["worlds"][0]["levels"][3]["movesTo3"] = 9; }),
       "/worlds/0/levels/3: movesTo3 must not exceed movesTo2"},
      {with([](json& c) { c["worlds"][0]["levels"][2]["movesTo2"] = "five"; }),
       "/worlds/0/levels/2/movesTo2: must be a whole number"},
      {with([](json& c) { c["worlds"][0]["levels"][0].erase("file"); }),
       "/worlds/0/levels/0: missing \"file\""},
      {with([](json& c) { c["worlds"][0]["scoretounlock"] = 3; }),
       "/worlds/0: unknown key \"scoretounlock\" (a world has name, scoreToUnlock, levels)"},
      {with([](json& c) { c["version"] = 2; }), "/: unknown key \"version\" (a catalogue has worlds)"},
      {with([](json& c) { c["worlds"][0]["a\nb"] = 3; }), "unknown key \"a\\nb\""},
      {with([](json& c) { c["worlds"][0]["levels"][4]["movesTo3"] = 0; }),
       "/worlds/0/levels/4/movesTo3: must be at least 1"},
      // Numbers outside int32 are named as they stand in the file, never wrapped.
      {with([](json& c) { c["worlds"][0]["levels"][1]["movesTo3"] = 18446744073709551615ull; }),
       "/worlds/0/levels/1/movesTo3: must be a whole number from -2147483648 to 2147483647, not "
       "18446744073709551615"},
      {with([](json& c) { c["worlds"][0]["scoreToUnlock"] = 2147483648ll; }), "not 2147483648"},
      {with([](json& c) { c["worlds"][0]["levels"][0]["pointsToUnlock"] = -2147483649ll; }),
       "/pointsToUnlock: must be a whole number from -2147483648 to 2147483647, not -2147483649"},
      {with([](json& c) { c["worlds"][0]["levels"][0]["movesTo2"] = 1e10; }),
       "/movesTo2: must be a whole number, not the number 10000000000.0"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(tilepath::ParseCatalogue(c.text, "cat.json", error)) << c.expected;
    // rfind from position 0 matches only at the start, so this demands that the message begins
    // with the file name.
    EXPECT_EQ(error.rfind("cat.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

// A catalogue is some kilobytes; one of megabytes is refused before it is
// parsed, read from a string or from a file.
TEST(Catalogue, ACatalogueTooLargeIsRefusedWithOneClearError) {
  // JSON allows spaces after the value, so size is the only ground for refusal. The padding alone
  // fills the limit, and the catalogue's own text takes it over.
  const std::string padded = Catalogue(1).dump() + std::string(tilepath::kMaxCatalogueBytes, ' ');
  const std::string expected =
      ": /: the file holds " + std::to_string(padded.size()) + " bytes; a catalogue has at most 1048576";
  std::string error;
  EXPECT_FALSE(tilepath::ParseCatalogue(padded, "cat.json", error));
  EXPECT_EQ(error, "cat.json" + expected);

  const test::TempFolder folder;
  const std::string path = folder.File("catalogue.json");
  std::ofstream(path, std::ios::binary) << padded;
  error.clear();
  EXPECT_FALSE(tilepath::LoadCatalogue(path, error));
  EXPECT_EQ(error, path + expected);

  error.clear();
  // The same kind of padding within the limit is accepted, so the refusals above were about size
  // and not about trailing spaces.
  EXPECT_TRUE(tilepath::ParseCatalogue(Catalogue(1).dump() + std::string(100, ' '), "cat.json", error))
      << error;
}

TEST(Catalogue, EveryNumberWithinInt32IsRead) {
  json c = Catalogue(1);
  c["worlds"][0]["scoreToUnlock"] = 2147483647;
  c["worlds"][0]["levels"][0]["pointsToUnlock"] = -2147483647 - 1;
  std::string error;
  auto list = tilepath::ParseCatalogue(c.dump(), "cat.json", error);
  ASSERT_TRUE(list) << error;
  EXPECT_EQ(list->worlds[0].ScoreToUnlock, 2147483647);
  EXPECT_EQ(list->worlds[0].levels[0].pointsToUnlock, -2147483647 - 1);
}

// scripts/merge-catalogue.py writes content/catalogue.json from the worlds'
// own lists; a hand edit of either side that was not merged shows here.
TEST(Catalogue, TheShippedCatalogueIsTheWorldsListsMerged) {
  // A file that does not parse gives a discarded value instead of an exception, and the checks
  // below then fail. EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
  };
  const std::string content = TILEPATH_CONTENT_DIR;
  json worlds = json::array();
  // Worlds are numbered from 0 without gaps; the first number with no world.json ends the list.
  for (int n = 0; std::filesystem::exists(content + "/levels/w" + std::to_string(n) + "/world.json"); ++n) {
    worlds.push_back(read(content + "/levels/w" + std::to_string(n) + "/world.json"));
  }
  // With a wrong content folder the loop finds nothing, and comparing two empty lists would prove
  // nothing.
  ASSERT_FALSE(worlds.empty());
  const json catalogue = read(content + "/catalogue.json");
  // `catalogue` is const, and reading an absent key or index of a const json is undefined, so
  // presence and size are asserted before the loop.
  ASSERT_TRUE(catalogue.contains("worlds"));
  ASSERT_EQ(catalogue["worlds"].size(), worlds.size());
  for (std::size_t w = 0; w < worlds.size(); ++w) {
    EXPECT_EQ(catalogue["worlds"][w], worlds[w])
        << "world " << w << " differs from levels/w" << w << "/world.json; run scripts/merge-catalogue.py";
  }
}

}  // namespace
