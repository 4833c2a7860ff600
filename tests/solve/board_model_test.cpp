// The compact board model against the real level scene: random swipes are
// played on every shipped level (and on a few crowded layouts of our own)
// both through the scene, exactly as `tilepath play` plays, and through the
// model; after every swipe both must show the same occupied cells, the same
// road ends on every block, the same counted move and the same completion.
#include "solve/board_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay.hpp"
#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "board/map.hpp"
#include "engine/files.hpp"
#include "level/game_controler.hpp"
#include "progress/catalogue.hpp"
#include "solve/solver.hpp"
#include "support/headless_engine.hpp"

namespace {

using tilepath::BoardFault;
using tilepath::BoardModel;

const std::string kContent = TILEPATH_CONTENT_DIR;

// Per shipped level; the layouts below get more, being denser.
constexpr int kSequences = 30;
constexpr int kMovesPerSequence = 12;
constexpr int kLayoutSequences = 200;
constexpr int kLayoutMovesPerSequence = 20;

// Layouts that put the rules together more densely than the shipped levels:
// every field kind, junctions and bridges, belts feeding teleporters.
const char* const kEveryField = R"({
  "size": [5, 5],
  "blocks": [
    {"cell": [0, 0], "roads": [["L", "R"]]},
    {"cell": [1, 2], "roads": [["U", "R"]]},
    {"cell": [4, 4], "roads": [["L", "D", "R"]]},
    {"cell": [2, 4], "roads": [["U", "D"], ["L1", "R1"]]},
    {"cell": [3, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [0, 4], "static": true}
  ],
  "fields": [
    {"kind": "rotor", "cell": [2, 2], "turn": 90},
    {"kind": "rotor", "cell": [3, 3], "turn": -90},
    {"kind": "stopper", "cell": [1, 1]},
    {"kind": "teleporter", "cell": [0, 2], "pair": 1},
    {"kind": "teleporter", "cell": [4, 1], "pair": 1},
    {"kind": "belt", "cell": [1, 4], "dir": "D"},
    {"kind": "belt", "cell": [1, 3], "dir": "R"},
    {"kind": "wreckingBall", "cell": [4, 2]}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [5, 0], "entry": "L"}, {"at": [2, 5], "entry": "D"}]
})";

// Small enough that random play often completes it, through junction pieces
// whose end order decides the search.
const char* const kJunctions = R"({
  "size": [3, 2],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [1, 1], "roads": [["L", "R", "D"]]},
    {"cell": [2, 1], "roads": [["L", "D"]]},
    {"cell": [0, 1], "roads": [["R", "U"], ["L"]]}
  ],
  "fields": [{"kind": "rotor", "cell": [2, 0], "turn": -90}],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}, {"at": [1, 2], "entry": "D"}]
})";

// Belts that carry blocks onto a teleporter, next to a wrecking ball.
const char* const kBeltsToTeleporter = R"({
  "size": [4, 3],
  "blocks": [
    {"cell": [3, 0], "roads": [["L", "R"]]},
    {"cell": [0, 2], "roads": [["U", "D"]]},
    {"cell": [3, 2], "static": true}
  ],
  "fields": [
    {"kind": "belt", "cell": [0, 0], "dir": "R"},
    {"kind": "belt", "cell": [1, 0], "dir": "R"},
    {"kind": "teleporter", "cell": [2, 0], "pair": 4},
    {"kind": "teleporter", "cell": [0, 1], "pair": 4},
    {"kind": "belt", "cell": [2, 2], "dir": "D"},
    {"kind": "wreckingBall", "cell": [2, 1]}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [4, 0], "entry": "L"}]
})";

// Eight belts round the middle cell. Level files may not hold a closed loop,
// so the belt on (0, 1) points into the middle here and the test turns it
// down to close the ring: the board's own guard must stop the ride.
const char* const kBeltRing = R"({
  "size": [3, 3],
  "blocks": [
    {"cell": [1, 0], "roads": [["L", "R"]]},
    {"cell": [2, 2], "roads": [["U", "L"]]},
    {"cell": [1, 1], "roads": [["U", "D"]]}
  ],
  "fields": [
    {"kind": "belt", "cell": [0, 0], "dir": "R"},
    {"kind": "belt", "cell": [1, 0], "dir": "R"},
    {"kind": "belt", "cell": [2, 0], "dir": "U"},
    {"kind": "belt", "cell": [2, 1], "dir": "U"},
    {"kind": "belt", "cell": [2, 2], "dir": "L"},
    {"kind": "belt", "cell": [1, 2], "dir": "L"},
    {"kind": "belt", "cell": [0, 2], "dir": "D"},
    {"kind": "belt", "cell": [0, 1], "dir": "R"}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]
})";

void CloseBeltRing(tilepath::LevelFile& file) { file.fields.back().dir = {0, -1}; }

// A junction on the served cell of two map roads: each search arrives at the
// other map road by an exit that comes before the junction's dead exit. The
// rotor turns the falling piece from [D U L] to [L R U].
const char* const kArrival = R"({
  "size": [1, 3],
  "blocks": [{"cell": [0, 2], "roads": [["D", "U", "L"]]}],
  "fields": [{"kind": "rotor", "cell": [0, 1], "turn": 90}],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [1, 0], "entry": "L"}]
})";

// A puzzle whose shortest solution takes seventeen moves, played through the
// scene as the solver finds it.
const char* const kLongPuzzle = R"({
  "size": [4, 3],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [3, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [2, 2], "roads": [["U", "D"]]},
    {"cell": [3, 1], "roads": [["R", "D"]]},
    {"cell": [3, 2], "roads": [["L", "R"]]},
    {"cell": [1, 2], "static": true}
  ],
  "fields": [
    {"kind": "rotor", "cell": [0, 2], "turn": -90},
    {"kind": "rotor", "cell": [2, 1], "turn": 90},
    {"kind": "stopper", "cell": [1, 0]}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [4, 0], "entry": "L"}]
})";

// More than 64 cells: the model's slides take their general path.
const char* const kWideBoard = R"({
  "size": [10, 7],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [9, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [1, 3], "roads": [["L", "R"]]},
    {"cell": [4, 6], "roads": [["U", "D"]]},
    {"cell": [7, 2], "roads": [["L", "U"]]},
    {"cell": [8, 5], "roads": [["L", "R", "D"]]},
    {"cell": [5, 0], "roads": [["L", "R"], ["U1", "D1"]]},
    {"cell": [3, 4], "static": true},
    {"cell": [6, 3], "static": true}
  ],
  "fields": [
    {"kind": "rotor", "cell": [4, 2], "turn": 90},
    {"kind": "rotor", "cell": [2, 5], "turn": -90},
    {"kind": "stopper", "cell": [6, 0]},
    {"kind": "stopper", "cell": [1, 6]},
    {"kind": "belt", "cell": [8, 1], "dir": "L"},
    {"kind": "teleporter", "cell": [0, 6], "pair": 2},
    {"kind": "teleporter", "cell": [9, 6], "pair": 2},
    {"kind": "wreckingBall", "cell": [5, 5]}
  ],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [10, 0], "entry": "L"}]
})";

struct Level {
  std::string name;  // the test's name
  app::LevelChoice choice;
  std::string text;                               // a layout of this file's own, or empty
  void (*patch)(tilepath::LevelFile&) = nullptr;  // changes the layout after reading
  bool shipped = true;
};

void PrintTo(const Level& level, std::ostream* out) { *out << level.name; }

std::vector<Level> Levels() {
  std::vector<Level> levels;
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  if (list) {
    for (const auto& world : list->worlds) {
      for (const auto& entry : world.levels) {
        Level level;
        level.name = "world" + std::to_string(world.ID) + "_level" + std::to_string(entry.ID);
        level.choice.world = world.ID;
        level.choice.level = entry.ID;
        levels.push_back(level);
      }
    }
  }
  std::vector<std::string> samples;
  for (const auto& item : std::filesystem::directory_iterator(kContent + "/levels/samples")) {
    if (item.path().extension() == ".json") samples.push_back(item.path().string());
  }
  std::sort(samples.begin(), samples.end());
  const struct {
    const char* name;
    const char* text;
    void (*patch)(tilepath::LevelFile&);
  } layouts[] = {{"every_field", kEveryField, nullptr},
                 {"junctions", kJunctions, nullptr},
                 {"belts_to_teleporter", kBeltsToTeleporter, nullptr},
                 {"belt_ring", kBeltRing, CloseBeltRing},
                 {"arrival", kArrival, nullptr},
                 {"long_puzzle", kLongPuzzle, nullptr},
                 {"wide_board", kWideBoard, nullptr}};
  // Every sample and layout in an ordinary world and in the belt world.
  for (const int world : {0, tilepath::Map::kBeltWorldID}) {
    for (const std::string& path : samples) {
      Level level;
      level.name = "sample_" + std::filesystem::path(path).stem().string() + "_world" + std::to_string(world);
      level.choice.file = path;
      level.choice.world = world;
      level.shipped = world == 0;
      levels.push_back(level);
    }
    for (const auto& layout : layouts) {
      Level level;
      level.name = std::string("layout_") + layout.name + "_world" + std::to_string(world);
      level.text = layout.text;
      level.patch = layout.patch;
      level.choice.world = world;
      level.shipped = false;
      levels.push_back(level);
    }
  }
  return levels;
}

