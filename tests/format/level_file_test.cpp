/*
 * Feeds level text to the parser and checks either the level that comes out or the one line of
 * error that explains the refusal. A parse error reads as file name, place and explanation; the
 * place is a line and column while the text cannot be read as JSON, and a path such as
 * /blocks/0/cell once it can. Good files are compared part by part, bad ones run through a table
 * of faults, and the size limits are tried from both sides. Loading from disk is tested
 * separately, with samples and a temporary folder. The tests share only constants and small
 * helpers, so their order does not matter.
 */
#include "format/level_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/utf8.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::IVec2;
using engine::IVec3;
using testing::HasSubstr;
using testing::StartsWith;
using tilepath::FieldKind;
using tilepath::LevelFile;

// Ends in a slash, so a sample's name can be appended directly.
const std::string kSamples = std::string(TILEPATH_CONTENT_DIR) + "/levels/samples/";

// The layout from the format's description: every kind of field once.
constexpr const char* kEveryKind = R"({
  "size": [4, 3],
  "blocks": [
    {"cell": [0, 1], "roads": [["L", "R"]]},
    {"cell": [2, 1], "static": true, "roads": [["L", "U1"], ["D"]]}
  ],
  "fields": [
    {"kind": "belt", "cell": [1, 0], "dir": "R"},
    {"kind": "rotor", "cell": [1, 2], "turn": 90},
    {"kind": "stopper", "cell": [3, 2]},
    {"kind": "teleporter", "cell": [0, 0], "pair": 1},
    {"kind": "teleporter", "cell": [3, 0], "pair": 1},
    {"kind": "wreckingBall", "cell": [2, 2]}
  ],
  "mapRoads": [{"at": [-1, 1], "entry": "R"}, {"at": [4, 1], "entry": "L"}],
  "barriers": [[-1, 1], [4, 1]],
  "effects": 4
})";

// For tests that do not care about the file name; those that check it in the error call
// ParseLevelFile themselves.
std::optional<LevelFile> Parse(const std::string& text, std::string& error) {
  return tilepath::ParseLevelFile(text, "level.json", error);
}

TEST(LevelFile, ReadsEveryPartAsWritten) {
  std::string error;
  auto level = Parse(kEveryKind, error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->size, IVec2(4, 3));

  // The sizes are asserted before the lists are indexed, since reading past the end of a vector
  // would be undefined instead of a failed check.
  ASSERT_EQ(level->blocks.size(), 2u);
  EXPECT_EQ(level->blocks[0].cell, IVec2(0, 1));
  EXPECT_FALSE(level->blocks[0].isStatic);
  ASSERT_EQ(level->blocks[0].roads.size(), 1u);
  // An end is a direction in x and y plus a level: "L" becomes (-1, 0, 0) and "R" becomes (1, 0,
  // 0). The ends stay in the order of the file.
  EXPECT_EQ(level->blocks[0].roads[0].ends, (std::vector<IVec3>{{-1, 0, 0}, {1, 0, 0}}));
  EXPECT_TRUE(level->blocks[1].isStatic);
  ASSERT_EQ(level->blocks[1].roads.size(), 2u);
  EXPECT_EQ(level->blocks[1].roads[0].ends, (std::vector<IVec3>{{-1, 0, 0}, {0, 1, 1}}))
      << "U1 is up, level 1";
  // An end without a digit lies on level 0.
  EXPECT_EQ(level->blocks[1].roads[1].ends, (std::vector<IVec3>{{0, -1, 0}}));

  ASSERT_EQ(level->fields.size(), 6u);
  const auto& f = level->fields;
  EXPECT_EQ(f[0].kind, FieldKind::Belt);
  EXPECT_EQ(f[0].cell, IVec2(1, 0));
  EXPECT_EQ(f[0].dir, IVec2(1, 0));
  EXPECT_EQ(f[1].kind, FieldKind::Rotor);
  EXPECT_EQ(f[1].turn, 90);
  EXPECT_EQ(f[2].kind, FieldKind::Stopper);
  EXPECT_EQ(f[2].cell, IVec2(3, 2));
  EXPECT_EQ(f[3].kind, FieldKind::Teleporter);
  EXPECT_EQ(f[3].pair, 1);
  // A partner is an index into the level's fields, not a pair number or a cell. The two
  // teleporters with pair 1 stand at indices 3 and 4, so each holds the other's index; a field
  // that is no teleporter holds -1, as the last check shows. Reordering the fields would make
  // these indices wrong.
  EXPECT_EQ(f[3].partner, 4) << "partners name each other";
  EXPECT_EQ(f[4].partner, 3);
  EXPECT_EQ(f[5].kind, FieldKind::WreckingBall);
  EXPECT_EQ(f[5].partner, -1);

  ASSERT_EQ(level->mapRoads.size(), 2u);
  EXPECT_EQ(level->mapRoads[0].at, IVec2(-1, 1));
  // The entry is the direction of travel onto the board, not the side the road lies on: from (-1,
  // 1), "R" leads to cell (0, 1), the leftmost in its row.
  EXPECT_EQ(level->mapRoads[0].entry, IVec3(1, 0, 0));
  EXPECT_EQ(level->mapRoads[1].at, IVec2(4, 1));
  EXPECT_EQ(level->mapRoads[1].entry, IVec3(-1, 0, 0));
  EXPECT_EQ(level->barriers, (std::vector<IVec2>{{-1, 1}, {4, 1}}));
  EXPECT_EQ(level->effects, 4);
}

