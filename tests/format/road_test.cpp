// Road pieces, their queries on a block, and map roads.
#include "format/road.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "board/block.hpp"
#include "board/board_fixture.hpp"
#include "board/map_road.hpp"

namespace {

using engine::IVec3;
using tilepath::Block;
using tilepath::Road;

// The argument is the direction of travel, so the end that receives it points the other way on the
// same level: moving by (1, 0, 0) needs an end (-1, 0, 0).
TEST(RoadHasRoadFrom, FindsTheFirstPieceWithTheReceivingEnd) {
  const Road straight{{{1, 0, 0}, {-1, 0, 0}}};
  const Road bridge{{{1, 0, 1}, {-1, 0, 1}}};
  const Road corner{{{0, 1, 0}, {-1, 0, 0}}};
  struct Case {
    std::vector<Road> roads;
    IVec3 fromDir;
    int expected;  // index into roads, -1 for none
  };
  const std::vector<Case> cases = {
      {{straight}, {1, 0, 0}, 0},          // from the left
      {{straight}, {-1, 0, 0}, 0},         // from the right
      {{straight}, {0, 1, 0}, -1},         // from below: no end there
      {{bridge}, {-1, 0, 1}, 0},           // levels must match
      {{bridge}, {-1, 0, 0}, -1},          // ...
      {{straight, corner}, {1, 0, 0}, 0},  // both receive: the earlier piece
      {{corner, straight}, {1, 0, 0}, 0},  // ...
      {{bridge, corner}, {1, 0, 0}, 1},    // the first that receives
      {{}, {1, 0, 0}, -1},                 // no pieces
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Block block;
    block.roads = cases[i].roads;
    const Road* found = block.HasRoadFrom(cases[i].fromDir);
    // Compares addresses, not contents: the result must point into this block's own list. The
    // pointer is taken after the roads are assigned, since assigning may move them.
    const Road* expected =
        cases[i].expected < 0 ? nullptr : &block.roads[static_cast<std::size_t>(cases[i].expected)];
    EXPECT_EQ(found, expected) << "case " << i;
  }
}

// The argument is again a direction of travel: (1, 0, 0) removes each (-1, 0, 0) and leaves an end
// (1, 0, 0) alone. The remaining ends keep their order.
TEST(RoadGetEndsExcept, DropsEveryCopyOfTheEntryEnd) {
  struct Case {
    std::vector<IVec3> ends;
    IVec3 exceptEnd;
    std::vector<IVec3> expected;
  };
  const std::vector<Case> cases = {
      {{{-1, 0, 0}, {0, 1, 0}}, {1, 0, 0}, {{0, 1, 0}}},
      {{{-1, 0, 0}}, {1, 0, 0}, {}},
      {{{0, 1, 0}, {0, -1, 0}}, {1, 0, 0}, {{0, 1, 0}, {0, -1, 0}}},  // not received: all ends
      {{{-1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}}, {1, 0, 0}, {{0, 1, 0}, {1, 0, 0}}},
      {{{-1, 0, 1}, {1, 0, 0}}, {1, 0, 0}, {{-1, 0, 1}, {1, 0, 0}}},  // another level is another end
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Road road{cases[i].ends};
    EXPECT_EQ(road.GetEndsExcept(cases[i].exceptEnd), cases[i].expected) << "case " << i;
    EXPECT_EQ(road.Ends(), cases[i].ends) << "the piece itself is unchanged, case " << i;
  }
}

// With the flag true, (x, y) becomes (-y, x); with false it becomes (y, -x). The third component
// stays: (0, 1, 1) turns left into (-1, 0, 1) and right into (1, 0, 1).
TEST(RoadRotateRoads, QuarterTurnsKeepTheLevel) {
  struct Case {
    IVec3 before;
    IVec3 left;
    IVec3 right;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 1, 0}, {0, -1, 0}},
      {{0, 1, 1}, {-1, 0, 1}, {1, 0, 1}},
      {{-1, 0, 0}, {0, -1, 0}, {0, 1, 0}},
      {{0, -1, 1}, {1, 0, 1}, {-1, 0, 1}},
  };
  for (const Case& c : cases) {
    Block block;
    block.roads = {Road{{c.before}}};
    tilepath::BoardTestPeer::RotateRoads(block, true);
    EXPECT_EQ(block.roads[0].ends[0], c.left);
    tilepath::BoardTestPeer::RotateRoads(block, false);
    EXPECT_EQ(block.roads[0].ends[0], c.before) << "left then right restores";
    // The block is back at its starting position here, so this call shows a single right turn.
    tilepath::BoardTestPeer::RotateRoads(block, false);
    EXPECT_EQ(block.roads[0].ends[0], c.right);
  }
}

TEST(RoadRotateRoads, CornerPieceAndFourTurns) {
  Block block;
  block.roads = {Road{{{1, 0, 0}, {0, 1, 0}}}, Road{{{0, -1, 1}}}};
  tilepath::BoardTestPeer::RotateRoads(block, true);
  EXPECT_EQ(block.roads[0].ends, (std::vector<IVec3>{{0, 1, 0}, {-1, 0, 0}}));
  tilepath::BoardTestPeer::RotateRoads(block, false);
  tilepath::BoardTestPeer::RotateRoads(block, false);
  // One turn left and two right leave one turn right in all, applied to each end in place: (1, 0,
  // 0) is now (0, -1, 0).
  EXPECT_EQ(block.roads[0].ends, (std::vector<IVec3>{{0, -1, 0}, {1, 0, 0}}));
  // Completes four right turns counted from the position after the left turn less one, which is
  // the start.
  for (int i = 0; i < 3; ++i) tilepath::BoardTestPeer::RotateRoads(block, false);
  EXPECT_EQ(block.roads[0].ends, (std::vector<IVec3>{{1, 0, 0}, {0, 1, 0}})) << "four turns the same way";
  EXPECT_EQ(block.roads[1].ends, (std::vector<IVec3>{{0, -1, 1}}));

  // A block without pieces has nothing to turn and must stay that way.
  Block bare;
  tilepath::BoardTestPeer::RotateRoads(bare, true);
  EXPECT_TRUE(bare.roads.empty());
}

TEST(MapRoadQueries, ServedCellAndConnection) {
  tilepath::MapRoad road;
  road.mapPosition = {2, -1};
  road.end = {0, 1, 0};
  // The served cell is the road's position plus the x and y of its end: (2, -1) plus (0, 1) gives
  // (2, 0).
  EXPECT_EQ(road.ServedCell(), engine::IVec2(2, 0));
  // A block's end connects when it points back at the road on the same level; the next two checks
  // break first the level, then the direction.
  EXPECT_TRUE(road.IsConnectedWith({0, -1, 0}));
  EXPECT_FALSE(road.IsConnectedWith({0, -1, 1}));
  EXPECT_FALSE(road.IsConnectedWith({0, 1, 0}));
}

}  // namespace
