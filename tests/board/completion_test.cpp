// The completion test: searches along the roads from every map road.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/board_fixture.hpp"
#include "board/road_completion_tester.hpp"

namespace boardtest {
namespace {

using tilepath::BoardTestPeer;

class CompletionTest : public BoardTest {
 protected:
  bool Check() { return BoardTestPeer::CheckLevelCompleted(map()); }
};

// Board of three columns and one row; L at (-1, 0) entering right, M at
// (3, 0) entering left.
TEST_F(CompletionTest, ThreeCellRow) {
  const Road straight = Horizontal();
  struct Case {
    std::string name;
    std::function<void(BoardBuilder&)> layout;
    bool complete;
  };
  auto withBoth = [](BoardBuilder& b) {
    b.AddMapRoad({-1, 0}, {1, 0, 0});
    b.AddMapRoad({3, 0}, {-1, 0, 0});
  };
  const std::vector<Case> cases = {
      {"three straight pieces",
       [&](BoardBuilder& b) {
         withBoth(b);
         for (int x = 0; x < 3; ++x) b.AddBlock({x, 0}, {straight});
       },
       true},
      {"middle missing",
       [&](BoardBuilder& b) {
         withBoth(b);
         b.AddBlock({0, 0}, {straight});
         b.AddBlock({2, 0}, {straight});
       },
       false},
      {"first missing",
       [&](BoardBuilder& b) {
         withBoth(b);
         b.AddBlock({1, 0}, {straight});
         b.AddBlock({2, 0}, {straight});
       },
       false},
      {"middle turned",
       [&](BoardBuilder& b) {
         withBoth(b);
         b.AddBlock({0, 0}, {straight});
         b.AddBlock({1, 0}, {Vertical()});
         b.AddBlock({2, 0}, {straight});
       },
       false},
      {"middle on the upper level",
       [&](BoardBuilder& b) {
         withBoth(b);
         b.AddBlock({0, 0}, {straight});
         b.AddBlock({1, 0}, {Horizontal(1)});
         b.AddBlock({2, 0}, {straight});
       },
       false},
      {"a ramp changes level inside its piece",
       [&](BoardBuilder& b) {
         b.AddMapRoad({-1, 0}, {1, 0, 0});
         b.AddMapRoad({3, 0}, {-1, 0, 1});
         b.AddBlock({0, 0}, {straight});
         b.AddBlock({1, 0}, {Piece({{-1, 0, 0}, {1, 0, 1}})});
         b.AddBlock({2, 0}, {Horizontal(1)});
       },
       true},
      {"a dead end succeeds",
       [&](BoardBuilder& b) {
         b.AddMapRoad({-1, 0}, {1, 0, 0});
         b.AddBlock({0, 0}, {Piece({{-1, 0, 0}})});
       },
       true},
      {"a road that leaves the grid where no map road stands",
       [&](BoardBuilder& b) {
         b.AddMapRoad({-1, 0}, {1, 0, 0});
         b.AddBlock({0, 0}, {Piece({{-1, 0, 0}, {0, -1, 0}})});
       },
       false},
      {"junction whose exit onto M comes before its exit off the board",
       [&](BoardBuilder& b) {
         b.AddMapRoad({-1, 0}, {1, 0, 0});
         b.AddMapRoad({3, 0}, {-1, 0, 0});
         b.AddBlock({0, 0}, {straight});
         b.AddBlock({1, 0}, {straight});
         b.AddBlock({2, 0}, {Piece({{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}})});
       },
       false},  // the search from M goes on to (2, 1) and fails
      {"the same junction, M entering on the bridge level to a dead end",
       [&](BoardBuilder& b) {
         b.AddMapRoad({-1, 0}, {1, 0, 0});
         b.AddMapRoad({3, 0}, {-1, 0, 1});
         b.AddBlock({0, 0}, {straight});
         b.AddBlock({1, 0}, {straight});
         b.AddBlock({2, 0}, {Piece({{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}}), Piece({{1, 0, 1}})});
       },
       true},  // from L: arrives on M's position and never looks at (0, 1, 0)
      {"junction exits listed the other way",
       [&](BoardBuilder& b) {
         b.AddMapRoad({-1, 0}, {1, 0, 0});
         b.AddMapRoad({3, 0}, {-1, 0, 1});
         b.AddBlock({0, 0}, {straight});
         b.AddBlock({1, 0}, {straight});
         b.AddBlock({2, 0}, {Piece({{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}}), Piece({{1, 0, 1}})});
       },
       false},  // from L the exit (0, 1, 0) comes first and fails
      {"no map roads",
       [&](BoardBuilder& b) {
         b.AddBlock({1, 0}, {Vertical()});
       },
       true},
  };
  for (const Case& c : cases) {
    Build({3, 1}, c.layout);
    EXPECT_EQ(Check(), c.complete) << c.name;
  }
  EXPECT_TRUE(engine::LoggedLines().empty());
}

TEST_F(CompletionTest, TheTesterReadsTheGridAndTheMapRoadsOnly) {
  // The same junction board straight through the tester, without the quick
  // test: the search itself fails at the empty cell.
  Build({3, 1}, [](BoardBuilder& b) {
    b.AddMapRoad({-1, 0}, {1, 0, 0});
    b.AddMapRoad({3, 0}, {-1, 0, 0});
    b.AddBlock({0, 0}, {Horizontal()});
    b.AddBlock({2, 0}, {Horizontal()});
  });
  const tilepath::RoadCompletionTester tester;
  EXPECT_FALSE(tester.CheckIfCompleted(BoardTestPeer::Blocks(map()), BoardTestPeer::MapRoads(map())));
  const tilepath::BlockGrid empty(3, 1);
  EXPECT_TRUE(tester.CheckIfCompleted(empty, {})) << "no map roads: complete";
}

TEST_F(CompletionTest, ALongSnakeIsFollowedToTheEnd) {
  // Every cell of a 10 x 10 board on one road, entering at the bottom left
  // and leaving at the top left: far deeper than any loop bound would allow
  // if the bound were wrong.
  Build({10, 10}, [](BoardBuilder& b) {
    b.AddMapRoad({-1, 0}, {1, 0, 0});
    b.AddMapRoad({-1, 9}, {1, 0, 0});
    for (int y = 0; y < 10; ++y) {
      const bool rightwards = y % 2 == 0;
      for (int x = 0; x < 10; ++x) {
        const IVec3 in = y == 0 && x == 0 ? IVec3{-1, 0, 0}
                                          : (rightwards ? (x == 0 ? IVec3{0, -1, 0} : IVec3{-1, 0, 0})
                                                        : (x == 9 ? IVec3{0, -1, 0} : IVec3{1, 0, 0}));
        const IVec3 out = rightwards
                              ? (x == 9 ? IVec3{0, 1, 0} : IVec3{1, 0, 0})
                              : (x == 0 ? (y == 9 ? IVec3{-1, 0, 0} : IVec3{0, 1, 0}) : IVec3{-1, 0, 0});
        b.AddBlock({x, y}, {Piece({in, out})});
      }
    }
  });
  EXPECT_TRUE(Check());
  EXPECT_TRUE(engine::LoggedLines().empty());
}

TEST_F(CompletionTest, AClosedRoadLoopStopsTheSearchWithOneLogLine) {
  // The junction on (0, 0) leads round the ring of corners on the 2 x 2
  // board and back into itself, where its first exit is again the ring: a
  // search without visited marks would go round for ever.
  auto ring = [](BoardBuilder& b) {
    b.AddMapRoad({-1, 0}, {1, 0, 0});
    b.AddBlock({0, 0}, {Piece({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}})});
    b.AddBlock({1, 0}, {Piece({{-1, 0, 0}, {0, 1, 0}})});
    b.AddBlock({1, 1}, {Piece({{0, -1, 0}, {-1, 0, 0}})});
    b.AddBlock({0, 1}, {Piece({{1, 0, 0}, {0, -1, 0}})});
  };
  Build({2, 2}, ring);
  EXPECT_FALSE(Check());
  ASSERT_EQ(engine::LoggedLines().size(), 1u);
  EXPECT_TRUE(LoggedContaining("Level 'test level': the roads run round a closed loop through cell ("));
  EXPECT_FALSE(Check());
  EXPECT_EQ(engine::LoggedLines().size(), 1u) << "logged once per level";