TEST(LevelFile, OptionalPartsTakeTheirDefaults) {
  std::string error;
  // Barriers left out: one on every map road, in map-road order.
  auto level =
      Parse(R"({"size": [2, 2], "mapRoads": [{"at": [1, 2], "entry": "D1"}, {"at": [-1, 0], "entry": "R"}]})",
            error);
  ASSERT_TRUE(level) << error;
  EXPECT_TRUE(level->blocks.empty());
  EXPECT_TRUE(level->fields.empty());
  // The road lies just above the 2 x 2 board at (1, 2), so it enters downwards; the 1 in "D1"
  // becomes the third component.
  EXPECT_EQ(level->mapRoads[0].entry, IVec3(0, -1, 1));
  EXPECT_EQ(level->barriers, (std::vector<IVec2>{{1, 2}, {-1, 0}}));
  EXPECT_EQ(level->effects, LevelFile::kDefaultEffects);

  // An empty barrier list means no barriers at all.
  level = Parse(
      R"({"size": [2, 2], "mapRoads": [{"at": [1, 2], "entry": "D"}], "barriers": [], "effects": 0})", error);
  ASSERT_TRUE(level) << error;
  EXPECT_TRUE(level->barriers.empty());
  // Zero is kept as given and not mistaken for a missing key, which would have brought in the
  // default.
  EXPECT_EQ(level->effects, 0);

  // A block without roads, and comments for the person writing the file.
  level = Parse(
      "// a rock\n{\"size\": [1, 1], /* only */ \"blocks\": [{\"cell\": [0, 0], \"static\": true}]}", error);
  // Standard JSON has no comments, so the parser has to allow both kinds: the line comment ends at
  // the newline, the other one sits between two keys.
  ASSERT_TRUE(level) << error;
  ASSERT_EQ(level->blocks.size(), 1u);
  EXPECT_TRUE(level->blocks[0].roads.empty());
}

TEST(LevelFile, EverySampleLoads) {
  const char* samples[] = {"plain.json",      "belt.json",          "rotor.json", "stopper.json",
                           "teleporter.json", "wrecking_ball.json", "bridge.json"};
  // EXPECT lets the loop go on after a failure, so one run names every sample that does not load.
  for (const char* name : samples) {
    std::string error;
    EXPECT_TRUE(tilepath::LoadLevelFile(kSamples + name, error)) << error;
  }
  std::string error;
  auto bridge = tilepath::LoadLevelFile(kSamples + "bridge.json", error);
  ASSERT_TRUE(bridge) << error;
  // The third map road leads upwards on level 1, which shows that a level digit survives loading
  // from disk.
  EXPECT_EQ(bridge->mapRoads[2].entry, IVec3(0, 1, 1));
  EXPECT_EQ(bridge->barriers.size(), 2u) << "the bridge's own barriers, not one per map road";
  EXPECT_EQ(bridge->effects, 6);
}

TEST(LevelFile, EndNotationRoundTrips) {
  // Each row is read in both directions, so these must be the spellings FormatEnd itself chooses,
  // with level 0 left unwritten.
  const struct {
    const char* text;
    IVec3 end;
  } ends[] = {{"R", {1, 0, 0}},  {"L", {-1, 0, 0}},  {"U", {0, 1, 0}},  {"D", {0, -1, 0}},
              {"R1", {1, 0, 1}}, {"L1", {-1, 0, 1}}, {"U1", {0, 1, 1}}, {"D1", {0, -1, 1}}};
  for (const auto& c : ends) {
    EXPECT_EQ(tilepath::ParseEnd(c.text), c.end) << c.text;
    EXPECT_EQ(tilepath::FormatEnd(c.end), c.text);
  }
  // Kept out of the table because it works one way only: "D0" reads as (0, -1, 0), but that end is
  // written as "D".
  EXPECT_EQ(tilepath::ParseEnd("D0"), IVec3(0, -1, 0)) << "level 0 may be written out";
  // Letters must be capitals, the level is a single 0 or 1, and nothing may come before or after:
  // "R10" starts like a good end and " R" merely has a blank in front, yet both are refused.
  for (const char* bad : {"", "X", "r", "U2", "U-", "UU", "R10", " R", "1"}) {
    EXPECT_FALSE(tilepath::ParseEnd(bad)) << '"' << bad << '"';
  }
  // Triples outside the notation are printed plainly, not as a wrong letter.
  EXPECT_EQ(tilepath::FormatEnd({1, 1, 0}), "(1, 1, 0)");
  // Here the direction is a proper one and the level is out of range; in the triple before, the
  // direction is a diagonal and the level is fine.
  EXPECT_EQ(tilepath::FormatEnd({0, 1, 2}), "(0, 1, 2)");
}

// One fault and the error it must give. The place has to match in full, while the words need only
// occur somewhere in the message.
struct BadFile {
  const char* what;   // the fault
  std::string text;   // the whole file
  const char* place;  // expected place in the error
  const char* words;  // words the explanation must contain
};

// Wraps block, field or map road entries into an otherwise sound 3 x 2 level.
std::string Level(const std::string& body) { return R"({"size": [3, 2], )" + body + "}"; }

