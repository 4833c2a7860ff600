// The grade's figures on small boards whose answers are known, the bar
// against the shipped levels, the puzzle key under turns and mirrors, and
// the daily level's calendar.
#include "generate/grade.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generate/daily.hpp"
#include "generate/generator.hpp"
#include "generate/symmetry.hpp"
#include "progress/catalogue.hpp"
#include "solve/solver.hpp"

namespace {

using tilepath::LevelFile;

LevelFile Parse(const char* text) {
  std::string error;
  std::optional<LevelFile> level = tilepath::ParseLevelFile(text, "test.json", error);
  EXPECT_TRUE(level) << error;
  return level.value_or(LevelFile{});
}

LevelFile Shipped(const std::string& file) {
  std::string error;
  std::optional<LevelFile> level =
      tilepath::LoadLevelFile(std::string(TILEPATH_CONTENT_DIR) + "/levels/" + file, error);
  EXPECT_TRUE(level) << error;
  return level.value_or(LevelFile{});
}

// The gap at (1, 0) is filled by the piece at (1, 2) sliding down. Left
// or right first sends it on a round of the board's other boards (the rock
// at (0, 1) stops it on (1, 1) coming from the right, above the gap), so
// every one of the six reachable boards can still be solved.
const char* const kGap = R"({
  "size": [3, 3],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [2, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [1, 2], "roads": [["L", "R"]]},
    {"cell": [0, 1], "static": true}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]
})";

TEST(Grade, FiguresOfSmallBoards) {
  const LevelFile level = Parse(kGap);
  const tilepath::LevelGrade grade = tilepath::GradeLevel(level, 0);
  ASSERT_TRUE(grade.solvable);
  EXPECT_EQ(grade.optimum, 1);
  EXPECT_EQ(grade.solution, "D");
  EXPECT_TRUE(grade.complete);
  EXPECT_EQ(grade.reachable, 6u);
  EXPECT_EQ(grade.dead, 0u);
  EXPECT_EQ(grade.optimalFirstMoves, 1);
  EXPECT_TRUE(grade.looseBlocksMatter);  // its only loose block: without it, unsolvable
  // Within movesTo2 = 3 moves only a first swipe down solves it: one of the
  // three swipes that move something.
  EXPECT_GT(grade.randomSolvedPerMille, 290);
  EXPECT_LT(grade.randomSolvedPerMille, 380);
  EXPECT_EQ(tilepath::GradeLevel(level, 0).randomSolvedPerMille, grade.randomSolvedPerMille);

  // A second piece under the first: either fills the gap alone in one swipe,
  // so neither matters.
  LevelFile twice = level;
  twice.blocks.push_back({{1, 1}, false, {tilepath::Road{{{-1, 0, 0}, {1, 0, 0}}}}});
  const tilepath::LevelGrade both = tilepath::GradeLevel(twice, 0);
  EXPECT_EQ(both.optimum, 1);
  EXPECT_FALSE(both.looseBlocksMatter);
  EXPECT_EQ(both.looseBlocks, 2);

  // Solved at the start: no figures but that.
  LevelFile solved = level;
  solved.blocks[2].cell = {1, 0};
  EXPECT_TRUE(tilepath::GradeLevel(solved, 0).startSolved);

  // A wrecking ball can destroy the piece: boards from which it is lost.
  std::string error;
  const auto ball = tilepath::LoadLevelFile(
      std::string(TILEPATH_CONTENT_DIR) + "/levels/samples/wrecking_ball.json", error);
  ASSERT_TRUE(ball) << error;
  const tilepath::LevelGrade lost = tilepath::GradeLevel(*ball, 0);
  EXPECT_TRUE(lost.complete);
  EXPECT_GE(lost.dead, 1u);
  EXPECT_LT(lost.dead, lost.reachable);
}

