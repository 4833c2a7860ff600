// The level checker: layout faults with their places, the faults only play
// shows, the catalogue's move thresholds, and `tilepath check`.
#include "tools/level_checker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/map.hpp"
#include "format/level_file.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "support/run_binary.hpp"

namespace {

using tilepath::FieldKind;
using tilepath::LevelFile;

// A sound level: one swipe down drops the piece into the gap, and a pair of
// teleporters, a belt and a rotor lie about.
const char* const kSound = R"({
  "size": [4, 3],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [2, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [3, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [1, 2], "roads": [["L", "R"]]}
  ],
  "fields": [
    {"kind": "teleporter", "cell": [0, 2], "pair": 1},
    {"kind": "teleporter", "cell": [3, 2], "pair": 1},
    {"kind": "belt", "cell": [2, 1], "dir": "U"},
    {"kind": "rotor", "cell": [3, 1], "turn": 90}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [4, 0], "entry": "L"}]
})";

// Puts a newline after each line, so an empty list gives "" and two faults give two lines. Tests
// compare this text instead of the vector's size, so that a failure prints the faults themselves.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The baseline for the tests below, which change kSound in one place and expect a fault there. It
// must stay free of faults and solvable by D: the piece falls from (1, 2) through the free cell
// (1, 1) into the gap at (1, 0).
TEST(LevelChecker, ASoundLevelHasNoFaults) {
  const tilepath::LevelCheck check = tilepath::CheckLevel(test::ParseTestLevel(kSound), 0);
  EXPECT_EQ(Joined(check.faults), "");
  ASSERT_TRUE(check.solve);
  EXPECT_EQ(check.solve->solution, "D");
}