// Columns count from 1 and in characters, not bytes: in the row with the accented key, the stray
// '}' is at column 23, although the two-byte letter before it makes it the 24th byte. Text that is
// cut off is reported one past its last character, so 15 characters give column 16. Level() makes
// the grid 3 x 2, so x runs from 0 to 2 and y from 0 to 1; (3, 0) and (1, 2) are the first cells
// outside. Each row should hold a single fault, as only one error is reported.
const BadFile kBadFiles[] = {
    // Not a level at all.
    {"empty file", "", "line 1, column 1", "empty"},
    {"only blanks", " \n\t\n", "line 1, column 1", "empty"},
    {"malformed JSON", "{\"size\": [3, 2],\n  \"blocks\": [}\n", "line 2, column 14", "unexpected '}'"},
    {"text after the level", "{\"size\": [1, 1]} x", "line 1, column 18", "syntax error"},
    {"cut off", "{\"size\": [1, 1]", "line 1, column 16", "end of input"},
    {"columns count characters", "{\"size\": [1, 1], \"\xc3\xa9\": }", "line 1, column 23", "syntax error"},
    {"broken UTF-8", "{\"size\": [1, 1], \"\xff\": 1}", "line 1, column 19", "UTF-8"},
    {"not an object", "[3, 2]", "/", "one object"},
    {"duplicate key", R"({"size": [3, 2], "size": [4, 4]})", "/", "\"size\" is given twice"},
    {"duplicate key inside", Level(R"("blocks": [{"cell": [0, 0]}, {"cell": [1, 0], "cell": [2, 0]}])"),
     "/blocks/1", "\"cell\" is given twice"},
    // The grid.
    {"missing size", R"({"blocks": []})", "/", "missing \"size\""},
    {"size as text", R"({"size": "3x2"})", "/size", "not the text \"3x2\""},
    {"size with a fraction", R"({"size": [3, 2.5]})", "/size/1",
     "y must be a whole number, not the number 2.5"},
    // A whole number beyond 32 bits is told so, with the range.
    {"size too big a number", R"({"size": [3, 99999999999]})", "/size/1",
     "y must be a whole number from -2147483648 to 2147483647, not 99999999999"},
    {"size zero", R"({"size": [0, 2]})", "/size", "not 0 x 2"},
    {"size too large", R"({"size": [3, 1000]})", "/size", "1 to 64"},
    {"unknown key", R"({"size": [3, 2], "block": []})", "/", "unknown key \"block\""},
    // Blocks.
    {"blocks not a list", Level(R"("blocks": {"cell": [0, 0]})"), "/blocks", "list"},
    {"block not an object", Level(R"("blocks": [[0, 0]])"), "/blocks/0", "object"},
    {"block without cell", Level(R"("blocks": [{"static": true}])"), "/blocks/0", "missing \"cell\""},
    {"block outside the grid", Level(R"("blocks": [{"cell": [3, 0]}])"), "/blocks/0/cell",
     "(3, 0) lies outside"},
    {"block at a negative cell", Level(R"("blocks": [{"cell": [0, -1]}])"), "/blocks/0/cell", "outside"},
    {"two blocks on one cell", Level(R"("blocks": [{"cell": [1, 1]}, {"cell": [1, 1]}])"), "/blocks/1/cell",
     "/blocks/0, already stands on (1, 1)"},
    {"misspelt block key", Level(R"("blocks": [{"cell": [0, 0], "statik": true}])"), "/blocks/0",
     "unknown key \"statik\""},
    {"static as a number", Level(R"("blocks": [{"cell": [0, 0], "static": 1}])"), "/blocks/0/static",
     "true or false"},
    {"road piece not a list", Level(R"("blocks": [{"cell": [0, 0], "roads": ["L", "R"]}])"),
     "/blocks/0/roads/0", "list of its ends"},
    {"end not a direction", Level(R"("blocks": [{"cell": [0, 0], "roads": [["L", "X"]]}])"),
     "/blocks/0/roads/0/1", "\"X\" is not a road end"},
    {"end in lower case", Level(R"("blocks": [{"cell": [0, 0], "roads": [["r"]]}])"), "/blocks/0/roads/0/0",
     "not a road end"},
    {"end level 2", Level(R"("blocks": [{"cell": [0, 0], "roads": [["R"], ["U2"]]}])"), "/blocks/0/roads/1/0",
     "level of a road end is 0 or 1, not 2"},
    {"end as a number", Level(R"("blocks": [{"cell": [0, 0], "roads": [[1]]}])"), "/blocks/0/roads/0/0",
     "not the number 1"},
    {"empty road piece", Level(R"("blocks": [{"cell": [0, 0], "roads": [["L"], []]}])"), "/blocks/0/roads/1",
     "not a list of 0 values"},
    {"end twice in a piece", Level(R"("blocks": [{"cell": [0, 0], "roads": [["L", "R", "R0"]]}])"),
     "/blocks/0/roads/0/2", "R is given twice in one road piece (also at /blocks/0/roads/0/1)"},
    {"too many pieces", Level(R"("blocks": [{"cell": [0, 0], "roads": [["L"], ["L"], ["L"], ["L"], ["L"],
                                                         ["L"], ["L"], ["L"], ["L"]]}])"),
     "/blocks/0/roads", "9 road pieces; a block carries at most 8"},
    {"nested too deep", Level(R"("blocks": [[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]])"),
     "/blocks/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0", "nest more than 16 deep"},
    // Text from the file stays on one line.
    {"key with a newline", Level(R"("a\nb": 1)"), "/", "unknown key \"a\\nb\""},
    {"key with a quote and a tab", Level(R"("a\"\tb": 1)"), "/", "unknown key \"a\\\"\\tb\""},
    {"duplicate under a key with a newline", Level(R"("x\ny": {"k": 1, "k": 2})"), "/x\\ny",
     "\"k\" is given twice"},
    // Fields.
    {"field without kind", Level(R"("fields": [{"cell": [0, 0]}])"), "/fields/0", "missing \"kind\""},
    {"unknown field kind", Level(R"("fields": [{"kind": "conveyor", "cell": [0, 0]}])"), "/fields/0/kind",
     "unknown field kind \"conveyor\""},
    {"field outside the grid", Level(R"("fields": [{"kind": "stopper", "cell": [1, 2]}])"), "/fields/0/cell",
     "(1, 2) lies outside the 3 x 2 grid"},
    {"two fields on one cell",
     Level(R"("fields": [{"kind": "stopper", "cell": [0, 0]}, {"kind": "wreckingBall", "cell": [0, 0]}])"),
     "/fields/1/cell", "at most one field"},
    {"pair beyond 32 bits",
     Level(R"("fields": [{"kind": "teleporter", "cell": [0, 0], "pair": 4294967296}])"), "/fields/0/pair",
     "a pair number must be a whole number from -2147483648 to 2147483647, not 4294967296"},
    {"key of another kind", Level(R"("fields": [{"kind": "rotor", "cell": [0, 0], "turn": 90, "dir": "R"}])"),
     "/fields/0", "unknown key \"dir\" (a rotor has kind, cell, turn)"},
    {"belt without direction", Level(R"("fields": [{"kind": "belt", "cell": [0, 0]}])"), "/fields/0",
     "missing \"dir\""},
    {"belt direction with a level", Level(R"("fields": [{"kind": "belt", "cell": [0, 0], "dir": "R1"}])"),
     "/fields/0/dir", "carries a level"},
    {"belt pointing off the board", Level(R"("fields": [{"kind": "belt", "cell": [2, 0], "dir": "R"}])"),
     "/fields/0/dir", "off the board"},
    {"belts in a loop",
     Level(
         R"("fields": [{"kind": "belt", "cell": [0, 0], "dir": "R"}, {"kind": "belt", "cell": [1, 0], "dir": "L"}])"),
     "/fields/0", "loop"},
    {"rotor without turn", Level(R"("fields": [{"kind": "rotor", "cell": [0, 0]}])"), "/fields/0",
     "missing \"turn\""},
    {"rotor half a quarter", Level(R"("fields": [{"kind": "rotor", "cell": [0, 0], "turn": 45}])"),
     "/fields/0/turn", "not 45"},
    {"rotor turn as text", Level(R"("fields": [{"kind": "rotor", "cell": [0, 0], "turn": "90"}])"),
     "/fields/0/turn", "not the text \"90\""},
    {"teleporter without pair", Level(R"("fields": [{"kind": "teleporter", "cell": [0, 0]}])"), "/fields/0",
     "missing \"pair\""},
    {"teleporter without its partner", Level(R"("fields": [{"kind": "teleporter", "cell": [0, 0], "pair": 1},
                         {"kind": "teleporter", "cell": [1, 0], "pair": 2}])"),
     "/fields/0", "a teleporter without its partner: no other teleporter has pair 1"},
    {"three teleporters in a pair", Level(R"("fields": [{"kind": "teleporter", "cell": [0, 0], "pair": 1},
                         {"kind": "teleporter", "cell": [1, 0], "pair": 1},
                         {"kind": "teleporter", "cell": [2, 0], "pair": 1}])"),
     "/fields/0", "more than two"},
    // Map roads.
    {"map road on the board", Level(R"("mapRoads": [{"at": [0, 0], "entry": "R"}])"), "/mapRoads/0/at",
     "on the board"},
    {"map road far away", Level(R"("mapRoads": [{"at": [5, 0], "entry": "L"}])"), "/mapRoads/0/at",
     "not beside"},
    {"map road at a corner", Level(R"("mapRoads": [{"at": [-1, -1], "entry": "R"}])"), "/mapRoads/0/at",
     "not beside"},
    {"map road facing away", Level(R"("mapRoads": [{"at": [-1, 0], "entry": "L"}])"), "/mapRoads/0/entry",
     "leads to (-2, 0)"},
    {"map road along the border", Level(R"("mapRoads": [{"at": [-1, 1], "entry": "U"}])"),
     "/mapRoads/0/entry", "not onto the board"},
    {"map road without entry", Level(R"("mapRoads": [{"at": [-1, 1]}])"), "/mapRoads/0", "missing \"entry\""},
    {"bad entry", Level(R"("mapRoads": [{"at": [-1, 1], "entry": "E"}])"), "/mapRoads/0/entry",
     "not a road end"},
    {"two map roads in one place",
     Level(R"("mapRoads": [{"at": [-1, 1], "entry": "R"}, {"at": [-1, 1], "entry": "R1"}])"),
     "/mapRoads/1/at", "already stands at (-1, 1)"},
    // Barriers and effects.
    {"barrier far out", Level(R"("barriers": [[-1, 1], [9, 9]])"), "/barriers/1", "further out"},
    {"barrier not a cell", Level(R"("barriers": [3])"), "/barriers/0", "a barrier's cell"},
    {"negative effects", Level(R"("effects": -1)"), "/effects", "not -1"},
    {"too many barriers",
     Level(R"("barriers": [)" +
           [] {
             // Together with the 256 added by the loop, this first cell makes 257 barriers, one
             // over the limit. The cells may repeat, because the test for the limits shows that
             // repeated barriers are accepted and so the count alone is at fault.
             std::string cells = "[0, 0]";
             for (int i = 0; i < 256; ++i) cells += ", [0, 0]";
             return cells;
           }() +
           "]"),
     "/barriers", "257 barriers; a level has at most 256"},
    {"effects as text", Level(R"("effects": "four")"), "/effects", "whole number"},
    // The tip.
    {"tip as text", Level(R"("tip": "Swipe!")"), "/tip", "must be an object"},
    {"tip without text", Level(R"("tip": {"picture": "swipe"})"), "/tip", "missing \"text\""},
    {"tip with empty text", Level(R"("tip": {"text": ""})"), "/tip", "missing \"text\""},
    {"tip too long", Level(R"("tip": {"text": ")" + std::string(121, 'a') + R"("})"), "/tip/text",
     "at most 120 characters, not 121"},
    {"unknown tip picture", Level(R"("tip": {"text": "Go.", "picture": "hand"})"), "/tip/picture",
     "\"hand\" is not a tip picture (swipe, rotor, stopper, teleporter, wreckingBall, belt)"},
    {"misspelt tip key", Level(R"("tip": {"text": "Go.", "pictures": "swipe"})"), "/tip",
     "unknown key \"pictures\""},
};