  // With the junction's exit back to the map road listed first, the loop is
  // left at once and the search ends by itself.
  Build({2, 2}, [](BoardBuilder& b) {
    b.AddMapRoad({-1, 0}, {1, 0, 0});
    b.AddBlock({0, 0}, {Piece({{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}})});
    b.AddBlock({1, 0}, {Piece({{-1, 0, 0}, {0, 1, 0}})});
    b.AddBlock({1, 1}, {Piece({{0, -1, 0}, {-1, 0, 0}})});
    b.AddBlock({0, 1}, {Piece({{1, 0, 0}, {0, -1, 0}})});
  });
  engine::ClearLog();
  EXPECT_TRUE(Check());
  EXPECT_TRUE(engine::LoggedLines().empty());
}

TEST_F(CompletionTest, AMapRoadServingACellOffTheBoardNeverCompletes) {
  Build({2, 1}, [](BoardBuilder& b) {
    b.AddMapRoad({-1, 0}, {1, 0, 0});
    b.AddMapRoad({-1, 1}, {0, 1, 0});  // serves (-1, 2)
    b.AddBlock({0, 0}, {Piece({{-1, 0, 0}})});
  });
  EXPECT_TRUE(LoggedContaining("the map road at (-1, 1) serves cell (-1, 2), outside the board"));
  EXPECT_FALSE(Check());
}

}  // namespace
}  // namespace boardtest