// Each case breaks the parsed level in memory, after the reader has accepted it, since the reader
// would refuse such a file. The places in the fault lines are JSON paths with indices counted from
// 0, so reordering the blocks, fields or map roads of kSound changes the expected texts.
TEST(LevelChecker, LayoutFaultsNameTheirPlace) {
  // Level files that break these rules are refused by the reader; a level
  // made some other way still gets every fault, each at its place.
  const struct {
    const char* name;
    std::function<void(LevelFile&)> change;
    std::string fault;  // the start of the first fault line expected
    // Cases that leave this out expect exactly one fault, so a change must not break a second rule
    // by accident.
    std::size_t count = 1;
  } cases[] = {
      {"map road on the board",
       [](LevelFile& l) {
         l.mapRoads[0].at = {0, 0};
       },
       "/mapRoads/0/at: (0, 0) is on the board"},
      {"map road at a corner",
       [](LevelFile& l) {
         // One step out on both axes at once: the corner cell (0, 0) is only diagonal to it, so
         // there is no border cell straight beside it.
         l.mapRoads[0].at = {-1, -1};
       },
       "/mapRoads/0/at: (-1, -1) is not one step outside the grid beside a border cell"},
      {"map road two steps out",
       [](LevelFile& l) {
         // The grid is 4 wide, so its last column is x = 3 and the place beside it is x = 4; 5 is
         // one step too far.
         l.mapRoads[1].at = {5, 0};
       },
       "/mapRoads/1/at: (5, 0) is not one step outside"},
      {"entry pointing away",
       [](LevelFile& l) {
         // An entry is a step added to the map road's own place: (-1, 0) plus (-1, 0) gives (-2,
         // 0), further from the board, where R would have given the border cell (0, 0).
         l.mapRoads[0].entry = {-1, 0, 0};
       },
       "/mapRoads/0/entry: L from (-1, 0) leads to (-2, 0), not into the border cell"},
      {"entry along the edge",
       [](LevelFile& l) {
         l.mapRoads[0].entry = {0, 1, 0};
       },
       "/mapRoads/0/entry: U from (-1, 0) leads to (-1, 1)"},
      {"entry at level 2",
       [](LevelFile& l) {
         // The first two numbers are still the right step into (0, 0); the 2 in the third is all
         // that makes this no road end.
         l.mapRoads[0].entry = {1, 0, 2};
       },
       "/mapRoads/0/entry: (1, 0, 2) is not a road end"},
      {"two map roads at one place", [](LevelFile& l) { l.mapRoads[1] = l.mapRoads[0]; },
       "/mapRoads/1/at: another map road, /mapRoads/0, already stands at (-1, 0)"},
      {"block outside",
       [](LevelFile& l) {
         l.blocks[3].cell = {4, 2};
       },
       "/blocks/3/cell: (4, 2) lies outside the 4 x 3 grid"},
      {"two blocks on one cell",
       [](LevelFile& l) {
         l.blocks[3].cell = {2, 0};
       },
       "/blocks/3/cell: another block, /blocks/1, already stands on (2, 0)"},
      {"road end not a step",
       [](LevelFile& l) {
         // A road end is a step to one neighbour, so a diagonal such as (1, 1, 0) is refused. The
         // last number in the fault's path is the end's index within the road.
         l.blocks[3].roads[0].ends[1] = {1, 1, 0};
       },
       "/blocks/3/roads/0/1: (1, 1, 0) is not a road end"},
      {"field outside",
       [](LevelFile& l) {
         l.fields[3].cell = {3, -1};
       },
       "/fields/3/cell: (3, -1) lies outside the 4 x 3 grid"},
      {"two fields on one cell",
       [](LevelFile& l) {
         l.fields[3].cell = {2, 1};
       },
       "/fields/3/cell: another field, /fields/2, already lies on (2, 1)"},
      {"rotor turning by 45", [](LevelFile& l) { l.fields[3].turn = 45; },
       "/fields/3/turn: a rotor turns by 90"},
      {"teleporter alone",
       [](LevelFile& l) {
         // Erasing index 1 moves the belt into that place, so the partner remembered by the
         // remaining teleporter must be cleared too; -1 stands for none.
         l.fields.erase(l.fields.begin() + 1);
         l.fields[0].partner = -1;
       },
       "/fields/0: a teleporter without its partner"},
      {"three teleporters of one pair",
       [](LevelFile& l) {
         // The copy keeps pair 1 but moves to (1, 1), where no other field lies. Left on (0, 2) it
         // would break the rule of one field per cell as well, and the count of one fault would no
         // longer hold.
         tilepath::LevelField third = l.fields[0];
         third.cell = {1, 1};
         l.fields.push_back(third);
       },
       "/fields/0: pair 1 has 3 teleporters"},
      // Both teleporters of the pair are at fault then.
      {"partner not naming it back", [](LevelFile& l) { l.fields[1].partner = 2; },
       "/fields/0: the teleporter's partner is not the other teleporter of pair 1", 2},
      {"belt off the board",
       [](LevelFile& l) {
         // The top row of a grid 3 high is y = 2, so U from (2, 2) leads to (2, 3), outside.
         l.fields[2].cell = {2, 2};
       },
       "/fields/2/dir: a belt on (2, 2) pointing U would carry blocks off the board"},
      {"belt loop",
       [](LevelFile& l) {
         // The smallest loop: the belt on (2, 1) points up to (2, 2) and the new one points back
         // down to (2, 1). The loop is reported once, at its first belt, not once per belt.
         tilepath::LevelField belt = l.fields[2];
         belt.cell = {2, 2};
         belt.dir = {0, -1};
         l.fields.push_back(belt);
       },
       "/fields/2: the belts from (2, 1) run round a closed loop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsed anew for each case, because the change alters the level in place and must not leak
    // into the next one.
    LevelFile level = test::ParseTestLevel(kSound);
    c.change(level);
    const std::vector<std::string> faults = tilepath::LayoutFaults(level);
    // An assertion that stops the test, since faults[0] is read next and must exist.
    ASSERT_EQ(faults.size(), c.count) << Joined(faults);
    // rfind with position 0 matches only at the start of the text, so this asks whether the line
    // begins with the expected fault; the rest of its wording stays free.
    EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << faults[0];
    // Equal lists mean that CheckLevel hands on the layout faults and adds none from play, even
    // where the broken level would also be unsolvable.
    EXPECT_EQ(tilepath::CheckLevel(level, 0).faults, faults) << "a broken layout is not played";
  }
}

// The sound level without its teleporters and rotor, the piece on (1, 1)
// beside the belt, rocks right of the belt and above it.
void BlockTheBelt(LevelFile& level) {
  // Keeping just the belt makes it field 0, which is why the fault below names /fields/0. Both
  // teleporters go together, so neither is left without its partner.
  level.fields = {level.fields[2]};
  level.blocks[3].cell = {1, 1};
  // The rock on (3, 1) stops the piece on the belt at (2, 1) when it is swiped right from (1, 1);
  // the rock on (2, 2) is what the belt then pushes it onto. Without the first rock the piece
  // could slide past the belt.
  for (const engine::IVec2 cell : {engine::IVec2{3, 1}, engine::IVec2{2, 2}}) {
    tilepath::LevelBlock rock;
    rock.cell = cell;
    rock.isStatic = true;
    level.blocks.push_back(rock);
  }
}

// These levels all pass the layout check, so whatever CheckLevel reports comes from playing them.
// The world number matters here: the same blocked belt is a fault in world 0 and none in the belt
// world.
TEST(LevelChecker, PlayShowsWhatTheLayoutDoesNot) {
  const struct {
    const char* name;
    std::function<void(LevelFile&)> change;
    int world;
    std::string fault;  // a part of the one fault line expected; empty for none
  } cases[] = {
      {"solved at the start",
       [](LevelFile& l) {
         // The piece starts in the gap at (1, 0), so the road along the bottom row is joined
         // before any swipe.
         l.blocks[3].cell = {1, 0};
       },
       0, "/: the level is already solved at the start"},
      {"cannot be solved",
       [](LevelFile& l) {
         // The static block on (2, 0) now has its road running up and down, so it breaks the
         // bottom row, and no swipe can move it away.
         l.blocks[1].roads[0].ends = {{0, 1, 0}, {0, -1, 0}};
       },
       0, "/: the level cannot be solved: none of its"},
      // Right puts the piece on the belt, which pushes it up onto a rock.
      {"belt pushing onto a block", BlockTheBelt, 0,
       "/fields/0: after the moves R, the conveyor belt on (2, 1) pushes its block onto an occupied cell"},
      {"the same belt in the belt world", BlockTheBelt, tilepath::Map::kBeltWorldID, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelFile level = test::ParseTestLevel(kSound);
    c.change(level);
    // A layout fault would keep the level from being played, and the expectation on the play fault
    // would then fail for the wrong reason.
    ASSERT_EQ(Joined(tilepath::LayoutFaults(level)), "");
    const tilepath::LevelCheck check = tilepath::CheckLevel(level, c.world);
    if (c.fault.empty()) {
      EXPECT_EQ(Joined(check.faults), "");
      continue;
    }
    ASSERT_EQ(check.faults.size(), 1u) << Joined(check.faults);
    EXPECT_NE(check.faults[0].find(c.fault), std::string::npos) << check.faults[0];
  }

  // One board is the start alone, while the solution D needs a second. Running into the limit must
  // read differently from "cannot be solved", because a higher limit could still find a solution.
  tilepath::SolveOptions tight;
  tight.maxStates = 1;
  const tilepath::LevelCheck limited = tilepath::CheckLevel(test::ParseTestLevel(kSound), 0, tight);
  ASSERT_EQ(limited.faults.size(), 1u) << Joined(limited.faults);
  EXPECT_EQ(limited.faults[0], "/: no solution found within 1 board (raise --max-states)");
}

// The game ends on a solved board: a fault that only a move from one would
// show is none, though belts make the checker try every reachable board.
TEST(LevelChecker, LooksNoFurtherThanASolvedBoard) {
  std::string error;
  // The path is built from the source folder given at compile time, so the test does not depend on
  // the directory it is started from.
  const auto level = tilepath::LoadLevelFile(
      std::string(TILEPATH_SOURCE_DIR) + "/tests/data/levels/belt-past-the-solution.json", error);
  ASSERT_TRUE(level) << error;
  const tilepath::LevelCheck check = tilepath::CheckLevel(*level, 0);
  EXPECT_EQ(Joined(check.faults), "");
  ASSERT_TRUE(check.solve);
  EXPECT_EQ(check.solve->solution, "D");
  EXPECT_TRUE(check.solve->exhausted) << "the belts make it try every board";
  EXPECT_EQ(check.solve->states, 4u) << "the start, both pieces left or right, and the solved board";
}

// Static blocks on each kind of field: the belt, the teleporter and the
// wrecking ball act on theirs after a move; the rotor and the stopper act on
// sliding blocks only.
const char* const kStaticOnFields = R"({
  "size": [5, 3],
  "blocks": [
    {"cell": [1, 1], "static": true},
    {"cell": [4, 0], "static": true},
    {"cell": [0, 0], "static": true},
    {"cell": [2, 0]},
    {"cell": [3, 2], "static": true},
    {"cell": [0, 2], "static": true}
  ],
  "fields": [
    {"kind": "belt", "cell": [1, 1], "dir": "R"},
    {"kind": "teleporter", "cell": [4, 0], "pair": 1},
    {"kind": "teleporter", "cell": [4, 2], "pair": 1},
    {"kind": "wreckingBall", "cell": [0, 0]},
    {"kind": "rotor", "cell": [3, 2], "turn": 90},
    {"kind": "stopper", "cell": [0, 2]}
  ],
  "mapRoads": [{"at": [-1, 1], "entry": "R"}, {"at": [5, 1], "entry": "L"}]
})";