TEST(LevelFile, ATipIsItsSentenceAndPicture) {
  std::string error;
  auto level = Parse(Level(R"("tip": {"text": "A rotor turns a tile.", "picture": "rotor"})"), error);
  ASSERT_TRUE(level) << error;
  ASSERT_TRUE(level->tip);
  EXPECT_EQ(level->tip->text, "A rotor turns a tile.");
  EXPECT_EQ(level->tip->picture, "rotor");
  level = Parse(Level(R"("tip": {"text": "Words alone will do."})"), error);
  // Both the level and its tip are checked before the next line reaches through them, as either
  // may be absent.
  ASSERT_TRUE(level && level->tip) << error;
  // The picture may be left out, whereas the table above shows that a tip must have text.
  EXPECT_EQ(level->tip->picture, "");
  level = Parse(Level(R"("effects": 4)"), error);
  ASSERT_TRUE(level) << error;
  // A level without the key has no tip at all, which differs from having a tip without a picture.
  EXPECT_FALSE(level->tip);
}

TEST(LevelFile, BadFilesGiveOneClearError) {
  // The checks are EXPECT, so a failing row does not hide the rows after it; the row's label tells
  // which one failed.
  for (const BadFile& bad : kBadFiles) {
    std::string error;
    const auto level = tilepath::ParseLevelFile(bad.text, "levels/bad.json", error);
    EXPECT_FALSE(level) << bad.what << ": loaded anyway";
    // The colon and blank after the place make the match exact: an error at /blocks/0/cell would
    // not pass for one at /blocks/0.
    EXPECT_THAT(error, StartsWith("levels/bad.json: " + std::string(bad.place) + ": ")) << bad.what;
    EXPECT_THAT(error, HasSubstr(bad.words)) << bad.what;
    EXPECT_EQ(error.find('\n'), std::string::npos) << bad.what << ": one line";
    EXPECT_EQ(error.find('\xff'), std::string::npos) << bad.what << ": broken bytes are not repeated";
  }
}

