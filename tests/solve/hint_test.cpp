// The hint button on every shipped level, through the real level scene:
// followed from the start it solves the level in exactly its movesTo3 moves,
// and after a wrong first move it still leads there in the fewest moves the
// solver finds from that board, or says the board cannot be solved and
// offers Restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "app/autoplay.hpp"
#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "level/hint_display.hpp"
#include "progress/scene_transitor.hpp"
#include "solve/board_model.hpp"
#include "solve/level_hint.hpp"
#include "solve/solver.hpp"
#include "support/headless_engine.hpp"

namespace {

using tilepath::LevelHint;

const std::string kContent = TILEPATH_CONTENT_DIR;

struct ShippedLevel {
  int world = 0;
  int level = 0;
};

void PrintTo(const ShippedLevel& level, std::ostream* out) {
  *out << "w" << level.world << "l" << level.level;
}

std::vector<ShippedLevel> ShippedLevels() {
  std::vector<ShippedLevel> levels;
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  if (!list) return levels;
  for (const auto& world : list->worlds) {
    for (const auto& entry : world.levels) levels.push_back({world.ID, entry.ID});
  }
  return levels;
}

// A player taps well after the board has come to rest: a tenth of a second.
constexpr int kFramesBeforeTap = 6;

// Taps the hint button `framesBeforeTap` frames after the board has come to
// rest and plays what it shows, until the level is solved or the hint says
// something other than a move; the number of moves played. `unready` counts
// the taps that had to wait for the search.
int FollowHints(app::LevelSession& session, int limit, std::string& played, int framesBeforeTap,
                int& unready) {
  tilepath::HintDisplay& hint = *session.Hint();
  int moves = 0;
  while (!session.Controler().IsLevelCompleted() && moves < limit) {
    int frames = 0;
    session.RunUntil([&] { return frames++ == framesBeforeTap; });
    const bool ready = hint.Ready().has_value();
    EXPECT_TRUE(hint.hintBtn->Click());
    if (ready) {
      EXPECT_FALSE(hint.Waiting()) << "after " << played;
    } else {
      // The progress mark until the search is done, and then the answer.
      ++unready;
      EXPECT_TRUE(hint.thinkingMark->ActiveInHierarchy()) << "after " << played;
      EXPECT_FALSE(hint.ArrowShown()) << "after " << played;
      EXPECT_TRUE(session.RunUntil([&] { return !hint.Waiting(); })) << "after " << played;
      EXPECT_FALSE(hint.thinkingMark->ActiveInHierarchy()) << "after " << played;
    }
    if (hint.Shown().kind != LevelHint::Kind::Move) break;
    // The arrow is up in the frame of the answer, and goes with the swipe.
    EXPECT_TRUE(hint.ArrowShown()) << "after " << played;
    const std::string letter = hint.Shown().Text();
    played += letter;
    const app::LevelSession::KeyResult pressed = session.Press(*app::KeyForLetter(letter[0]));
    EXPECT_TRUE(pressed.counted) << "the hinted swipe " << played << " moved nothing";
    EXPECT_FALSE(hint.ArrowShown()) << "after " << played;
    ++moves;
  }
  return moves;
}

class HintOnShippedLevel : public ::testing::TestWithParam<ShippedLevel> {
 protected:
  void SetUp() override {
    engine::SetLogEcho(false);
    app::LevelChoice choice;
    choice.world = GetParam().world;
    choice.level = GetParam().level;
    std::string error;
    resolved_ = app::ResolveLevel(choice, kContent, error);
    ASSERT_TRUE(resolved_) << error;
    session_ = std::make_unique<app::LevelSession>(*resolved_, "", kContent);
    ASSERT_TRUE(session_->Open());
    ASSERT_NE(session_->Hint(), nullptr);
    ASSERT_TRUE(session_->Hint()->rules);
  }
  std::unique_ptr<app::ResolvedLevel> resolved_;
  std::unique_ptr<app::LevelSession> session_;
};

TEST_P(HintOnShippedLevel, FollowedFromTheStartSolvesInMovesTo3) {
  const int movesTo3 = resolved_->Level().movesTo3;
  std::string played;
  int unready = 0;
  FollowHints(*session_, movesTo3 + 1, played, kFramesBeforeTap, unready);
  EXPECT_TRUE(session_->Controler().IsLevelCompleted()) << "after " << played;
  EXPECT_EQ(session_->Controler().MoveCount(), movesTo3) << played;
  // Searched while the player looks: every tap is answered in its own frame.
  EXPECT_EQ(unready, 0) << played;
}

TEST_P(HintOnShippedLevel, AfterEveryWrongFirstMoveLeadsTheShortestWayLeft) {
  // Kept here: every Open builds the scene, and its display, anew.
  const std::shared_ptr<const tilepath::BoardRules> kept = session_->Hint()->rules;
  const tilepath::BoardRules& rules = *kept;
  ASSERT_TRUE(session_->RunUntil([&] { return session_->Hint()->Ready().has_value(); }));
  ASSERT_TRUE(session_->Hint()->hintBtn->Click());
  const int right = session_->Hint()->Shown().swipe;
  for (int wrong = 0; wrong < 4; ++wrong) {
    std::vector<tilepath::BoardRules::Cell> cells = rules.StartCells();
    if (wrong == right || !rules.Move(cells.data(), wrong).counted) continue;
    const std::string first(1, tilepath::kSwipeLetters[static_cast<std::size_t>(wrong)]);
    SCOPED_TRACE("first move " + first);
    // What the solver makes of the board that move leaves.
    const tilepath::SolveResult expected = tilepath::SolveFrom(rules, cells);
    ASSERT_NE(expected.outcome, tilepath::SolveResult::Outcome::GaveUp);

    ASSERT_TRUE(session_->Open());
    session_->Press(*app::KeyForLetter(first[0]));
    if (rules.Solved(cells.data())) {
      EXPECT_TRUE(session_->Controler().IsLevelCompleted());
      continue;
    }
    std::string played = first;
    // Tapped as soon as the board rests: a long search shows its progress mark first.
    int unready = 0;
    const int moves = FollowHints(*session_, 64, played, 0, unready);
    tilepath::HintDisplay& hint = *session_->Hint();
    if (expected.outcome == tilepath::SolveResult::Outcome::Unsolvable) {
      EXPECT_EQ(moves, 0);
      EXPECT_EQ(hint.Shown().Text(), "unsolved");
      EXPECT_TRUE(hint.StuckShown());
      EXPECT_TRUE(hint.restartBtn->GetObject().ActiveInHierarchy());
      EXPECT_FALSE(hint.ArrowShown());
      continue;
    }
    EXPECT_TRUE(session_->Controler().IsLevelCompleted()) << "after " << played;
    EXPECT_EQ(moves, static_cast<int>(expected.solution.size())) << "after " << played;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, HintOnShippedLevel, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) {
                           return "w" + std::to_string(info.param.world) + "l" +
                                  std::to_string(info.param.level);
                         });

// Long searches: the hint button on shipped levels after a first swipe.
class HintAcrossFrames : public ::testing::Test {
 protected:
  // Opens the level, lets its search explore `slice` boards between readings
  // of the work clock, which moves `clockStep` seconds a reading, within
  // `seconds` a frame, and plays `first`, or the solver's first move when it
  // is 0.
  void OpenAndSwipe(int world, int level, char first, std::size_t slice, double seconds = 0.004,
                    double clockStep = 0.001, double waitingSeconds = 0.004) {
    engine::SetLogEcho(false);
    app::LevelChoice choice;
    choice.world = world;
    choice.level = level;
    std::string error;
    session_.reset();  // one engine at a time
    resolved_ = app::ResolveLevel(choice, kContent, error);
    ASSERT_TRUE(resolved_) << error;
    session_ = std::make_unique<app::LevelSession>(*resolved_, "", kContent);
    ASSERT_TRUE(session_->Open());
    hint_ = session_->Hint();
    ASSERT_TRUE(hint_->rules);
    hint_->boardsPerSlice = slice;
    hint_->secondsPerFrame = seconds;
    hint_->waitingSecondsPerFrame = waitingSeconds;
    session_->Platform().SetWorkClockStep(clockStep);
    if (first == 0) first = Expected().solution.at(0);
    ASSERT_TRUE(session_->Press(*app::KeyForLetter(first)).counted);
  }
  void Frame() {
    int frames = 0;
    session_->RunUntil([&] { return frames++ == 1; });
  }
  // What the solver makes of the board as it stands.
  tilepath::SolveResult Expected() const {
    const auto cells = tilepath::ReadBoard(session_->Board(), *hint_->rules);
    EXPECT_TRUE(cells);
    return tilepath::SolveFrom(*hint_->rules, cells.value_or(hint_->rules->StartCells()));
  }
  // The display shows that: the arrow of the shortest way on, or that the
  // board cannot be solved, with Restart.
  void ExpectShown(const tilepath::SolveResult& expected) const {
    EXPECT_FALSE(hint_->thinkingMark->ActiveInHierarchy());
    if (expected.outcome == tilepath::SolveResult::Outcome::Unsolvable) {
      EXPECT_EQ(hint_->Shown().Text(), "unsolved");
      EXPECT_TRUE(hint_->StuckShown());
      EXPECT_TRUE(hint_->restartBtn->GetObject().ActiveInHierarchy());
      EXPECT_FALSE(hint_->ArrowShown());
    } else {
      ASSERT_EQ(expected.outcome, tilepath::SolveResult::Outcome::Solved);
      EXPECT_EQ(hint_->Shown().Text(), expected.solution.substr(0, 1));
      EXPECT_TRUE(hint_->ArrowShown());
      EXPECT_FALSE(hint_->StuckShown());
    }
  }
  bool MarkShown() const { return hint_->thinkingMark->ActiveInHierarchy(); }