// Three of the five static blocks get a warning, in block order. Blocks 4 and 5, on the rotor and
// the stopper, get none, and neither does block 3, which is loose and stands on no field.
// Comparing the whole text also catches a warning too many.
TEST(LevelChecker, WarnsOfStaticBlocksOnFieldsThatActAfterAMove) {
  const tilepath::LevelCheck check = tilepath::CheckLevel(test::ParseTestLevel(kStaticOnFields), 0);
  EXPECT_EQ(
      Joined(check.warnings),
      "/blocks/0: warning: the static block on (1, 1) stands on a belt (/fields/0): the belt carries it "
      "after a move, as any block\n"
      "/blocks/1: warning: the static block on (4, 0) stands on a teleporter (/fields/1): it changes "
      "places with the block on the partner after a move, as any block\n"
      "/blocks/2: warning: the static block on (0, 0) stands on a wrecking ball (/fields/3): the ball "
      "destroys it after the first move, as any block\n");
  EXPECT_EQ(Joined(tilepath::LayoutFaults(test::ParseTestLevel(kStaticOnFields))), "")
      << "a warning is not a fault";
  // kSound has static blocks and fields too, but no static block stands on a field, so there is
  // nothing to warn of.
  EXPECT_EQ(Joined(tilepath::CheckLevel(test::ParseTestLevel(kSound), 0).warnings), "");

  // What the warnings say is what the board does, after one swipe up: the
  // belt has carried block 0 and the ball destroyed block 2. Block 1 went to
  // the partner teleporter and came back in the pass after the belt's slide;
  // on a board where nothing else acts it stays there.
  test::TempFolder folder;
  // Plays one swipe up in the real binary and returns where each block ended, by block id. A
  // destroyed block has no entry. Each call overwrites the same file, so the runs must follow one
  // another.
  auto cellsAfterUp = [&](const std::string& level) {
    const std::string path = folder.File("static.json");
    // The stream is a temporary that closes at the end of this statement, so the level is fully
    // written before the binary reads it.
    std::ofstream(path) << level;
    const test::BinaryRun run = test::RunTilepath({"play", path, "--moves", "U"});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and the lambda has one to
    // return.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<int, std::pair<int, int>> cells;
    // With no output there is no first line to parse; the empty map then fails the comparison at
    // the caller.
    if (run.OutLines().empty()) return cells;
    const nlohmann::json line = nlohmann::json::parse(run.OutLines()[0]);
    for (const auto& block : line["blocks"]) cells[block["id"]] = {block["cell"][0], block["cell"][1]};
    return cells;
  };
  // Block 0 rides the belt from (1, 1) to (2, 1). The loose block 3 slides from (2, 0) to (2, 2)
  // first, which leaves that cell free. Block 2 is missing because the ball destroyed it, and
  // blocks 4 and 5 have not moved.
  EXPECT_EQ(
      cellsAfterUp(kStaticOnFields),
      (std::map<int, std::pair<int, int>>{{0, {2, 1}}, {1, {4, 0}}, {3, {2, 2}}, {4, {3, 2}}, {5, {0, 2}}}));
  const char* const kStaticOnTeleporter = R"({
    "size": [5, 3],
    "blocks": [{"cell": [4, 0], "static": true}, {"cell": [2, 0]}],
    "fields": [{"kind": "teleporter", "cell": [4, 0], "pair": 1}, {"kind": "teleporter", "cell": [4, 2], "pair": 1}],
    "mapRoads": [{"at": [-1, 1], "entry": "R"}, {"at": [5, 1], "entry": "L"}]
  })";
  // With no belt there is no second pass: the static block 0 changes from (4, 0) to the partner's
  // cell (4, 2) and stays, while block 1 slides up to (2, 2).
  EXPECT_EQ(cellsAfterUp(kStaticOnTeleporter),
            (std::map<int, std::pair<int, int>>{{0, {4, 2}}, {1, {2, 2}}}));
}