std::string EndsText(const std::vector<tilepath::Road>& roads) {
  std::string text;
  for (const auto& road : roads) {
    text += "[";
    for (const auto& end : road.ends)
      text += tilepath::FormatEnd(end) + (&end == &road.ends.back() ? "" : " ");
    text += "]";
  }
  return text;
}

// The differences between the scene's grid and the model's, cell by cell;
// empty when they agree.
std::string Differences(const tilepath::Map& map, const BoardModel& model) {
  std::string differences;
  for (int x = 0; x < map.mapSize.x; ++x) {
    for (int y = 0; y < map.mapSize.y; ++y) {
      const tilepath::Block* block = map.GetBlock(x, y);
      const std::string real =
          block ? (block->IsStatic() ? "static " : "") + EndsText(block->roads) : "empty";
      const std::string modelled =
          model.Occupied(x, y)
              ? (model.Rules().KindStatic(model.At(x, y)) ? "static " : "") + EndsText(model.RoadsAt(x, y))
              : "empty";
      if (real != modelled) {
        differences += "  (" + std::to_string(x) + ", " + std::to_string(y) + "): scene " + real +
                       ", model " + modelled + "\n";
      }
    }
  }
  return differences;
}

class BoardModelAgreesWithTheScene : public ::testing::TestWithParam<Level> {};

TEST_P(BoardModelAgreesWithTheScene, AfterEverySwipeOfRandomSequences) {
  const Level& level = GetParam();
  test::TempFolder folder;
  app::LevelChoice choice = level.choice;
  if (!level.text.empty()) {
    choice.file = folder.File("layout.json");
    std::ofstream(choice.file) << level.text;
  }
  std::string error;
  const std::unique_ptr<app::ResolvedLevel> resolved = app::ResolveLevel(choice, kContent, error);
  ASSERT_TRUE(resolved) << error;
  if (level.patch) level.patch(resolved->file);
  const std::optional<BoardModel> start = BoardModel::FromLevel(resolved->file, resolved->World().ID, error);
  ASSERT_TRUE(start) << error;

  engine::SetLogEcho(false);
  app::LevelSession session(*resolved, folder.Path(), kContent);
  // The first sequence is the solver's shortest solution, which must
  // complete the level with its last move and not before.
  tilepath::SolveOptions options;
  options.maxStates = 200'000;
  const tilepath::SolveResult solved = tilepath::Solve(start->Rules(), options);
  const std::string solution =
      solved.outcome == tilepath::SolveResult::Outcome::Solved ? solved.solution : std::string();
  if (level.shipped) {
    EXPECT_FALSE(solution.empty()) << "every shipped level has a solution";
  }

  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(level.name)));
  const int sequences = level.text.empty() ? kSequences : kLayoutSequences;
  for (int sequence = 0; sequence < sequences; ++sequence) {
    ASSERT_TRUE(session.Open());
    BoardModel model = *start;
    ASSERT_EQ(Differences(session.Board(), model), "") << "at the start";
    const bool scripted = sequence == 0 && !solution.empty();
    const int moves = scripted             ? static_cast<int>(solution.size())
                      : level.text.empty() ? kMovesPerSequence
                                           : kLayoutMovesPerSequence;
    std::string played;
    for (int move = 0; move < moves; ++move) {
      const char letter =
          scripted ? solution[static_cast<std::size_t>(move)] : tilepath::kSwipeLetters[random() % 4];
      played += letter;
      const app::LevelSession::KeyResult pressed = session.Press(*app::KeyForLetter(letter));
      ASSERT_TRUE(pressed.rested) << "after " << played;
      const tilepath::MoveOutcome outcome =
          model.Move(tilepath::kSwipeSteps[static_cast<std::size_t>(tilepath::SwipeIndex(letter))]);
      if (level.shipped) {
        EXPECT_EQ(outcome.fault, BoardFault::None)
            << "after " << played << ": " << BoardFaultText(outcome.fault);
      }
      ASSERT_EQ(Differences(session.Board(), model), "") << "after " << played;
      ASSERT_EQ(pressed.counted, outcome.counted) << "after " << played;
      const bool completed = session.Controler().IsLevelCompleted();
      ASSERT_EQ(completed, model.Solved()) << "after " << played;
      if (scripted) {
        ASSERT_EQ(completed, move + 1 == moves) << "the solution " << solution << ", after " << played;
      }
      if (completed) break;  // the level takes no more moves
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, BoardModelAgreesWithTheScene, ::testing::ValuesIn(Levels()),
                         [](const ::testing::TestParamInfo<Level>& info) { return info.param.name; });

}  // namespace
