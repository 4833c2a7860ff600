// The level generator: every level of a fixed set of seeds per world is
// proven again by the level checker and meets the grade's bar, its world's
// own field kind is needed by every shortest solution, its loose blocks
// matter, no level repeats
// another; the same options give the same bytes (one level's hash is pinned,
// for the web build to be compared with).
#include "generate/generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "app/generate_command.hpp"
#include "format/level_writer.hpp"
#include "generate/grade.hpp"
#include "generate/random.hpp"
#include "generate/symmetry.hpp"
#include "solve/solver.hpp"
#include "tools/level_checker.hpp"

namespace {

using tilepath::GenerateOptions;
using tilepath::LevelFile;

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return hash;
}

GenerateOptions Options(int world, std::uint64_t seed, int count, int low, int high) {
  GenerateOptions options;
  options.world = world;
  options.seed = seed;
  options.count = count;
  options.minMoves = low;
  options.maxMoves = high;
  return options;
}

TEST(Random, IsTheSameSequenceEverywhereAndEven) {
  // xoshiro256** seeded through splitmix64 with 0: its first draws.
  tilepath::Random random(0);
  const std::uint64_t first = random.Next();
  tilepath::Random again(0);
  EXPECT_EQ(again.Next(), first);
  EXPECT_EQ(first, 0x99EC5F36CB75F2B4ull);
  // Below(n) hits every value and nothing else.
  std::array<int, 7> seen{};
  for (int i = 0; i < 7000; ++i) ++seen[random.Below(7)];
  for (const int count : seen) EXPECT_GT(count, 850);
  for (int i = 0; i < 100; ++i) {
    const int value = random.Between(-2, 2);
    EXPECT_TRUE(value >= -2 && value <= 2);
  }
}

TEST(Generator, LevelsOfFixedSeedsAreProvenAndMeetTheBar) {
  for (int world = 0; world < tilepath::kGeneratedWorlds; ++world) {
    std::set<std::string> keys;
    for (const std::uint64_t seed : {11u, 12u}) {
      const tilepath::GenerateResult result = tilepath::GenerateLevels(Options(world, seed, 3, 4, 9));
      ASSERT_EQ(result.error, "") << "world " << world << " seed " << seed;
      ASSERT_EQ(result.levels.size(), 3u);
      for (const tilepath::GeneratedLevel& generated : result.levels) {
        const std::string where = "world " + std::to_string(world) + " seed " + std::to_string(seed) + "\n" +
                                  tilepath::LevelFileText(generated.level);
        const LevelFile& level = generated.level;
        // The checker finds no fault and the same shortest solution.
        const tilepath::LevelCheck check = tilepath::CheckLevel(level, world);
        EXPECT_TRUE(check.faults.empty()) << where << check.faults.front();
        EXPECT_TRUE(check.warnings.empty()) << where;
        ASSERT_TRUE(check.solve) << where;
        EXPECT_EQ(static_cast<int>(check.solve->solution.size()), generated.optimum) << where;
        EXPECT_GE(generated.optimum, 4) << where;
        EXPECT_LE(generated.optimum, 9) << where;
        // The grade's bar and its other figures.
        const tilepath::LevelGrade grade = tilepath::GradeLevel(level, world);
        EXPECT_EQ(grade.optimum, generated.optimum) << where;
        EXPECT_LE(grade.randomSolvedPerMille, tilepath::RandomPlayBar(grade.optimum)) << where;
        EXPECT_TRUE(grade.looseBlocksMatter) << where;
        // Every shortest solution needs the world's own field kind.
        EXPECT_EQ(grade.ownKindNeeded, world > 0 ? std::optional<bool>(true) : std::nullopt) << where;
        // Only kinds of this world and the earlier ones, and each acts here.
        for (const tilepath::LevelField& field : level.fields) {
          bool earlier = false;
          for (int w = 1; w <= world; ++w) earlier = earlier || tilepath::WorldKind(w) == field.kind;
          EXPECT_TRUE(earlier && tilepath::KindActsIn(field.kind, world)) << where;
        }
        EXPECT_TRUE(keys.insert(tilepath::PuzzleKey(level)).second) << where;
      }
    }
  }
}

TEST(Generator, SameOptionsGiveTheSameBytes) {
  const GenerateOptions options = Options(3, 5, 2, 4, 7);
  const tilepath::GenerateResult first = tilepath::GenerateLevels(options);
  const tilepath::GenerateResult second = tilepath::GenerateLevels(options);
  ASSERT_EQ(first.levels.size(), 2u);
  ASSERT_EQ(second.levels.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(tilepath::LevelFileText(first.levels[i].level),
              tilepath::LevelFileText(second.levels[i].level));
  }
  EXPECT_EQ(first.boards, second.boards);
  // Another seed, another level.
  GenerateOptions other = options;
  other.seed = 6;
  EXPECT_NE(tilepath::LevelFileText(tilepath::GenerateLevels(other).levels.at(0).level),
            tilepath::LevelFileText(first.levels[0].level));

  // One small level pinned: a change to the generator, its random numbers or
  // the solver shows here, and the web build must give the same hash.
  GenerateOptions small = Options(1, 1, 1, 3, 5);
  small.size = {4, 4};
  const tilepath::GenerateResult pinned = tilepath::GenerateLevels(small);
  ASSERT_EQ(pinned.levels.size(), 1u);
  const std::string text = tilepath::GeneratedLevelText(pinned.levels[0], 1, "seed 1");
  EXPECT_EQ(Fnv1a(text), 0xDD4C8C7B4D36E9B5ull) << text;
}

TEST(Generator, ImpossibleAsksEndWithinTheBudget) {
  // Thirty moves on a 3 x 3 board: nothing comes near, and the budget ends it.
  GenerateOptions options = Options(2, 1, 1, 30, 30);
  options.size = {3, 3};
  options.budget = 200'000;
  const tilepath::GenerateResult result = tilepath::GenerateLevels(options);
  EXPECT_TRUE(result.levels.empty());
  EXPECT_NE(result.error.find("found 0 of 1 levels"), std::string::npos) << result.error;
  EXPECT_LT(result.boards, options.budget + options.searchStates * 8);
}

}  // namespace