TEST(LevelChecker, MovesToTwoFollowsTheDocumentedRule) {
  // The pairs fit the larger of two moves more and half as many again, rounded down: 1 gives 3 and
  // 5 gives 7 by the first, 9 gives 13 (from 13.5) and 20 gives 30 by the second; at 4 both give
  // 6.
  const std::pair<int, int> table[] = {{1, 3}, {2, 4}, {4, 6}, {5, 7}, {9, 13}, {20, 30}};
  for (const auto& [three, two] : table) EXPECT_EQ(tilepath::MovesTo2For(three), two) << three;
}

// A content folder of its own: a catalogue of one world, its twelve levels
// all the sound level unless a test says otherwise.
class ContentCheck : public ::testing::Test {
 protected:
  void WriteLevel(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder_.File("levels"));
    std::ofstream(folder_.File("levels/" + name)) << text;
  }
  // Writes one catalogue entry per file, taking movesTo3 and movesTo2 from the pair at the same
  // index, so `moves` must be at least as long as `files`. A file may be named more than once, or
  // not exist at all.
  void WriteCatalogue(const std::vector<std::string>& files, const std::vector<std::pair<int, int>>& moves) {
    std::string text = R"({"worlds": [{"name": "Test", "scoreToUnlock": 0, "levels": [)";
    for (std::size_t i = 0; i < files.size(); ++i) {
      text += std::string(i ? ", " : "") + R"({"file": "levels/)" + files[i] + R"(", "pointsToUnlock": 0, )" +
              R"("movesTo3": )" + std::to_string(moves[i].first) + R"(, "movesTo2": )" +
              std::to_string(moves[i].second) + "}";
    }
    std::ofstream(folder_.File("catalogue.json")) << text + "]}]}";
  }
  // The pair {1, 3} belongs to kSound: its shortest solution is one swipe, and the rule turns 1
  // into 3. A change to how kSound is solved must change this pair too.
  void WriteSound() {
    WriteLevel("sound.json", kSound);
    WriteCatalogue(std::vector<std::string>(12, "sound.json"), std::vector<std::pair<int, int>>(12, {1, 3}));
  }
  std::string Catalogue() const { return folder_.File("catalogue.json"); }
  test::TempFolder folder_;
};

