// Proving a level before it is shared, and opening a shared code: a code is
// played only when the solver confirms the par it states.
#include "tools/level_proof.hpp"

#include <gtest/gtest.h>

#include "format/level_code.hpp"
#include "support/helpers.hpp"

namespace {

// One swipe down joins the road along the lower row: par 1.
const char* kOneSwipe = R"({"size": [2, 2], "blocks": [{"cell": [0, 1], "roads": [["L", "R"]]},
    {"cell": [1, 0], "roads": [["L", "R"]]}],
    "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [2, 0], "entry": "L"}]})";

std::string CodeStating(const char* level, int world, int par) {
  std::string error;
  const auto code = tilepath::EncodeLevelCode({world, par, test::ParseTestLevel(level)}, error);
  EXPECT_TRUE(code) << error;
  return code.value_or("");
}

TEST(LevelProof, AProvenLevelGetsItsParAndTheCatalogueRuleForTwoStars) {
  std::string error;
  const auto proof = tilepath::ProveLevel(test::ParseTestLevel(kOneSwipe), 0, error);
  ASSERT_TRUE(proof) << error;
  EXPECT_EQ(proof->movesTo3, 1);
  EXPECT_EQ(proof->movesTo2, 3);
  EXPECT_EQ(proof->solution.size(), 1u);

  const auto code = tilepath::ProvenLevelCode(test::ParseTestLevel(kOneSwipe), 2, error);
  ASSERT_TRUE(code) << error;
  const auto opened = tilepath::OpenLevelCode(*code, error);
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(opened->world, 2);
  EXPECT_EQ(opened->movesTo3, 1);
}

TEST(LevelProof, ACodeIsOpenedOnlyWhenTheSolverConfirmsIt) {
  const struct {
    std::string code;
    const char* says;
  } cases[] = {
      {CodeStating(kOneSwipe, 0, 2), "states a par of 2 moves, but the level's shortest solution takes 1"},
      // Joined at the start.
      {CodeStating(R"({"size": [1, 1], "blocks": [{"cell": [0, 0], "roads": [["L", "R"]]}],
          "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [1, 0], "entry": "L"}]})",
                   0, 1),
       "already solved at the start"},
      // The road can never turn towards the second map road.
      {CodeStating(R"({"size": [2, 2], "blocks": [{"cell": [0, 0], "static": true, "roads": [["L", "R"]]}],
          "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [0, 2], "entry": "D"}]})",
                   0, 3),
       "cannot be solved"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(tilepath::OpenLevelCode(c.code, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