// A gap at (1, 0) between two road pieces, open only from above, and a
// rock at (2, 1) that stops a slide along the middle row on (1, 1).
// `piece` is the loose piece's road at (1, 3) and `fields` the fields.
LevelFile GapBelow(const char* piece, const char* fields) {
  return Parse((std::string(R"({"size": [3, 4], "blocks": [
      {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
      {"cell": [2, 0], "static": true, "roads": [["L", "R"]]},
      {"cell": [2, 1], "static": true}, {"cell": [1, 3], "roads": [)") +
                piece + "]}], \"fields\": [" + fields +
                R"(], "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]})")
                   .c_str());
}

// Every shortest solution must have a field of the world's own kind change
// something: a level that some shortest solution plays without it is refused,
// however the level changes when the fields are taken away.
TEST(Grade, TheOwnKindIsNeededByEveryShortestSolution) {
  const char* const rotor = R"({"kind": "rotor", "cell": [1, 2], "turn": 90})";
  const char* const back = R"({"kind": "rotor", "cell": [1, 1], "turn": -90})";
  LevelFile halt = GapBelow(R"(["L", "R"])", R"({"kind": "stopper", "cell": [1, 1]})");
  halt.size.y = 3;  // the piece starts on (1, 2)
  halt.blocks[3].cell = {1, 2};
  const struct {
    const char* name;
    LevelFile level;
    int world;
    int optimum;
    bool needed;
  } cases[] = {
      // Down: the rotor turns the piece into place. Without it, unsolvable.
      {"turned into place", GapBelow(R"(["U", "D"])", rotor), 1, 1, true},
      // Down would turn it wrong; LDRD goes round the rotor in four moves.
      // Without the rotor Down alone solves it, a shorter level: not the
      // same optimum, yet the rotor is not needed.
      {"round the rotor", GapBelow(R"(["L", "R"])", rotor), 1, 4, false},
      // Two rotors turning back what the other turned change nothing.
      {"turns undone", GapBelow(R"(["L", "R"])", (std::string(rotor) + ", " + back).c_str()), 1, 1, false},
      // The stopper halts the piece above the gap: Down, Down. Without it
      // Down alone would do, but on this board no two moves do without it.
      {"halted above", halt, 2, 2, true},
  };
  for (const auto& c : cases) {
    const tilepath::LevelGrade grade = tilepath::GradeLevel(c.level, c.world);
    ASSERT_EQ(grade.optimum, c.optimum) << c.name;
    EXPECT_EQ(grade.ownKindNeeded, std::optional<bool>(c.needed)) << c.name;
    std::string error;
    const auto rules = tilepath::BoardRules::Build(c.level, c.world, error);
    ASSERT_TRUE(rules) << error;
    if (!c.needed) continue;
    // The solution found uses the kind whenever every one must, and a search
    // cut short proves nothing.
    const auto without = tilepath::BoardRules::Build(
        tilepath::WithoutKind(c.level, tilepath::WorldKind(c.world)), c.world, error);
    ASSERT_TRUE(without) << error;
    EXPECT_TRUE(tilepath::MovesNeedFields(*rules, *without, grade.solution)) << c.name;
    EXPECT_FALSE(tilepath::KindNeeded(c.level, c.world, tilepath::WorldKind(c.world), c.optimum, 2))
        << c.name;
  }
  EXPECT_EQ(tilepath::GradeLevel(GapBelow(R"(["L", "R"])", rotor), 0).ownKindNeeded, std::nullopt);
}

TEST(Grade, TheBarIsTheShippedMedianPerShortestSolution) {
  std::string error;
  const auto list = tilepath::LoadCatalogue(std::string(TILEPATH_CONTENT_DIR) + "/catalogue.json", error);
  ASSERT_TRUE(list) << error;
  std::map<int, std::vector<int>> byOptimum;
  for (const tilepath::WorldData& world : list->worlds) {
    for (const tilepath::LevelData& entry : world.levels) {
      const tilepath::LevelGrade grade =
          tilepath::GradeLevel(Shipped(entry.file.substr(7)), world.ID, entry.movesTo2);
      ASSERT_TRUE(grade.solvable) << entry.file;
      EXPECT_EQ(grade.optimum, entry.movesTo3) << entry.file;
      byOptimum[grade.optimum].push_back(grade.randomSolvedPerMille);
    }
  }
  for (auto& [optimum, figures] : byOptimum) {
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    EXPECT_EQ(tilepath::RandomPlayBar(optimum), (figures[(n - 1) / 2] + figures[n / 2]) / 2) << optimum;
  }
  // Past the longest shipped level, the longest one's bar.
  EXPECT_EQ(tilepath::RandomPlayBar(20), tilepath::RandomPlayBar(byOptimum.rbegin()->first));
}

TEST(Symmetry, TurnedAndMirroredCopiesAreOnePuzzle) {
  // Two rotors turning opposite ways: a mirror must turn them round too.
  for (const char* file : {"w1/06.json", "w3/04.json", "w5/08.json"}) {
    const LevelFile level = Shipped(file);
    const int world = file[1] - '0';
    const std::optional<int> optimum = tilepath::Optimum(level, world, 4'000'000);
    ASSERT_TRUE(optimum) << file;
    const std::string key = tilepath::PuzzleKey(level);
    for (int turns = 0; turns < 4; ++turns) {
      for (const bool mirror : {false, true}) {
        const LevelFile copy = tilepath::TransformLevel(level, {turns, mirror});
        EXPECT_EQ(tilepath::PuzzleKey(copy), key) << file << " " << turns << mirror;
        EXPECT_EQ(tilepath::Optimum(copy, world, 4'000'000), optimum) << file << " " << turns << mirror;
      }
    }
  }
  EXPECT_NE(tilepath::PuzzleKey(Shipped("w1/06.json")), tilepath::PuzzleKey(Shipped("w1/07.json")));
  // A rotor turning the other way is another puzzle.
  LevelFile other = Shipped("w1/06.json");
  other.fields[0].turn = -other.fields[0].turn;
  EXPECT_NE(tilepath::PuzzleKey(other), tilepath::PuzzleKey(Shipped("w1/06.json")));
}

TEST(Daily, Calendar) {
  using tilepath::CalendarDate;
  const struct {
    const char* text;
    bool valid;
  } dates[] = {
      {"2026-12-31", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"2100-02-28", true},
      {"2026-02-29", false}, {"2100-02-29", false}, {"2026-13-01", false}, {"2026-00-10", false},
      {"2026-04-31", false}, {"2026-1-01", false},  {"1999-12-31", false}, {"2026-12-3x", false},
      {"", false},           {"2026/12/31", false},
  };
  for (const auto& d : dates) EXPECT_EQ(tilepath::ParseDate(d.text).has_value(), d.valid) << d.text;
  // Days and weekdays, there and back across leap years and centuries.
  EXPECT_EQ(tilepath::DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(tilepath::Weekday({2026, 12, 31}), 3);                     // a Thursday
  EXPECT_EQ(tilepath::Weekday({2027, 1, 4}), 0);                       // a Monday
  for (std::int64_t day = 10'957; day < 10'957 + 40'000; day += 37) {  // from 2000-01-01
    const CalendarDate date = tilepath::DateOfDay(day);
    EXPECT_EQ(tilepath::DayNumber(date), day);
    EXPECT_EQ(tilepath::FormatDate(date),
              tilepath::FormatDate(*tilepath::ParseDate(tilepath::FormatDate(date))));
  }
  EXPECT_EQ(tilepath::DailyShareLine({2026, 12, 31}, 3, 7, 7),
            "Tilepath 2026-12-31 \u2605\u2605\u2605 7 moves, par 7");
  EXPECT_EQ(tilepath::DailyShareLine({2027, 1, 2}, 1, 1, 1),
            "Tilepath 2027-01-02 \u2605\u2606\u2606 1 move, par 1");
}

TEST(Daily, AWeekClimbsAndTheWorldsTakeTurns) {
  std::set<int> worlds;
  int lastLow = 0;
  for (int d = 0; d < 7; ++d) {
    const tilepath::CalendarDate date =
        tilepath::DateOfDay(tilepath::DayNumber({2027, 1, 4}) + d);  // Monday on
    const tilepath::DailyPlan plan = tilepath::PlanDaily(date);
    worlds.insert(plan.world);
    EXPECT_GE(plan.options.minMoves, lastLow);
    lastLow = plan.options.minMoves;
    EXPECT_EQ(plan.options.mixKinds, d > 1) << d;
    std::string error;
    const std::optional<tilepath::DailyLevel> daily = tilepath::GenerateDaily(date, error);
    ASSERT_TRUE(daily) << error;
    const std::optional<tilepath::DailyLevel> again = tilepath::GenerateDaily(date, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(tilepath::PuzzleKey(daily->level.level), tilepath::PuzzleKey(again->level.level));
    if (d == 0) {  // Monday: the world's one idea only
      for (const tilepath::LevelField& field : daily->level.level.fields)
        EXPECT_EQ(field.kind, tilepath::WorldKind(plan.world));
    }
  }
  EXPECT_EQ(worlds.size(), 6u);
}

TEST(Daily, AStepAtATimeGivesTheSameLevelInBoundedSteps) {
  // Sunday's, the longest of its week.
  const tilepath::CalendarDate sunday{2027, 1, 10};
  std::string error;
  const std::optional<tilepath::DailyLevel> whole = tilepath::GenerateDaily(sunday, error);
  ASSERT_TRUE(whole) << error;
  tilepath::DailySearch search(sunday);
  std::size_t before = 0;
  std::size_t largest = 0;
  int steps = 0;
  while (!search.Step()) {
    largest = std::max(largest, search.Boards() - before);
    before = search.Boards();
    ++steps;
  }
  ASSERT_TRUE(search.Level());
  EXPECT_EQ(tilepath::PuzzleKey(search.Level()->level.level), tilepath::PuzzleKey(whole->level.level));
  EXPECT_EQ(search.Level()->level.boards, whole->level.boards);
  EXPECT_GT(steps, 10);
  // A step is one search, or a kept level's checks: one search per loose
  // block and one without the world's fields, each within the daily bound,
  // and the random plays, a board a move.
  const std::size_t bound = 10 * search.Level()->plan.options.searchStates + 1000 * 20;
  EXPECT_LT(largest, bound);
}

}  // namespace