  std::unique_ptr<app::ResolvedLevel> resolved_;
  std::unique_ptr<app::LevelSession> session_;
  tilepath::HintDisplay* hint_ = nullptr;
};

TEST_F(HintAcrossFrames, ATapShowsTheMarkUntilTheSearchEndsAndEachFrameSearchesWhatFitsItsTime) {
  const struct {
    const char* name;
    int world, level;
    char first;
    std::size_t slice;
    double seconds, clockStep, waitingSeconds;
    // The last that still fits the frame's time, before the tap and while
    // it waits.
    std::size_t slicesPerFrame, waitingSlicesPerFrame;
  } cases[] = {
      // The worst shipped board, lost: tens of thousands of boards to see.
      {"w5l11 after R", 5, 11, 'R', tilepath::kHintBoardsPerSlice, 0.004, 0.001, 0.004, 4, 4},
      {"w5l11 after R, more time while a tap waits", 5, 11, 'R', tilepath::kHintBoardsPerSlice, 0.004, 0.001,
       0.010, 4, 10},
      // A machine too slow for even one slice in the time: one a frame all
      // the same, or the answer never comes.
      {"w5l11 after R, slices slower than the frame's time", 5, 11, 'R', 2000, 0.004, 0.005, 0.004, 1, 1},
      {"w2l11 on its way, 40 boards a slice", 2, 11, 0, 40, 0.004, 0.002, 0.004, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAndSwipe(c.world, c.level, c.first, c.slice, c.seconds, c.clockStep, c.waitingSeconds);
    const std::size_t budget = c.slice * c.slicesPerFrame;
    const std::size_t waitingBudget = c.slice * c.waitingSlicesPerFrame;
    const tilepath::SolveResult expected = Expected();
    // The search began in the frame the board came to rest.
    ASSERT_TRUE(hint_->Searching());
    EXPECT_FALSE(hint_->Ready());
    EXPECT_EQ(hint_->Explored(), budget);

    EXPECT_TRUE(hint_->hintBtn->Click());
    EXPECT_TRUE(hint_->Waiting());
    EXPECT_TRUE(MarkShown());
    EXPECT_FALSE(hint_->ArrowShown());
    EXPECT_FALSE(hint_->StuckShown());
    EXPECT_EQ(hint_->Shown().kind, LevelHint::Kind::Unknown) << "nothing shown yet";
    // A second tap searches nothing of its own.
    EXPECT_TRUE(hint_->hintBtn->Click());
    EXPECT_EQ(hint_->Explored(), budget);
    EXPECT_TRUE(hint_->Waiting());

    int frames = 0;
    while (hint_->Waiting()) {
      ASSERT_LT(frames, 100'000);
      const std::size_t before = hint_->Explored();
      Frame();
      ++frames;
      if (hint_->Searching()) {
        EXPECT_EQ(hint_->Explored() - before, waitingBudget) << "frame " << frames;
        EXPECT_TRUE(MarkShown()) << "frame " << frames;
        EXPECT_FALSE(hint_->ArrowShown()) << "frame " << frames;
      }
    }
    EXPECT_GT(frames, 4) << "the board must need many frames";
    EXPECT_EQ(hint_->LastSearchFrames(), frames + 1) << "with the frame it began in";
    EXPECT_EQ(hint_->LastWaitFrames(), frames + 1) << "with the frame of the tap";
    ExpectShown(expected);
    EXPECT_EQ(hint_->Shown().states, expected.states);
    EXPECT_FALSE(hint_->Searching()) << "the search ends with its answer";
    EXPECT_EQ(session_->Controler().MoveCount(), 1) << "the hint moves nothing";
    // Asked again on the same board, it answers at once.
    EXPECT_TRUE(hint_->hintBtn->Click());
    EXPECT_FALSE(hint_->Waiting());
    EXPECT_EQ(hint_->LastWaitFrames(), 0);
    ExpectShown(expected);
  }
}

TEST_F(HintAcrossFrames, ASwipeDropsTheSearchAndTheNextHintReadsTheNewBoard) {
  OpenAndSwipe(2, 11, 0, 40);
  const tilepath::BoardRules& rules = *hint_->rules;
  const tilepath::SolveResult before = Expected();
  ASSERT_EQ(before.outcome, tilepath::SolveResult::Outcome::Solved);
  // A swipe after which the hint is not the one for the board before.
  const auto cells = tilepath::ReadBoard(session_->Board(), rules);
  ASSERT_TRUE(cells);
  int swipe = 0;
  for (; swipe < 4; ++swipe) {
    std::vector<tilepath::BoardRules::Cell> next = *cells;
    if (!rules.Move(next.data(), swipe).counted) continue;
    const tilepath::SolveResult after = tilepath::SolveFrom(rules, next);
    if (after.outcome != tilepath::SolveResult::Outcome::Solved || after.solution[0] != before.solution[0])
      break;
  }
  ASSERT_LT(swipe, 4) << "no swipe changes the hint";

  EXPECT_TRUE(hint_->hintBtn->Click());
  Frame();
  Frame();
  ASSERT_TRUE(hint_->Searching());
  ASSERT_TRUE(hint_->Waiting());
  const char letter = tilepath::kSwipeLetters[static_cast<std::size_t>(swipe)];
  ASSERT_TRUE(session_->Press(*app::KeyForLetter(letter)).counted);
  // The tap is dropped with the search; a new one looks at the new board.
  EXPECT_FALSE(hint_->Waiting());
  EXPECT_FALSE(MarkShown());
  EXPECT_FALSE(hint_->ArrowShown());
  EXPECT_TRUE(hint_->Searching() || hint_->Ready());
  EXPECT_LE(hint_->Explored(), 4 * hint_->boardsPerSlice);
  ASSERT_TRUE(session_->RunUntil([&] { return hint_->Ready().has_value(); }));
  EXPECT_FALSE(hint_->ArrowShown()) << "nobody asked about this board";
  EXPECT_FALSE(hint_->StuckShown());

  const tilepath::SolveResult now = Expected();
  EXPECT_TRUE(hint_->hintBtn->Click());
  EXPECT_FALSE(hint_->Waiting()) << "ready: answered in the frame of the tap";
  ExpectShown(now);
}

// A board that can be lost: the loose straight piece drops into the gap, or
// slides left onto the wrecking ball and is gone.
constexpr const char* kLosable = R"({
  "size": [3, 2],
  "blocks": [
    {"cell": [0, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [2, 0], "static": true, "roads": [["L", "R"]]},
    {"cell": [1, 1], "roads": [["L", "R"]]}
  ],
  "fields": [{"kind": "wreckingBall", "cell": [0, 1]}],
  "mapRoads": [{"at": [-1, 0], "entry": "R"}, {"at": [3, 0], "entry": "L"}]
})";

TEST(HintOnALostBoard, SaysUnsolvedAndItsRestartStartsTheLevelAgain) {
  engine::SetLogEcho(false);
  test::TempFolder folder;
  app::LevelChoice choice;
  choice.file = folder.File("losable.json");
  std::ofstream(choice.file) << kLosable;
  std::string error;
  const auto resolved = app::ResolveLevel(choice, kContent, error);
  ASSERT_TRUE(resolved) << error;
  app::LevelSession session(*resolved, "", kContent);
  ASSERT_TRUE(session.Open());
  tilepath::HintDisplay& hint = *session.Hint();
  // Both buttons take a fingertip: 44 CSS pixels on a 390-pixel-wide phone
  // are 122 of the display's 1080 layout units.
  for (engine::Button* button : {hint.hintBtn.Get(), hint.restartBtn.Get()}) {
    const engine::Vec2 size = button->GetComponent<engine::RectTransform>()->CanvasRect().Size();
    EXPECT_GE(std::min(size.x, size.y), 44.0f * 1080.0f / 390.0f) << button->GetObject().Name();
  }

  ASSERT_TRUE(hint.hintBtn->Click());
  EXPECT_EQ(hint.Shown().Text(), "D");
  session.Press(engine::Key::Left);  // onto the wrecking ball
  ASSERT_TRUE(hint.hintBtn->Click());
  EXPECT_EQ(hint.Shown().Text(), "unsolved");
  EXPECT_TRUE(hint.StuckShown());
  EXPECT_EQ(hint.stuckTxt->text, tilepath::HintDisplay::kUnsolvableText);
  // The offer goes where the display's own Restart goes: the level's scene
  // is loaded again.
  tilepath::SceneTransitor* transitor = tilepath::SceneTransitor::instance();
  ASSERT_NE(transitor, nullptr);
  EXPECT_FALSE(transitor->IsLoading());
  EXPECT_TRUE(hint.restartBtn->Click());
  EXPECT_TRUE(transitor->IsLoading());
}

}  // namespace
