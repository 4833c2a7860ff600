/*
 * Tests the editing rules on LevelDraft directly, with no engine or screen. Two tables carry most
 * of it: one applies edits to an empty 3 x 3 draft and compares the level file that results, the
 * other prepares a board and checks that a forbidden edit returns a fault and changes nothing. The
 * remaining tests follow the undo history, the pairing of teleporters and the way from a fault's
 * path to a cell. Levels are compared as the writer's text, so a difference in any part that is
 * written shows.
 */
#include "editor/level_draft.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "format/level_file.hpp"
#include "format/level_writer.hpp"

namespace tilepath {
namespace {

using engine::IVec2;
using engine::IVec3;

// One edit of a table: what it does to a draft, and the level file it
// leaves (the writer's text, without the comment line).
struct EditCase {
  const char* name;
  std::function<void(LevelDraft&)> edit;
  // Must be a text that the reader accepts, since it is parsed before it is compared.
  const char* expected;  // the file's text after the edit
};

std::string Text(const LevelDraft& draft) { return LevelFileText(draft.Level()); }

// A text that does not parse is recorded as a failure and gives an empty LevelFile, so the
// remaining cases of a table still run.
LevelFile Parsed(const std::string& text) {
  std::string error;
  auto level = ParseLevelFile(text, "test", error);
  EXPECT_TRUE(level) << error;
  return level.value_or(LevelFile{});
}

TEST(LevelDraftTest, EditsMakeTheLevelFileTheyShould) {
  // Makes an edit that taps one cell `times` times. It captures by value because the edit is
  // stored in the table and runs after this call has returned. Tap returns a fault or nothing, so
  // EXPECT_FALSE means that the tap was accepted.
  const auto tap = [](EditTool tool, IVec2 cell, int times = 1) {
    return [=](LevelDraft& draft) {
      for (int i = 0; i < times; ++i) EXPECT_FALSE(draft.Tap(tool, cell)) << EditToolName(tool);
    };
  };
  // The straight road shows how repeated taps walk a cycle: one tap gives L-R, two U-D, three
  // L1-R1, and the fifth is back at L-R, so the cycle has four steps.
  const std::vector<EditCase> cases = {
      {"a loose block", tap(EditTool::LooseBlock, {1, 2}),
       R"({"size": [3, 3], "blocks": [{"cell": [1, 2]}]})"},
      {"tapped again it is fixed", tap(EditTool::LooseBlock, {1, 2}, 2),
       R"({"size": [3, 3], "blocks": [{"cell": [1, 2], "static": true}]})"},
      {"a straight road on a new block", tap(EditTool::Straight, {0, 0}),
       R"({"size": [3, 3], "blocks": [{"cell": [0, 0], "roads": [["L", "R"]]}]})"},
      {"a straight tapped again turns", tap(EditTool::Straight, {0, 0}, 2),
       R"({"size": [3, 3], "blocks": [{"cell": [0, 0], "roads": [["U", "D"]]}]})"},
      {"then rises to the bridge", tap(EditTool::Straight, {0, 0}, 3),
       R"({"size": [3, 3], "blocks": [{"cell": [0, 0], "roads": [["L1", "R1"]]}]})"},
      {"and comes round", tap(EditTool::Straight, {0, 0}, 5),
       R"({"size": [3, 3], "blocks": [{"cell": [0, 0], "roads": [["L", "R"]]}]})"},
      {"a crossing", tap(EditTool::Crossing, {1, 1}),
       R"({"size": [3, 3], "blocks": [{"cell": [1, 1], "roads": [["L", "R"], ["U1", "D1"]]}]})"},
      {"a road on a fixed block keeps it fixed",
       [](LevelDraft& d) {
         // Results ignored in these edits are still covered: a refused tap would leave its part
         // out of the text.
         d.Tap(EditTool::FixedBlock, {1, 1});
         d.Tap(EditTool::Curve, {1, 1});
       },
       R"({"size": [3, 3], "blocks": [{"cell": [1, 1], "static": true, "roads": [["L", "U"]]}]})"},
      {"a rock takes the roads away",
       [](LevelDraft& d) {
         d.Tap(EditTool::Curve, {1, 1});
         d.Tap(EditTool::Rock, {1, 1});
       },
       R"({"size": [3, 3], "blocks": [{"cell": [1, 1], "static": true}]})"},
      {"a rotor turns the other way when tapped again", tap(EditTool::Rotor, {2, 0}, 2),
       R"({"size": [3, 3], "fields": [{"kind": "rotor", "cell": [2, 0], "turn": -90}]})"},
      {"a belt at the right edge points where it may", tap(EditTool::Belt, {2, 1}),
       R"({"size": [3, 3], "fields": [{"kind": "belt", "cell": [2, 1], "dir": "D"}]})"},
      {"two teleporters make a pair",
       [](LevelDraft& d) {
         // The number of the pair is given by the draft, not by the player: both ends get 1.
         d.Tap(EditTool::Teleporter, {0, 0});
         d.Tap(EditTool::Teleporter, {2, 2});
       },
       R"({"size": [3, 3], "fields": [{"kind": "teleporter", "cell": [0, 0], "pair": 1}, )"
       R"({"kind": "teleporter", "cell": [2, 2], "pair": 1}]})"},
      {"a field under a block",
       [](LevelDraft& d) {
         d.Tap(EditTool::Stopper, {1, 0});
         d.Tap(EditTool::LooseBlock, {1, 0});
       },
       R"({"size": [3, 3], "blocks": [{"cell": [1, 0]}], "fields": [{"kind": "stopper", "cell": [1, 0]}]})"},
      {"a map road on the left edge, with its barrier", tap(EditTool::MapRoad, {-1, 1}),
       R"({"size": [3, 3], "mapRoads": [{"at": [-1, 1], "entry": "R"}]})"},
      {"a map road on the top edge tapped again arrives on the bridge", tap(EditTool::MapRoad, {2, 3}, 2),
       R"({"size": [3, 3], "mapRoads": [{"at": [2, 3], "entry": "D1"}]})"},
      {"a barrier taken off a map road",
       [](LevelDraft& d) {
         d.Tap(EditTool::MapRoad, {3, 0});
         // A file without "barriers" gives the map road its barrier, as in the left edge's case
         // above, so taking it off has to be written as an empty list.
         d.Tap(EditTool::Barrier, {3, 0});
       },
       R"({"size": [3, 3], "mapRoads": [{"at": [3, 0], "entry": "L"}], "barriers": []})"},
      {"the bin takes the block first, then the field",
       [](LevelDraft& d) {
         d.Tap(EditTool::Stopper, {1, 0});
         d.Tap(EditTool::LooseBlock, {1, 0});
         // One tap of the bin takes one thing, so the stopper under the block is still there.
         d.Tap(EditTool::Bin, {1, 0});
       },
       R"({"size": [3, 3], "fields": [{"kind": "stopper", "cell": [1, 0]}]})"},
      {"a block dragged elsewhere",
       [](LevelDraft& d) {
         d.Tap(EditTool::DeadEnd, {0, 0});
         // The block takes its road along, and (0, 0) is left empty.
         EXPECT_FALSE(d.Move({0, 0}, {2, 1}));
       },
       R"({"size": [3, 3], "blocks": [{"cell": [2, 1], "roads": [["R"]]}]})"},
      {"a map road dragged to another edge points in from there",
       [](LevelDraft& d) {
         d.Tap(EditTool::MapRoad, {-1, 0});
         // The entry is worked out anew for the new edge: R from the left edge, U from the bottom
         // one.
         EXPECT_FALSE(d.Move({-1, 0}, {1, -1}));
       },
       R"({"size": [3, 3], "mapRoads": [{"at": [1, -1], "entry": "U"}]})"},
      {"a wider board takes the right edge's map road along",
       [](LevelDraft& d) {
         d.Tap(EditTool::MapRoad, {3, 1});
         d.Tap(EditTool::LooseBlock, {2, 2});
         // Map roads stand one step outside the grid. At width 3 the right edge's is at x = 3, and
         // at width 5 it must be at x = 5, while blocks keep their cells.
         EXPECT_FALSE(d.Resize({5, 3}));
       },
       R"({"size": [5, 3], "blocks": [{"cell": [2, 2]}], "mapRoads": [{"at": [5, 1], "entry": "L"}]})"},
      {"a smaller board drops what falls off it",
       [](LevelDraft& d) {
         EXPECT_FALSE(d.Resize({4, 4}));
         d.Tap(EditTool::LooseBlock, {2, 2});
         d.Tap(EditTool::LooseBlock, {3, 3});
         EXPECT_FALSE(d.Tap(EditTool::MapRoad, {1, 4}));
         EXPECT_FALSE(d.Tap(EditTool::MapRoad, {4, 2}));
         EXPECT_FALSE(d.Tap(EditTool::MapRoad, {4, 3}));  // beside a row that goes
         // From 4 x 4 to 3 x 3 the block on (3, 3) goes. The map road at (1, 4) comes down to (1,
         // 3) and the one at (4, 2) moves in to (3, 2), but the one at (4, 3) belongs to row 3,
         // which no longer exists.
         EXPECT_FALSE(d.Resize({3, 3}));
       },
       R"({"size": [3, 3], "blocks": [{"cell": [2, 2]}], "mapRoads": [{"at": [1, 3], "entry": "D"}, )"
       R"({"at": [3, 2], "entry": "L"}]})"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    LevelDraft draft({3, 3});
    c.edit(draft);
    // Both sides pass through the same writer, so the spacing of the table's text does not matter.
    EXPECT_EQ(Text(draft), LevelFileText(Parsed(c.expected)));
  }
}

// Every edit the rules forbid is refused with the reader's or the checker's
// sentence, names the place on the board, and leaves the level as it was.
TEST(LevelDraftTest, EditsThatBreakARuleAreRefusedWithTheirSentence) {
  struct Refused {
    const char* name;
    // Brings the board to the state in which `edit` must fail; it runs before the text and the
    // undo state are noted.
    std::function<void(LevelDraft&)> setUp;
    std::function<std::optional<EditFault>(LevelDraft&)> edit;
    const char* sentence;  // a part of it
    // Empty where the fault concerns the whole board and not one place.
    std::optional<IVec2> cell;
  };
  const std::vector<Refused> cases = {
      {"a belt with only loops and the edge to point at",
       [](LevelDraft& d) {
         d.Tap(EditTool::Belt, {1, 0});  // R, then L: D points off the board
         d.Tap(EditTool::Belt, {1, 0});
         d.Tap(EditTool::Belt, {0, 1});  // R, then D
         d.Tap(EditTool::Belt, {0, 1});
       },
       [](LevelDraft& d) {
         // A belt on (0, 0) has no way left. R meets the belt on (1, 0) that points back L, U
         // meets the one on (0, 1) that points back D, and L and D lead off the board.
         return d.Tap(EditTool::Belt, {0, 0});
       },
       "loop", IVec2{1, 0}},  // the loop's first belt
      {"a block off the board", [](LevelDraft&) {},
       [](LevelDraft& d) {
         return d.Tap(EditTool::LooseBlock, {3, 1});
       },
       "outside the 3 x 3 grid", IVec2{3, 1}},
      {"a map road at a corner", [](LevelDraft&) {},
       [](LevelDraft& d) {
         return d.Tap(EditTool::MapRoad, {-1, -1});
       },
       "never at a corner", IVec2{-1, -1}},
      {"a block dragged onto another",
       [](LevelDraft& d) {
         d.Tap(EditTool::LooseBlock, {0, 0});
         d.Tap(EditTool::LooseBlock, {1, 0});
       },
       [](LevelDraft& d) {
         return d.Move({0, 0}, {1, 0});
       },
       "another block already stands on (1, 0)", IVec2{1, 0}},
      {"a board too large for touch", [](LevelDraft&) {},
       [](LevelDraft& d) {
         // 9 is one more than the largest side allowed, and a size has no cell to point at.
         return d.Resize({9, 3});
       },
       "3 to 8 cells", std::nullopt},
      {"a pasted level that breaks a layout rule", [](LevelDraft&) {},
       [](LevelDraft& d) {
         LevelFile bad = d.Level();
         // The entry is a direction. At the left edge it would have to be (1, 0, 0); (-1, 0, 0)
         // leads away from the board.
         bad.mapRoads.push_back({{-1, 1}, {-1, 0, 0}});
         return d.Replace(bad);
       },
       "not onto the board", IVec2{-1, 1}},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    LevelDraft draft({3, 3});
    c.setUp(draft);
    const std::string before = Text(draft);
    const bool couldUndo = draft.CanUndo();
    std::optional<EditFault> fault = c.edit(draft);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->sentence.find(c.sentence), std::string::npos) << fault->sentence;
    EXPECT_EQ(fault->cell, c.cell);
    EXPECT_EQ(Text(draft), before);
    // A refused edit must not leave a step in the history, or the next undo would seem to do
    // nothing.
    EXPECT_EQ(draft.CanUndo(), couldUndo);
  }
}

TEST(LevelDraftTest, UndoAndRedoWalkTheEditsAndANewEditDropsWhatWasUndone) {
  LevelDraft draft({3, 3});
  EXPECT_FALSE(draft.Undo());
  // The level's text after each step that counts: seen[0] is the empty board and seen[4] the one
  // with the stopper.
  std::vector<std::string> seen{Text(draft)};
  draft.Tap(EditTool::LooseBlock, {0, 0});
  seen.push_back(Text(draft));
  draft.Tap(EditTool::Straight, {0, 0});
  seen.push_back(Text(draft));
  draft.Tap(EditTool::MapRoad, {-1, 0});
  seen.push_back(Text(draft));
  // A refused edit and an edit that changes nothing are not steps.
  EXPECT_TRUE(draft.Tap(EditTool::LooseBlock, {5, 5}));
  EXPECT_FALSE(draft.Tap(EditTool::Stopper, {2, 2}));
  // The stopper is there already, so this is accepted but changes nothing.
  EXPECT_FALSE(draft.Tap(EditTool::Stopper, {2, 2}));
  seen.push_back(Text(draft));
  // Five texts mean four undos, from seen[3] down to seen[0]. A step kept for the refused or the
  // repeated tap would put the texts out of line.
  for (int i = static_cast<int>(seen.size()) - 2; i >= 0; --i) {
    ASSERT_TRUE(draft.Undo());
    EXPECT_EQ(Text(draft), seen[static_cast<std::size_t>(i)]);
  }
  EXPECT_FALSE(draft.Undo());
  ASSERT_TRUE(draft.Redo());
  ASSERT_TRUE(draft.Redo());
  EXPECT_EQ(Text(draft), seen[2]);
  // After two redos the map road and the stopper could still be made again; the rock takes the
  // place of both. One undo then removes only the rock.
  draft.Tap(EditTool::Rock, {2, 2});
  EXPECT_FALSE(draft.CanRedo());
  ASSERT_TRUE(draft.Undo());
  EXPECT_EQ(Text(draft), seen[2]);
}

TEST(LevelDraftTest, ALoneTeleporterWaitsForItsPartner) {
  LevelDraft draft({3, 3});
  EXPECT_FALSE(draft.Tap(EditTool::Teleporter, {0, 0}));
  EXPECT_TRUE(draft.HasLoneTeleporter());
  // partner is an index into fields, with -1 for none. The second teleporter is fields[1], so the
  // first one's partner becomes 1.
  EXPECT_EQ(draft.Level().fields.at(0).partner, -1);
  EXPECT_FALSE(draft.Tap(EditTool::Teleporter, {1, 1}));
  EXPECT_FALSE(draft.HasLoneTeleporter());
  EXPECT_EQ(draft.Level().fields.at(0).partner, 1);
  // A third starts a pair of its own.
  EXPECT_FALSE(draft.Tap(EditTool::Teleporter, {2, 2}));
  EXPECT_EQ(draft.Level().fields.at(2).pair, 2);
  EXPECT_TRUE(draft.HasLoneTeleporter());
}

TEST(LevelDraftTest, FaultPlacesNameTheirCell) {
  const LevelFile level = Parsed(
      R"({"size": [3, 3], "blocks": [{"cell": [1, 2], "roads": [["L"]]}],
          "fields": [{"kind": "stopper", "cell": [2, 0]}],
          "mapRoads": [{"at": [-1, 1], "entry": "R"}], "barriers": [[1, 1]]})");
  // The kind and the first number decide; what follows, here the road and its end, does not change
  // the cell.
  EXPECT_EQ(FaultCell(level, "/blocks/0/roads/0/0"), IVec2(1, 2));
  EXPECT_EQ(FaultCell(level, "/fields/0"), IVec2(2, 0));
  EXPECT_EQ(FaultCell(level, "/mapRoads/0/entry"), IVec2(-1, 1));
  EXPECT_EQ(FaultCell(level, "/barriers/0"), IVec2(1, 1));
  // These give no cell: an index past the single block, an index that is missing or not wholly a
  // number, a list name that only begins like a known one, and paths that name no list.
  for (const char* none : {"/", "/blocks/1", "/blocks/x", "/blocks/", "/blocks/00x", "/fieldsx/0", ""}) {
    EXPECT_EQ(FaultCell(level, none), std::nullopt) << none;
  }
  // The text before the colon is the path that gives the cell; only what follows is kept as the
  // sentence for the player.
  const EditFault fault = FaultAt(level, "/fields/0: a stopper here");
  EXPECT_EQ(fault.sentence, "a stopper here");
  EXPECT_EQ(fault.cell, IVec2(2, 0));
}

}  // namespace
}  // namespace tilepath
