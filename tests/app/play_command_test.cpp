/*
 * Runs `tilepath play` as a separate process and reads what it prints: one JSON object for each
 * letter of --moves, then one for the result. The tests therefore index lines by letter and take
 * the last line as the outcome. Where a level has to be finished, its moves come from `tilepath
 * solve`, so they follow the level if it changes. Progress is looked at through the save file in a
 * temporary folder given as --data-dir, once after a single game and once after pairs of games
 * that ran at the same time.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>

#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "support/run_binary.hpp"

namespace {

using nlohmann::json;

const std::string kSamples = std::string(TILEPATH_CONTENT_DIR) + "/levels/samples/";

// The letters "dUl" mix cases on purpose: small letters are accepted and reported as capitals.
// Three letters give three lines, and the result makes the fourth.
TEST(PlayCommand, ReportsEveryLetterAndTheResult) {
  // The stopper sample: U puts the block on the stopper, which solves it.
  const test::BinaryRun run = test::RunTilepath(
      {"play", kSamples + "stopper.json", "--moves", "dUl", "--moves-to-3", "1", "--moves-to-2", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = run.OutLines();
  ASSERT_EQ(lines.size(), 4u) << run.out;
  const json first = json::parse(lines[0]);
  EXPECT_EQ(first["key"], "D");
  EXPECT_EQ(first["counted"], false) << "nothing can move down";
  EXPECT_EQ(first["moveCount"], 0);
  const json second = json::parse(lines[1]);
  EXPECT_EQ(second["key"], "U");
  EXPECT_EQ(second["counted"], true);
  EXPECT_EQ(second["connections"], 2);
  // Without this flag the loop would pass silently if block 2 were not in the list at all.
  bool found = false;
  for (const auto& block : second["blocks"]) {
    if (block["id"] == 2) {
      EXPECT_EQ(block["cell"], json::array({1, 1}));
      EXPECT_EQ(block["roads"], json::parse(R"([["L", "R"]])"));
      found = true;
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(json::parse(lines[2])["counted"], false) << "letters after the end are read, not counted";
  const json result = json::parse(lines[3]);
  // The whole object is compared, so a field added to the result fails here too. Three letters
  // were given but one counted, hence a moveCount of 1, which meets --moves-to-3 1 and earns 3
  // points.
  EXPECT_EQ(result,
            json::parse(R"({"completed": true, "points": 3, "moveCount": 1, "moveCompletedSignals": 1})"));
}

// Z takes the last move back: the board and the move count are those of the
// level played without it, on levels of every world (rotors, stoppers,
// teleporters, wrecking balls, belts).
TEST(PlayCommand, UndoGivesTheBoardOfTheEarlierMoves) {
  const struct {
    const char* world;
    const char* level;
    std::string moves;  // the last letter moves something; Z takes it back
  } cases[] = {
      {"0", "3", "RULDR"}, {"1", "6", "RUL"},   {"2", "4", "RULD"},
      {"3", "7", "RULD"},  {"4", "5", "RULDR"}, {"5", "5", "RULDR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("world ") + c.world + " level " + c.level + " " + c.moves);
    // The last line is the result, so the report of the last letter is the one before it. The
    // lambda returns a value, which is why it uses EXPECT: gtest's ASSERT works only in functions
    // that return void.
    const auto last = [&](const std::string& moves) {
      const test::BinaryRun run =
          test::RunTilepath({"play", "--world", c.world, "--level", c.level, "--moves", moves});
      EXPECT_EQ(run.exitCode, 0) << run.err;
      const auto lines = run.OutLines();
      return lines.size() >= 2 ? json::parse(lines[lines.size() - 2]) : json{};
    };
    const json undone = last(c.moves + "Z");
    // For "RUL" this plays "RU" while the run above plays "RULZ", and both must end with the same
    // blocks and move count.
    json same = last(c.moves.substr(0, c.moves.size() - 1));
    EXPECT_EQ(undone["key"], "Z");
    EXPECT_EQ(undone["counted"], true);
    EXPECT_EQ(undone["blocks"], same["blocks"]);
    EXPECT_EQ(undone["moveCount"], same["moveCount"]);
    // Compared with the full list as well, so that the letter taken back is known to have counted.
    // If it had moved nothing, the undo would have gone one move further back.
    EXPECT_EQ(undone["moveCount"], last(c.moves)["moveCount"].get<int>() - 1);
  }
  // Undo as often as asked, and nothing to undo before the first move.
  const test::BinaryRun run =
      test::RunTilepath({"play", "--world", "0", "--level", "3", "--moves", "ZRUZZZ"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = run.OutLines();
  // Six letters and the result. The move count runs 0 for the first Z, 1 and 2 for R and U, then 1
  // and 0 for two undos, and the last Z finds nothing.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(json::parse(lines[0])["counted"], false);
  EXPECT_EQ(json::parse(lines[3])["moveCount"], 1);
  EXPECT_EQ(json::parse(lines[4])["moveCount"], 0);
  EXPECT_EQ(json::parse(lines[5])["counted"], false) << "nothing left to take back";
}

TEST(PlayCommand, PlaysCatalogueLevelsAndKeepsThePlayersProgressOutOfIt) {
  test::TempFolder folder;
  const test::BinaryRun solved = test::RunTilepath({"solve", "--world", "0", "--level", "1"});
  ASSERT_EQ(solved.exitCode, 0) << solved.err;
  const std::string moves = solved.OutLines().at(0);
  const test::BinaryRun run = test::RunTilepath({"play", "--world", "0", "--level", "1", "--moves", moves});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(json::parse(run.OutLines().back())["completed"], true);
  const test::BinaryRun kept = test::RunTilepath(
      {"play", "--world", "0", "--level", "1", "--moves", moves, "--data-dir", folder.Path()});
  ASSERT_EQ(kept.exitCode, 0) << kept.err;
  EXPECT_TRUE(std::filesystem::exists(folder.File("save1.dqx"))) << "progress goes where --data-dir says";
}

TEST(PlayCommand, TwoGamesOnOneDataFolderKeepTheProgressOfBoth) {
  test::TempFolder folder;
  constexpr int kLevels = 6;
  // Filled from level 1 upwards, so the solution of a level sits at index level - 1.
  std::vector<std::string> solutions;
  for (int level = 1; level <= kLevels; ++level) {
    const test::BinaryRun solved =
        test::RunTilepath({"solve", "--world", "0", "--level", std::to_string(level)});
    ASSERT_EQ(solved.exitCode, 0) << solved.err;
    solutions.push_back(solved.OutLines().at(0));
  }
  // Two games at once, three times over, each finishing a level of its own:
  // both read the file before either saves.
  std::set<std::tuple<int, int, int>> finished;
  int points = 0;
  // Steps by two, so the pairs are levels 1 and 2, 3 and 4, then 5 and 6. The later pairs start
  // from a file that already holds progress, which must survive as well.
  for (int level = 1; level <= kLevels; level += 2) {
    std::vector<std::vector<std::string>> games;
    for (const int own : {level, level + 1}) {
      games.push_back({"play", "--world", "0", "--level", std::to_string(own), "--moves",
                       solutions[static_cast<std::size_t>(own - 1)], "--data-dir", folder.Path()});
    }
    const std::vector<test::BinaryRun> runs = test::RunTilepathTogether(games);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      ASSERT_EQ(runs[i].exitCode, 0) << runs[i].err;
      const json result = json::parse(runs[i].OutLines().back());
      ASSERT_EQ(result["completed"], true);
      // Relies on the runs coming back in the order of the games, so run i played level + i. The
      // points are taken from what each game reported itself.
      finished.emplace(0, level + static_cast<int>(i), result["points"].get<int>());
      points += result["points"].get<int>();
    }
  }
  std::string error;
  const auto saved = tilepath::DecodeSaveData(test::ReadFile(folder.File("save1.dqx")), error);
  ASSERT_TRUE(saved) << error;
  std::set<std::tuple<int, int, int>> kept;
  for (const auto& level : saved->levelSaveDatas) kept.emplace(level.worldID, level.levelID, level.points);
  // Compared as sets because either game of a pair may save first. A game that wrote back only
  // what it had read at its start, plus its own level, would drop its partner's entry and fail
  // here.
  EXPECT_EQ(kept, finished);
  // The score must grow by the points of all six games on top of 99, so an addition lost between
  // two games shows even when both levels were kept.
  EXPECT_EQ(saved->score, 99 + points);
}

TEST(PlayCommand, BadLevelsAndMoveListsGetOneClearMessage) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"play", kSamples + "stopper.json", "--moves", "UX"},
       "--moves takes the letters U, D, L, R and Z, not 'X'"},
      {{"play", kSamples + "stopper.json"}, "--moves"},
      {{"play", "--world", "0", "--moves", "U"}, "name a level"},
      {{"play", "--world", "9", "--level", "1", "--moves", "U"}, "no world 9"},
      {{"play", "--world", "0", "--level", "13", "--moves", "U"}, "--level"},
      {{"play", "/nonexistent/level.json", "--moves", "U"}, "/nonexistent/level.json"},
      {{"play", kSamples + "stopper.json", "--moves", "U", "--frobnicate"}, "unknown option"},
  };
  for (const auto& c : cases) {
    const test::BinaryRun run = test::RunTilepath(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // In "UX" the first letter is good, yet nothing may be printed, so the whole list has to be
    // checked before any move is reported.
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace
