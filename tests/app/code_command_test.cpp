// `tilepath code` proves a level and prints its code; `tilepath play CODE`
// plays what the code holds, with the world and par that came with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

// Builds the path of a shipped level file. Worlds count from 0 and levels from 1, and a level
// below 10 gets a leading zero: Level(3, 6) ends in "/levels/w3/06.json".
std::string Level(int world, int level) {
  const std::string number = (level < 10 ? "0" : "") + std::to_string(level);
  return std::string(TILEPATH_CONTENT_DIR) + "/levels/w" + std::to_string(world) + "/" + number + ".json";
}

// Works in three batches, because the play commands are built from the output of the other two.
// Index i means the same level in every vector, w * 12 + l - 1, so 17 is world 1, level 6; this
// relies on results coming back in the order of their commands.
TEST(CodeCommand, EveryShippedLevelPlaysFromItsCodeWithItsSolution) {
  std::vector<std::vector<std::string>> codes, solutions;
  for (int w = 0; w < 6; ++w) {
    for (int l = 1; l <= 12; ++l) {
      codes.push_back({"code", Level(w, l), "--world", std::to_string(w)});
      solutions.push_back({"solve", "--world", std::to_string(w), "--level", std::to_string(l)});
    }
  }
  const std::vector<test::BinaryRun> coded = test::RunTilepathTogether(codes);
  const std::vector<test::BinaryRun> solved = test::RunTilepathTogether(solutions);
  std::vector<std::vector<std::string>> plays;
  for (std::size_t i = 0; i < coded.size(); ++i) {
    ASSERT_EQ(coded[i].exitCode, 0) << codes[i][1] << ": " << coded[i].err;
    // Checked before the first line is taken as the code, so extra output or none stops the test
    // here.
    ASSERT_EQ(coded[i].OutLines().size(), 1u) << coded[i].out;
    ASSERT_EQ(solved[i].exitCode, 0) << solved[i].err;
    plays.push_back({"play", coded[i].OutLines()[0], "--moves", solved[i].OutLines()[0]});
  }
  const std::vector<test::BinaryRun> played = test::RunTilepathTogether(plays);
  for (std::size_t i = 0; i < played.size(); ++i) {
    ASSERT_EQ(played[i].exitCode, 0) << codes[i][1] << ": " << played[i].err;
    const std::vector<std::string> lines = played[i].OutLines();
    ASSERT_FALSE(lines.empty());
    // The shortest solution earns 3 points: the par came with the code.
    EXPECT_NE(lines.back().find("\"completed\":true,\"points\":3"), std::string::npos)
        << codes[i][1] << ": " << lines.back();
  }
}

TEST(CodeCommand, WhatCannotBeProvenOrOpenedGetsOneLine) {
  const std::string level = Level(3, 6);
  const test::BinaryRun good = test::RunTilepath({"code", level, "--world", "3"});
  ASSERT_EQ(good.exitCode, 0) << good.err;
  const std::string code = good.OutLines().at(0);
  // World 6 is one past the last shipped world, 5. The damaged code keeps its length, as only its
  // last two characters are replaced.
  const struct {
    std::vector<std::string> args;
    int exit;
    const char* says;
  } cases[] = {
      {{"code"}, 2, "tilepath code: name a level file"},
      {{"code", level, "--world", "6"}, 2, "--world"},
      {{"code", "/no/such/level.json"}, 2, "no such level file"},
      {{"play", code.substr(0, code.size() - 2) + "xy", "--moves", "U"}, 2, "the level code is damaged"},
      {{"play", code, "--world", "1", "--moves", "U"}, 2, "a level code names its own world and par"},
  };
  for (const auto& c : cases) {
    const test::BinaryRun run = test::RunTilepath(c.args);
    EXPECT_EQ(run.exitCode, c.exit) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The first newline must also be the last character, so the message is exactly one ended line.
    // With empty err both sides equal npos and this passes; the search for says is what fails
    // then.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