// Twelve entries name the same file, so the report counts twelve levels but one file.
TEST_F(ContentCheck, SoundContentPasses) {
  WriteSound();
  const tilepath::ContentCheck report = tilepath::CheckContent(folder_.Path());
  EXPECT_EQ(Joined(report.faults), "");
  EXPECT_EQ(report.levels, 12);
  EXPECT_EQ(report.files, 1) << "a level file played once per world";
}

TEST_F(ContentCheck, ThresholdsMustFollowTheShortestSolution) {
  WriteLevel("sound.json", kSound);
  std::vector<std::pair<int, int>> moves(12, {1, 3});
  // The pair 2 and 4 agrees with the rule by itself, yet both numbers are faults, because they are
  // measured against the real solution of one move, which asks for 1 and 3. With the one from
  // entry 7 that makes three, in catalogue order.
  moves[3] = {2, 4};  // movesTo3 wrong (and movesTo2 for the real one)
  moves[7] = {1, 2};  // movesTo2 wrong
  WriteCatalogue(std::vector<std::string>(12, "sound.json"), moves);
  const tilepath::ContentCheck report = tilepath::CheckContent(folder_.Path());
  ASSERT_EQ(report.faults.size(), 3u) << Joined(report.faults);
  EXPECT_EQ(report.faults[0], Catalogue() +
                                  ": /worlds/0/levels/3/movesTo3: is 2, but the shortest solution of "
                                  "levels/sound.json takes 1 move (D)");
  EXPECT_EQ(report.faults[1].rfind(Catalogue() + ": /worlds/0/levels/3/movesTo2: is 4, but", 0), 0u)
      << report.faults[1];
  EXPECT_EQ(report.faults[2].rfind(Catalogue() + ": /worlds/0/levels/7/movesTo2: is 2, but a shortest "
                                                 "solution of 1 move gives 3",
                                   0),
            0u)
      << report.faults[2];
}

