// Level codes: every shipped level survives encoding and decoding, a typical
// level makes a short code, and a damaged or foreign code is refused with
// one sentence that says why.
#include "format/level_code.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/files.hpp"
#include "format/level_writer.hpp"
#include "progress/catalogue.hpp"
#include "support/helpers.hpp"

namespace {

using tilepath::LevelCode;
using tilepath::LevelFile;

// Ties a level's code to the path it was loaded from, so that a failure can name the level.
struct Shipped {
  std::string name;
  LevelCode code;
};

// World and par come from the catalogue, the board from the file it names. The checks are EXPECT
// because ASSERT cannot stand in a function that returns a value; a level that fails to load is
// reported and left out.
std::vector<Shipped> ShippedLevels() {
  std::string error;
  const auto list = tilepath::LoadCatalogue(std::string(TILEPATH_CONTENT_DIR) + "/catalogue.json", error);
  EXPECT_TRUE(list) << error;
  std::vector<Shipped> levels;
  if (!list) return levels;
  for (const tilepath::WorldData& world : list->worlds) {
    for (const tilepath::LevelData& data : world.levels) {
      auto file = tilepath::LoadLevelFile(std::string(TILEPATH_CONTENT_DIR) + "/" + data.file, error);
      EXPECT_TRUE(file) << error;
      if (!file) continue;
      levels.push_back({data.file, {world.ID, data.movesTo3, std::move(*file)}});
    }
  }
  return levels;
}

std::string Encoded(const LevelCode& code) {
  std::string error;
  const std::optional<std::string> text = tilepath::EncodeLevelCode(code, error);
  EXPECT_TRUE(text) << error;
  return text.value_or("");
}

TEST(LevelCode, EveryShippedLevelComesBackTheSame) {
  const std::vector<Shipped> levels = ShippedLevels();
  // Without this count, an empty or shortened list would let the loop below pass with little or
  // nothing checked. The number has to follow the catalogue when levels are added or removed.
  ASSERT_EQ(levels.size(), 72u);
  for (const Shipped& level : levels) {
    SCOPED_TRACE(level.name);
    // The writer's text reads back as the same level.
    const std::string text = tilepath::LevelFileText(level.code.level);
    std::string error;
    const auto reread = tilepath::ParseLevelFile(text, level.name, error);
    ASSERT_TRUE(reread) << error << "\n" << text;
    // Levels are compared through their written text, here and after decoding, so what
    // LevelFileText does not write takes no part in the comparison.
    EXPECT_EQ(tilepath::LevelFileText(*reread), text);

    const std::string code = Encoded(level.code);
    // The cast matters, because std::isalnum is undefined for a negative char. The characters
    // allowed here can stand in a link without escaping.
    for (char c : code)
      ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << code;
    const auto decoded = tilepath::DecodeLevelCode(code, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->world, level.code.world);
    EXPECT_EQ(decoded->movesTo3, level.code.movesTo3);
    EXPECT_EQ(tilepath::LevelFileText(decoded->level), text);
    // Without a tip (a sentence of text rides along), a board up to 6 x 6
    // makes a code of at most 120 characters.
    if (!level.code.level.tip && level.code.level.size.x <= 6 && level.code.level.size.y <= 6) {
      EXPECT_LE(code.size(), 120u);
    }
  }
}

TEST(LevelCode, ALinkOrSpacesAroundTheCodeAreTaken) {
  const LevelCode code{
      3, 7, test::ParseTestLevel(R"({"size": [2, 1], "blocks": [{"cell": [0, 0], "roads": [["L", "R"]]}],
      "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [2, 0], "entry": "L"}]})")};
  const std::string text = Encoded(code);
  // The last link puts another parameter after the code, so reading has to stop at the '&'.
  for (const std::string& given : {text, "  " + text + "\n", "https://example.org/play/#level=" + text,
                                   "https://x.org/?a=1#level=" + text + "&b=2"}) {
    std::string error;
    const auto decoded = tilepath::DecodeLevelCode(given, error);
    ASSERT_TRUE(decoded) << given << ": " << error;
    EXPECT_EQ(decoded->world, 3);
    EXPECT_EQ(decoded->movesTo3, 7);
  }
}

TEST(LevelCode, ADamagedOrForeignCodeIsRefusedWithOneSentence) {
  const LevelCode code{1, 4, test::ParseTestLevel(R"({"size": [3, 2], "blocks": [
      {"cell": [0, 0], "roads": [["L", "R"]]}, {"cell": [2, 1], "static": true}],
      "fields": [{"kind": "rotor", "cell": [1, 1], "turn": -90}],
      "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]})")};
  const std::string good = Encoded(code);
  std::string flipped = good;
  // Picks a letter that surely differs from the one in place, so the code keeps its length and
  // alphabet while its content is wrong.
  flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
  std::string newer = good;
  newer[0] = 'B';  // the version byte's upper bits: version 5 or so
  // One character too many or too few is plain damage, while four extra ones get as far as the
  // checksum. Positions count from 1: the bad character sits at index 4 and is reported as
  // character 5.
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"", "the level code is empty"},
      {"   ", "the level code is empty"},
      {good.substr(0, good.size() - 1), "damaged"},
      {good + "A", "damaged"},
      {good + "AAAA", "its checksum does not match"},
      {flipped, "its checksum does not match"},
      {good.substr(0, 5), "damaged"},
      {"AAAAAAAAAAAA", "its checksum does not match"},
      {newer, "newer version of Tilepath"},
      {good.substr(0, 4) + "+" + good.substr(5), "holds '+' at character 5"},
      {good.substr(0, 4) + "\x1b" + good.substr(5), "holds the byte 0x1b at character 5"},
      {std::string(LevelCode::kMaxCodeLength + 1, 'A'), "at most 6000 characters"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(tilepath::DecodeLevelCode(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The escape byte from the table must be spelled out as 0x1b, since a raw one could steer the
    // terminal that shows the message.
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
  }
}

TEST(LevelCode, WhatACodeCannotHoldIsSaid) {
  const LevelFile level = test::ParseTestLevel(R"({"size": [1, 1]})");
  // Each row goes one step past a range: worlds -1 and 6 around 0 to 5, par 0 and 256 around 1 to
  // 255. The level itself is the same in all rows, so just the number can be the cause.
  const struct {
    LevelCode code;
    const char* says;
  } cases[] = {
      {{6, 3, level}, "worlds 0 to 5"},
      {{-1, 3, level}, "worlds 0 to 5"},
      {{0, 0, level}, "par of 1 to 255"},
      {{0, 256, level}, "par of 1 to 255"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(tilepath::EncodeLevelCode(c.code, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