// Whatever the file holds, its error is one short line of whole characters:
// text taken from the file is cut to an excerpt.
TEST(LevelFile, ErrorsQuoteOnlyAShortExcerptOfTheFile) {
  // Forty letters of two bytes each. The expected excerpt is the first 24 bytes, which is twelve
  // whole letters, so the cut does not split one.
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";
  // Far longer than the 300 bytes allowed for a whole error below, so a message that quoted it
  // uncut would fail the size check.
  const std::string filler(5000, 'x');
  // The excerpts come from different routes into a message: the JSON reader's last read text, an
  // unknown key, a key inside a place and a value of the wrong type. Control characters are
  // expected spelled out, as in <U+0001>.
  const struct {
    const char* what;
    std::string text;
    std::string words;
  } cases[] = {
      {"unclosed comment", "{\"size\": [3, 2] /* " + filler + "\n" + filler,
       "missing closing '*/'; last read: '2] /* xxxxxxxxxxxxxxxxxx...'"},
      {"long key", Level("\"" + filler + "\": 1"), "unknown key \"xxxxxxxxxxxxxxxxxxxxxxxx...\""},
      {"long key in a place", Level("\"" + filler + "\": {\"k\": 1, \"k\": 2}"),
       "/xxxxxxxxxxxxxxxxxxxxxxxx...:"},
      {"accents cut between characters", Level("\"" + accents + "\": 1"),
       "\"" + accents.substr(0, 24) + "...\""},
      {"long text value", Level("\"effects\": \"" + filler + "\""),
       "the text \"xxxxxxxxxxxxxxxxxxxxxxxx...\""},
      {"control character in a comment", "{\"size\": [3, 2] /* \x01\x02\n\n",
       "last read: '2] /* <U+0001><U+0002>...'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(tilepath::ParseLevelFile(c.text, "bad.json", error)) << c.what;
    EXPECT_THAT(error, HasSubstr(c.words)) << c.what;
    // The bound covers the whole line with file name and place, not just the excerpt.
    EXPECT_LT(error.size(), 300u) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    // A cut in the middle of a multi-byte character would leave bytes that are not valid UTF-8.
    EXPECT_TRUE(engine::ValidUtf8(error)) << c.what << ": " << error;
  }
}

TEST(LevelFile, ListsHaveLimitsNoRealLevelReaches) {
  // 64 blocks of 8 pieces of 8 ends: 4096 road ends, the most a level holds.
  auto blocks = [](int count) {
    std::string list;
    for (int b = 0; b < count; ++b) {
      // Blocks fill the bottom row first and then the next: block 63 stands on (63, 0) and block
      // 64 on (0, 1). Distinct cells are needed, or the error for two blocks on one cell could
      // come in place of the limit.
      list += std::string(b ? ", " : "") + "{\"cell\": [" + std::to_string(b % 64) + ", " +
              std::to_string(b / 64) + "], \"roads\": [";
      // Four directions on two levels give eight different ends, the most one piece can hold since
      // an end may not occur twice in it. Eight pieces are also the most a block carries, so each
      // block adds 64 ends.
      for (int p = 0; p < 8; ++p)
        list += std::string(p ? ", " : "") + R"(["R", "L", "U", "D", "R1", "L1", "U1", "D1"])";
      list += "]}";
    }
    // The largest grid allowed, with room for the 65th block in its second row.
    return R"({"size": [64, 64], "blocks": [)" + list + "]}";
  };
  std::string error;
  EXPECT_TRUE(tilepath::ParseLevelFile(blocks(64), "full.json", error)) << error;
  // The first 64 blocks use up all 4096 ends, so the first piece of block 64 is the one that goes
  // over, and the error names that piece.
  EXPECT_FALSE(tilepath::ParseLevelFile(blocks(65), "over.json", error));
  EXPECT_EQ(error,
            "over.json: /blocks/64/roads/0: the blocks carry more than 4096 road ends; a level has at most "
            "that many");

  // Barriers: 256, the most a level has, all stand; one more is refused.
  const auto barriers = [](int count) {
    std::string cells;
    // The x values run through -1, 0, 1, 2 again and again, all in the row below the board.
    // Repeated cells therefore count separately and are accepted, and so are the corner cells (-1,
    // -1) and (2, -1), where a map road could not stand.
    for (int b = 0; b < count; ++b)
      cells += std::string(b ? ", " : "") + "[" + std::to_string(b % 4 - 1) + ", -1]";
    return R"({"size": [2, 2], "barriers": [)" + cells + "]}";
  };
  const auto most = tilepath::ParseLevelFile(barriers(256), "most.json", error);
  ASSERT_TRUE(most) << error;
  EXPECT_EQ(most->barriers.size(), 256u);
  EXPECT_FALSE(tilepath::ParseLevelFile(barriers(257), "over.json", error));
  EXPECT_EQ(error, "over.json: /barriers: 257 barriers; a level has at most 256");

  // The file itself: a level is a few hundred bytes.
  const std::string huge =
      R"({"size": [1, 1], "effects": 4)" + std::string(LevelFile::kMaxFileBytes, ' ') + "}";
  // The text would be a sound level but for its length, as blanks before the closing brace do no
  // harm. The 29 characters before the blanks, the 1048576 blanks and the brace add up to the
  // 1048606 bytes in the message.
  EXPECT_FALSE(tilepath::ParseLevelFile(huge, "huge.json", error));
  EXPECT_THAT(error,
              StartsWith("huge.json: /: the file holds 1048606 bytes; a level file has at most 1048576"));
}

TEST(LevelFile, EveryCutOfAGoodFileIsRefusedByLine) {
  const std::string text = kEveryKind;
  // Stops one short of the full length, because the whole text is a good file. Length 0 is
  // included and counts as an empty file.
  for (std::size_t length = 0; length < text.size(); ++length) {
    std::string error;
    const auto level = tilepath::ParseLevelFile(text.substr(0, length), "cut.json", error);
    ASSERT_FALSE(level) << length;
    // The text ends with the brace that closes the level, so in every cut the object is still
    // open. The error must thus give a line and column and not a path, which would mean that a
    // partial level had been checked as if complete.
    ASSERT_THAT(error, StartsWith("cut.json: line ")) << length;
  }
}

TEST(LevelFile, LoadNamesTheFile) {
  test::TempFolder folder;
  std::string error;
  EXPECT_FALSE(tilepath::LoadLevelFile(folder.File("missing.json"), error));
  // A file that is not there has no place to point at, so the explanation follows the path
  // directly.
  EXPECT_EQ(error, folder.File("missing.json") + ": no such level file");
  EXPECT_FALSE(tilepath::LoadLevelFile(folder.Path(), error)) << "a folder is not a level";
  // Only the start of this message is fixed; the path given by the caller has to lead it.
  EXPECT_THAT(error, StartsWith(folder.Path() + ": "));

  const std::string broken = folder.File("broken.json");
  // The stream is a temporary that lives until the end of this statement, so the text is flushed
  // and the file closed before it is loaded below. A named stream would have to be closed first.
  std::ofstream(broken)
      << "{\"size\": [2, 2],\n \"fields\": [{\"kind\": \"teleporter\", \"cell\": [0, 0], \"pair\": 7}]}\n";
  EXPECT_FALSE(tilepath::LoadLevelFile(broken, error));
  // Loading puts the full path where ParseLevelFile puts the name it is given, and the rest of the
  // message keeps the same form.
  EXPECT_EQ(error, broken + ": /fields/0: a teleporter without its partner: no other teleporter has pair 7");
}

}  // namespace