TEST_F(ContentCheck, EveryBrokenFileIsOneLineWithItsName) {
  WriteLevel("sound.json", kSound);
  WriteLevel("broken.json", R"({"size": [3, 2], "blocks": [{"cell": [5, 0]}]})");
  std::string solved = kSound;
  // Replaces the six characters "[1, 2]" of the loose piece's cell with "[1, 0]", which puts it in
  // the gap. Searching with the "roads" that follows finds the block rather than some other pair
  // of numbers.
  solved.replace(solved.find("[1, 2], \"roads\""), 6, "[1, 0]");
  WriteLevel("solved.json", solved);
  std::vector<std::string> files(12, "sound.json");
  files[2] = "broken.json";
  files[4] = "missing.json";
  files[5] = "solved.json";
  files[6] = "solved.json";  // the same file again: its faults once
  WriteCatalogue(files, std::vector<std::pair<int, int>>(12, {1, 3}));
  const tilepath::ContentCheck report = tilepath::CheckContent(folder_.Path());
  const std::string level = folder_.File("levels/");
  // The whole text is compared, so these entries must not add a line about their thresholds
  // either: with no solution there is no length to hold 1 and 3 against. One bad file does not
  // stop the check of those after it.
  EXPECT_EQ(Joined(report.faults),
            level + "broken.json: /blocks/0/cell: (5, 0) lies outside the 3 x 2 grid " +
                "(cells run from (0, 0) to (2, 1))\n" + level + "missing.json: no such level file\n" + level +
                "solved.json: /: the level is already solved at the start; its first " +
                "swipe would complete it\n");
}

TEST_F(ContentCheck, ABrokenCatalogueIsOneLine) {
  WriteLevel("sound.json", kSound);
  // One level short of the twelve a world must hold. That gives a single line for the catalogue
  // and none for its levels.
  WriteCatalogue(std::vector<std::string>(11, "sound.json"), std::vector<std::pair<int, int>>(11, {1, 3}));
  const tilepath::ContentCheck report = tilepath::CheckContent(folder_.Path());
  ASSERT_EQ(report.faults.size(), 1u) << Joined(report.faults);
  EXPECT_EQ(report.faults[0].rfind(Catalogue() + ": /worlds/0/levels: a world holds exactly 12 levels", 0),
            0u)
      << report.faults[0];
}

// The exit code tells the outcomes apart: 0 for no faults, with or without warnings, 1 for faults
// in the content, 2 for a command line that cannot be carried out.
TEST_F(ContentCheck, TheCommandPrintsFaultsAndExitsByThem) {
  WriteSound();
  const test::BinaryRun sound = test::RunTilepath({"check", "--content-dir", folder_.Path()});
  EXPECT_EQ(sound.exitCode, 0) << sound.out << sound.err;
  EXPECT_EQ(sound.out, "tilepath check: 12 levels (1 level file) checked, no faults\n");

  // A warning is printed but fails nothing.
  std::string warned = kSound;
  // Inserts a static block before the one on (3, 0), so it becomes block 2. It stands on the
  // second teleporter, away from column 1 and the bottom row, so D still solves the level in one
  // move and the thresholds hold.
  warned.replace(warned.find(R"({"cell": [3, 0], "static": true)"), 0,
                 R"({"cell": [3, 2], "static": true}, )");
  WriteLevel("sound.json", warned);
  const test::BinaryRun warning = test::RunTilepath({"check", "--content-dir", folder_.Path()});
  EXPECT_EQ(warning.exitCode, 0) << warning.out << warning.err;
  EXPECT_EQ(warning.out, folder_.File("levels/sound.json") +
                             ": /blocks/2: warning: the static block on (3, 2) stands on a teleporter "
                             "(/fields/1): it changes places with the block on the partner after a move, as "
                             "any block\n"
                             "tilepath check: 12 levels (1 level file) checked, no faults, 1 warning\n");
  // Puts the plain level back, so that the next run has no warning among its lines.
  WriteLevel("sound.json", kSound);

  // movesTo3 is right and movesTo2 should be 3, so each entry has one fault. Thresholds belong to
  // the entries, not to the shared file, hence twelve fault lines and the summary as the
  // thirteenth.
  WriteCatalogue(std::vector<std::string>(12, "sound.json"), std::vector<std::pair<int, int>>(12, {1, 2}));
  const test::BinaryRun faulty = test::RunTilepath({"check", "--content-dir", folder_.Path()});
  EXPECT_EQ(faulty.exitCode, 1);
  const auto lines = faulty.OutLines();
  ASSERT_EQ(lines.size(), 13u) << faulty.out;
  EXPECT_EQ(lines[0].rfind(Catalogue() + ": /worlds/0/levels/0/movesTo2: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[12], "tilepath check: 12 levels (1 level file) checked, 12 faults");

  const struct {
    std::vector<std::string> args;
    std::string says;
  } bad[] = {
      {{"check", "--content-dir", folder_.File("nowhere")}, "no content folder at"},
      {{"check", "--content-dir"}, "--content-dir needs a folder"},
      {{"check", "--max-states", "-3"}, "--max-states takes a whole number"},
      {{"check", "extra"}, "unexpected argument 'extra'"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.says);
    const test::BinaryRun run = test::RunTilepath(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // One newline means one line: the message comes without a usage text or a second error after
    // it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
