// The board's set-up, the resolution of a swipe and the turn cycle.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_fixture.hpp"

namespace boardtest {
namespace {

using tilepath::BoardTestPeer;
using tilepath::CommandQueue;
using tilepath::CommandType;

std::vector<CommandType> Types(const CommandQueue& queue) {
  std::vector<CommandType> types;
  for (const auto& command : queue) types.push_back(command->Type());
  return types;
}

constexpr CommandType kMove = CommandType::Move;
constexpr CommandType kRotate = CommandType::Rotate;
constexpr CommandType kStop = CommandType::Stop;

// --- set-up ---

class MapSetUpTest : public BoardTest {};

TEST_F(MapSetUpTest, ScenePositionsTruncateToCells) {
  struct Case {
    Vec3 position;
    IVec2 cell;
  };
  // Half a cell is taken off and the rest cut towards zero: 2.4 becomes 1.9 and so cell 1, and
  // 1.49 becomes 0.99 and so cell 0. Height plays no part, as the 7 shows.
  const std::vector<Case> cases = {
      {{2.5f, 0.0f, 3.5f}, {2, 3}},   {{0.5f, 0.0f, 0.5f}, {0, 0}},   {{2.4f, 0.0f, 3.5f}, {1, 3}},
      {{0.2f, 0.0f, 0.5f}, {0, 0}},  // -0.3 truncates towards zero
      {{-0.45f, 0.0f, 1.5f}, {0, 1}}, {{1.49f, 7.0f, 0.99f}, {0, 0}}, {{3.99f, 0.0f, 4.2f}, {3, 3}},
  };
  // Several cases share cells: each case is placed on a board of its own.
  for (const Case& c : cases) {
    Block* block = nullptr;
    Build({5, 5}, [&](BoardBuilder& b) { block = &b.AddBlockAt(c.position); });
    EXPECT_EQ(map().GetBlock(c.cell.x, c.cell.y), block)
        << c.position.x << ", " << c.position.z << " -> " << c.cell.x << ", " << c.cell.y;
  }
}

TEST_F(MapSetUpTest, TheLaterOfTwoBlocksOnOneCellIsStoredAndTheListsEmpty) {
  Block* earlier = nullptr;
  Block* later = nullptr;
  Build({3, 1}, [&](BoardBuilder& b) {
    earlier = &b.AddBlock({1, 0}, {}, false, "earlier");
    // 1.7 less a half is 1.2, so this block lands on cell 1 like the earlier one and replaces it
    // there.
    later = &b.AddBlockAt({1.7f, 0.0f, 0.5f}, {}, false, "later");
    b.AddRotor({0, 0});
    b.AddMapRoad({-1, 0}, {1, 0, 0});
  });
  EXPECT_EQ(map().GetBlock(1, 0), later);
  EXPECT_TRUE(map().startingBlocks.empty());
  EXPECT_TRUE(map().startingSpecialFields.empty());
  EXPECT_TRUE(map().startingMapRoads.empty());
  EXPECT_EQ(BoardTestPeer::MapRoads(map()).size(), 1u);
  EXPECT_NE(dynamic_cast<tilepath::Rotor*>(map().GetSpecialField(0, 0)), nullptr);

  // The block that lost its cell is still in the scene but no longer on the grid, so the swipe
  // moves the later block alone.
  map().Move({-1, 0});
  Settle();
  EXPECT_EQ(map().GetBlock(0, 0), later);
  EXPECT_TRUE(Near(earlier->GetObject().Position(), {1.5f, 0.0f, 0.5f})) << "off the grid, never moved";
}

TEST_F(MapSetUpTest, PiecesOutsideTheGridAreLeftOutWithOneLogLine) {
  Block* outside = nullptr;
  Build({3, 2}, [&](BoardBuilder& b) {
    outside = &b.AddBlock({3, 0}, {}, false, "stray");
    // -0.6 less a half is -1.1, which cuts to -1. A centre between -0.5 and 0.5 would still have
    // come out as column 0.
    b.AddBlockAt({-0.6f, 0.0f, 0.5f}, {}, false, "left of the board");
    b.AddRotor({1, 2});
    b.AddMapRoad({1, 3}, {0, 1, 0});  // serves (1, 4): not a border cell
    b.AddBlock({0, 0});
  });
  EXPECT_TRUE(
      LoggedContaining("Level 'test level': the block 'stray' lies outside the board, on cell (3, 0)"));
  EXPECT_TRUE(LoggedContaining("the block 'left of the board' lies outside the board, on cell (-1, 0)"));
  EXPECT_TRUE(LoggedContaining("the special field 'rotor(1,2)' lies outside the board, on cell (1, 2)"));
  EXPECT_TRUE(LoggedContaining("the map road at (1, 3) serves cell (1, 4), outside the board"));
  EXPECT_EQ(engine::LoggedLines().size(), 4u);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 2; ++y) EXPECT_NE(map().GetBlock(x, y), outside);
  }
  // The level plays on; its completion test treats the far served cell as
  // empty.
  map().Move({1, 0});
  Settle();
  EXPECT_EQ(CompletionTests(), 1);
  EXPECT_EQ(lvlCompleted_, 0);
  EXPECT_EQ(engine::LoggedLines().size(), 4u) << "nothing logged again";
}

TEST_F(MapSetUpTest, MapRoadLookupsTakeTheEarlierOfTwoOnOnePosition) {
  tilepath::MapRoad* first = nullptr;
  tilepath::MapRoad* second = nullptr;
  Block* block = nullptr;
  Build({2, 1}, [&](BoardBuilder& b) {
    first = &b.AddMapRoad({2, 0}, {-1, 0, 0});
    // The two differ in their level alone, so nothing but the order of adding can decide between
    // them.
    second = &b.AddMapRoad({2, 0}, {-1, 0, 1});
    block = &b.AddBlock({0, 0});
  });
  // The block slides to (1, 0), and slot 0, the right-hand side, looks at (2, 0). The scan has run
  // by the time Move returns.
  map().Move({1, 0});
  EXPECT_EQ(block->mapRoads[0].Get(), first);
  EXPECT_FALSE(block->mapRoads[1]) << "(-1, 0) holds no map road";

  // Once the earlier one is gone the later one is found.
  first->GetObject().Destroy();
  Settle();
  // Slots are filled again when a swipe moves something, so the block goes to the left edge and
  // back to have (2, 0) read once more. Settle in between is needed because a swipe during motion
  // is ignored.
  map().Move({-1, 0});
  Settle();
  map().Move({1, 0});
  EXPECT_EQ(block->mapRoads[0].Get(), second);
}

// --- move resolution ---

class MapMoveTest : public BoardTest {};

TEST_F(MapMoveTest, LeadingBlocksGoFirst) {
  Block* a = nullptr;
  Block* b = nullptr;
  Build({4, 1}, [&](BoardBuilder& builder) {
    a = &builder.AddBlock({0, 0});
    b = &builder.AddBlock({1, 0});
  });
  // b is handled before a and clears the way: b goes from 1 to 3, then a from 0 to 2. Handled the
  // other way round, a would find cell 1 taken and stay.
  map().Move({1, 0});
  EXPECT_EQ(Types(BoardTestPeer::Queue(*a)), (std::vector<CommandType>{kMove}))
      << "two Move records, the first already running";
  EXPECT_EQ(Types(BoardTestPeer::Queue(*b)), (std::vector<CommandType>{kMove}));
  // The grid runs ahead of the animation.
  EXPECT_EQ(map().GetBlock(3, 0), b);
  EXPECT_EQ(map().GetBlock(2, 0), a);
  EXPECT_EQ(map().GetBlock(0, 0), nullptr);
  EXPECT_EQ(map().GetBlock(1, 0), nullptr);
  EXPECT_LT(b->GetObject().Position().x, 1.6f);
  EXPECT_EQ(moveStarted_, 1);
  EXPECT_EQ(Block::MovingBlockCount(), 2);
  Settle();
  EXPECT_TRUE(Near(a->GetObject().Position(), {2.5f, 0.0f, 0.5f}));
  EXPECT_TRUE(Near(b->GetObject().Position(), {3.5f, 0.0f, 0.5f}));
  EXPECT_EQ(Block::MovingBlockCount(), 0);
}

TEST_F(MapMoveTest, TraversalOrderPerDirection) {
  // A column and a row of three blocks each with one free cell at both ends:
  // every block moves by one in every direction only if the leading block is
  // handled first.
  for (IVec2 d : {IVec2{1, 0}, IVec2{-1, 0}, IVec2{0, 1}, IVec2{0, -1}}) {
    std::vector<Block*> line;
    Build({5, 5}, [&](BoardBuilder& b) {
      for (int i = 1; i <= 3; ++i) line.push_back(&b.AddBlock(d.x != 0 ? IVec2{i, 2} : IVec2{2, i}));
    });
    map().Move(d);
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Start cell i + 1 plus the one nonzero component of the direction: for a swipe to the left,
      // block 0 goes from 1 to 0.
      const int along = static_cast<int>(i) + 1 + (d.x + d.y);
      const IVec2 cell = d.x != 0 ? IVec2{along, 2} : IVec2{2, along};
      EXPECT_EQ(map().GetBlock(cell.x, cell.y), line[i]) << d.x << "," << d.y << " block " << i;
    }
    Settle();
  }
}

TEST_F(MapMoveTest, ASwipeWhileBlocksMoveIsIgnored) {
  Block* block = nullptr;
  Build({4, 2}, [&](BoardBuilder& builder) { block = &builder.AddBlock({0, 0}); });
  map().Move({1, 0});
  Frames(3);
  // Row 1 is free, so the swipe would move the block if it were accepted. It must leave neither a
  // new grid cell nor an extra completion test.
  map().Move({0, 1});
  EXPECT_EQ(Block::MovingBlockCount(), 1);
  EXPECT_EQ(map().GetBlock(3, 0), block);
  EXPECT_EQ(LinesContaining("a swipe arrived while blocks were moving; it is ignored"), 1);
  Settle();
  EXPECT_EQ(CompletionTests(), 1);
  EXPECT_TRUE(Near(block->GetObject().Position(), {3.5f, 0.0f, 0.5f}));
}

TEST_F(MapMoveTest, ASwipeThatMovesNothingPublishesNothingButIsTested) {
  Block* a = nullptr;
  Build({4, 1}, [&](BoardBuilder& builder) {
    a = &builder.AddBlock({0, 0});
    builder.AddBlock({1, 0});
  });
  map().Move({-1, 0});
  EXPECT_EQ(moveStarted_, 0);
  EXPECT_FALSE(a->IsMoving());
  // A scan would have found the block on (1, 0) in slot 0, so an empty slot proves that none was
  // run.
  EXPECT_FALSE(a->neighbours[0]) << "no neighbour scan";
  EXPECT_TRUE(BoardTestPeer::Moved(map()));
  Frames(1);
  EXPECT_EQ(CompletionTests(), 1);
  EXPECT_EQ(moveCompleted_, 0) << "no post-move phase without motion";
}

TEST_F(MapMoveTest, PathsThroughRotorsAndStoppers) {
  struct Case {
    const char* name;
    std::function<void(BoardBuilder&)> fields;
    std::vector<CommandType> path;
    int distance;
  };
  // The block starts on cell 0 of a row of six. A path has one Move for each cell entered,
  // followed by the record of a rotor or stopper on that cell; a Stop also ends the path. The
  // distance counts the cells, so it equals the number of Moves.
  const std::vector<Case> cases = {
      {"free row", [](BoardBuilder&) {}, {kMove, kMove, kMove, kMove, kMove}, 5},
      {"rotor in the middle",
       [](BoardBuilder& b) {
         b.AddRotor({2, 0});
       },
       {kMove, kMove, kRotate, kMove, kMove, kMove},
       5},
      {"rotor on the last free cell",
       [](BoardBuilder& b) {
         b.AddRotor({5, 0});
       },
       {kMove, kMove, kMove, kMove, kMove, kRotate},
       5},
      {"stopper next to the block",
       [](BoardBuilder& b) {
         b.AddStopper({1, 0});
       },
       {kMove, kStop},
       1},
      {"rotor then stopper",
       [](BoardBuilder& b) {
         b.AddRotor({1, 0});
         b.AddStopper({3, 0});
       },
       {kMove, kRotate, kMove, kMove, kStop},
       3},
      {"after-move fields add nothing",
       [](BoardBuilder& b) {
         // Belts, teleporters and wrecking balls act in the passes after the slide, so the block
         // crosses or rests on them as if the cells were plain.
         b.AddBelt({1, 0}, {0, 1});
         b.AddTeleporters({2, 0}, {3, 0});
         b.AddWreckingBall({4, 0});
       },
       {kMove, kMove, kMove, kMove, kMove},
       5},
      {"static block ahead",
       [](BoardBuilder& b) {
         b.AddBlock({4, 0}, {}, true);
       },
       {kMove, kMove, kMove},
       3},
  };
  for (const Case& c : cases) {
    Build({6, 1}, [&](BoardBuilder& b) {
      b.AddBlock({0, 0});
      c.fields(b);
    });
    int distance = -1;
    const CommandQueue path = BoardTestPeer::MoveList(map(), 0, 0, {1, 0}, distance);
    EXPECT_EQ(Types(path), c.path) << c.name;
    EXPECT_EQ(distance, c.distance) << c.name;
    for (const auto& command : path) {
      if (command->Type() == kMove) {
        EXPECT_EQ(command->CommandingField(), nullptr) << c.name;
        // The cast relies on the type test just made. Moves of a swipe carry no field, while
        // Rotate and Stop name the field that caused them.
        EXPECT_EQ(static_cast<const tilepath::Move&>(*command).direction(), IVec2(1, 0)) << c.name;
      } else {
        EXPECT_NE(command->CommandingField(), nullptr) << c.name;
      }
    }
  }
}

TEST_F(MapMoveTest, StaticBlocksNeverMoveAndTwoBlocksQueueBeforeAStopper) {
  Block* lead = nullptr;
  Block* trail = nullptr;
  Block* wall = nullptr;
  Build({6, 2}, [&](BoardBuilder& b) {
    trail = &b.AddBlock({0, 0});
    lead = &b.AddBlock({1, 0});
    // The lead block stops on 4 although 5 is free, and the trailing one ends on 3, so it never
    // reaches the stopper and the sound is heard once.
    b.AddStopper({4, 0});
    wall = &b.AddBlock({0, 1}, {}, true);
  });
  map().Move({1, 0});
  EXPECT_EQ(map().GetBlock(4, 0), lead);
  EXPECT_EQ(map().GetBlock(3, 0), trail) << "stops in front of the leading block's destination";
  EXPECT_EQ(map().GetBlock(0, 1), wall);
  EXPECT_FALSE(wall->IsMoving());
  Settle();
  EXPECT_EQ(Plays("stopper"), 1);
  EXPECT_TRUE(Near(lead->GetObject().Position(), {4.5f, 0.0f, 0.5f}));
  EXPECT_TRUE(Near(trail->GetObject().Position(), {3.5f, 0.0f, 0.5f}));
}

TEST_F(MapMoveTest, TheNeighbourScanReadsTheFinalCells) {
  Block* mover = nullptr;
  Block* still = nullptr;
  Block* other = nullptr;
  tilepath::MapRoad* right = nullptr;
  Build({3, 2}, [&](BoardBuilder& b) {
    mover = &b.AddBlock({0, 0});
    still = &b.AddBlock({2, 1}, {}, true);
    other = &b.AddBlock({1, 1}, {}, true);
    right = &b.AddMapRoad({3, 0}, {-1, 0, 0});
    b.AddMapRoad({1, -1}, {0, 1, 0});
  });
  // Slots 0 to 3 look right, left, up and down. With the mover on (2, 0) that is (3, 0) outside
  // with a map road, (1, 0) empty, (2, 1) the static block and (2, -1) outside without one.
  map().Move({1, 0});
  // mover is scanned on (2, 0) while still sliding there.
  EXPECT_EQ(mover->mapRoads[0].Get(), right);
  EXPECT_FALSE(mover->neighbours[0]);
  EXPECT_FALSE(mover->neighbours[1]) << "(1, 0) is empty";
  EXPECT_EQ(mover->neighbours[2].Get(), still);
  EXPECT_FALSE(mover->mapRoads[3]) << "no map road below (2, 0)";
  EXPECT_EQ(still->neighbours[3].Get(), mover) << "blocks that did not move are scanned too";
  EXPECT_EQ(still->neighbours[1].Get(), other);
  EXPECT_EQ(other->neighbours[0].Get(), still);
  for (const auto& slot : BoardTestPeer::LastNeighbours(*still)) EXPECT_FALSE(slot);

  Settle();
  map().Move({-1, 0});  // blocked by nothing: mover goes back to (0, 0)
  // The second scan moves the old slots to the last records before filling them: what was read on
  // (2, 0) is kept, while above (0, 0) there is now nothing.
  EXPECT_EQ(BoardTestPeer::LastNeighbours(*mover)[2].Get(), still);
  EXPECT_EQ(mover->lastMapRoads[0].Get(), right);
  EXPECT_FALSE(mover->neighbours[2]);
}

TEST_F(MapMoveTest, EveryScanKeepsWhatTheScanBeforeRead) {
  // Five blocks, a static one and map roads on two sides, swiped every way
  // several times: after each swipe that moves something, every block on the
  // grid reads the blocks and map roads beside its cell, and its last records
  // are what it read after the swipe before.
  std::vector<std::pair<IVec2, tilepath::MapRoad*>> roads;
  Build({4, 3}, [&](BoardBuilder& b) {
    for (IVec2 cell : {IVec2{0, 0}, IVec2{1, 0}, IVec2{3, 1}, IVec2{0, 2}, IVec2{2, 2}}) b.AddBlock(cell);
    b.AddBlock({2, 1}, {}, true);
    for (int y = 0; y < 3; ++y) roads.push_back({{-1, y}, &b.AddMapRoad({-1, y}, {1, 0, 0})});
    roads.push_back({{1, 3}, &b.AddMapRoad({1, 3}, {0, -1, 0})});
  });
  const auto roadAt = [&](IVec2 position) -> const tilepath::MapRoad* {
    for (const auto& [at, road] : roads) {
      if (at == position) return road;
    }
    return nullptr;
  };
  struct Records {
    std::array<const Block*, 4> neighbours{};
    std::array<const tilepath::MapRoad*, 4> roads{};
  };
  std::map<const Block*, Records> before;  // empty records before the first scan
  int scans = 0;
  for (IVec2 d : {IVec2{1, 0}, IVec2{0, 1}, IVec2{-1, 0}, IVec2{0, -1}, IVec2{1, 0}, IVec2{0, 1},
                  IVec2{0, -1}, IVec2{-1, 0}, IVec2{-1, 0}, IVec2{0, 1}}) {
    // The stream fires inside Move, so an unchanged counter tells at once that the swipe moved
    // nothing. The kept records must then stay as they are for the next real scan.
    const int started = moveStarted_;
    map().Move(d);
    if (moveStarted_ == started) {
      Settle();
      continue;  // nothing moved, so nothing was scanned
    }
    ++scans;
    std::map<const Block*, Records> now;
    for (int x = 0; x < 4; ++x) {
      for (int y = 0; y < 3; ++y) {
        const Block* block = map().GetBlock(x, y);
        if (!block) continue;
        for (std::size_t i = 0; i < 4; ++i) {
          const IVec2 n = IVec2{x, y} + IVec2{Block::directions[i].x, Block::directions[i].y};
          // A slot looks either at a cell of the grid or at a position beyond it. Inside, the map
          // road must be empty; outside, the neighbour must be.
          const bool inside = n.x >= 0 && n.x < 4 && n.y >= 0 && n.y < 3;
          const std::string where = "swipe " + std::to_string(scans) + ", cell (" + std::to_string(x) + ", " +
                                    std::to_string(y) + "), slot " + std::to_string(i);
          EXPECT_EQ(block->neighbours[i].Get(), inside ? map().GetBlock(n.x, n.y) : nullptr) << where;
          EXPECT_EQ(block->mapRoads[i].Get(), inside ? nullptr : roadAt(n)) << where;
          // A block missing from the map gets empty records from operator[], which is right for
          // the first scan.
          EXPECT_EQ(BoardTestPeer::LastNeighbours(*block)[i].Get(), before[block].neighbours[i]) << where;
          EXPECT_EQ(block->lastMapRoads[i].Get(), before[block].roads[i]) << where;
          now[block].neighbours[i] = block->neighbours[i].Get();
          now[block].roads[i] = block->mapRoads[i].Get();
        }
      }
    }
    before = now;
    Settle();
  }
  EXPECT_GE(scans, 6) << "the swipes must move blocks to show anything";
}

// --- turn cycle ---

class MapTurnCycleTest : public BoardTest {};

TEST_F(MapTurnCycleTest, BeforeTheFirstSwipeNothingHappens) {
  Build({3, 1}, [&](BoardBuilder& b) { b.AddBlock({0, 0}); });
  // Thirty frames, half a second, pass without a swipe: standing still alone must not start the
  // completion test.
  Frames(30);
  EXPECT_EQ(CompletionTests(), 0);
  EXPECT_EQ(moveCompleted_ + moveStarted_ + lvlCompleted_, 0);
}

TEST_F(MapTurnCycleTest, MovingBlockCountReturnsToZeroAfterEveryMove) {
  // The board holds all five kinds of field the builder can add, so a miscounted start or end in
  // any of them that a block meets would leave the count off zero.
  Build({6, 6}, [&](BoardBuilder& b) {
    b.AddBlock({0, 0}, {Horizontal()});
    b.AddBlock({2, 3}, {Vertical()});
    b.AddBlock({5, 5}, {}, true);
    b.AddBlock({4, 1});
    b.AddBlock({1, 4});
    b.AddRotor({3, 0});
    b.AddRotor({2, 5}, -90.0f);
    b.AddStopper({5, 3});
    b.AddTeleporters({0, 2}, {4, 4});
    b.AddBelt({5, 0}, {0, 1});
    b.AddWreckingBall({0, 5});
    b.AddMapRoad({6, 2}, {-1, 0, 1});  // nothing ever reaches it: the level goes on
  });
  const std::vector<IVec2> swipes = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0},
                                     {0, 1}, {1, 0}, {-1, 0}, {0, -1}};
  int tests = 0;
  for (IVec2 d : swipes) {
    map().Move(d);
    Settle();
    ++tests;
    EXPECT_EQ(Block::MovingBlockCount(), 0) << d.x << "," << d.y;
    // Swipes that move nothing count too. Completing the level would switch the map off and freeze
    // this number.
    EXPECT_EQ(CompletionTests(), tests) << "one completion test per swipe";
    // Every block on the grid rests on its cell.
    for (int x = 0; x < 6; ++x) {
      for (int y = 0; y < 6; ++y) {
        if (const Block* block = map().GetBlock(x, y)) {
          EXPECT_FALSE(block->IsMoving());
          // The grid jumps ahead when a swipe begins, so agreement with the scene can be asked for
          // after settling and not before.
          EXPECT_EQ(SceneCell(*block), IVec2(x, y));
        }
      }
    }
  }
}

TEST_F(MapTurnCycleTest, OneCompletionTestPerSwipeAfterEveryPostMovePass) {
  // A belt carries the block onto a wrecking ball: the pass after the swipe
  // queues slide and removal, the next pass finds nothing.
  Build({4, 2}, [&](BoardBuilder& b) {
    b.AddBlock({0, 0});
    b.AddBelt({3, 0}, {0, 1});
    b.AddWreckingBall({3, 1});
    b.AddMapRoad({-1, 1}, {1, 0, 0});
  });
  // The swipe slides the block from 0 to 3 onto the belt, the belt takes it up to (3, 1), and the
  // wrecking ball there removes it.
  map().Move({1, 0});
  Settle();
  // The first pass follows the slide and starts the belt; the second follows the removal and finds
  // nothing to do.
  EXPECT_EQ(moveCompleted_, 2) << "one move completed per post-move pass";
  EXPECT_EQ(CompletionTests(), 1);
  EXPECT_EQ(completionTestsAtMoveCompleted_, (std::vector<int>{0, 0})) << "the test runs after the last pass";
  EXPECT_EQ(map().GetBlock(3, 1), nullptr);
  EXPECT_EQ(Plays("belt"), 1);
  EXPECT_EQ(Plays("wreck"), 1);
}

TEST_F(MapTurnCycleTest, TheCycleRunsOnTheFramesItShould) {
  Build({2, 1}, [&](BoardBuilder& b) { b.AddBlock({0, 0}); });
  map().Move({1, 0});
  Frames(1);
  // The flag lets the next update tell that motion has just ended: last frame something moved, now
  // nothing does.
  EXPECT_TRUE(BoardTestPeer::BlocksMovingLastFrame(map()));
  int frames = 1;
  // When the loop ends the block has come to rest but the map's update has not seen it, so exactly
  // one more frame is needed below.
  while (map().BlocksMoving()) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(moveCompleted_, 0) << "the end of motion is handled in the next update";
  EXPECT_EQ(CompletionTests(), 0);
  Frames(1);
  EXPECT_EQ(moveCompleted_, 1);
  EXPECT_EQ(CompletionTests(), 1);
  EXPECT_EQ(lvlCompleted_, 1) << "a board without map roads is complete";
  EXPECT_FALSE(map().Enabled());
}

TEST_F(MapTurnCycleTest, NoSignalAfterTheLevelIsCompleted) {
  Block* middle = nullptr;
  Build({3, 1}, [&](BoardBuilder& b) {
    b.AddMapRoad({-1, 0}, {1, 0, 0});
    b.AddMapRoad({3, 0}, {-1, 0, 0});
    // The two static blocks and the middle one already form a road from one map road to the other,
    // so the level is complete from the start and a test is all it needs.
    b.AddBlock({0, 0}, {Horizontal()}, true);
    middle = &b.AddBlock({1, 0}, {Horizontal()});
    b.AddBlock({2, 0}, {Horizontal()}, true);
  });
  map().Move({0, 1});  // nothing can move, but the swipe is tested
  Frames(1);
  ASSERT_EQ(lvlCompleted_, 1);
  EXPECT_FALSE(map().Enabled());
  // Something still moving afterwards changes nothing.
  middle->EnqueueCommand(std::make_shared<tilepath::Move>(CommandType::Move, nullptr, IVec2{0, 1}));
  // One slide takes about 12 frames, so it ends well within these 60. The block finishes by
  // itself, but the switched-off map no longer watches for the end of motion and sends nothing.
  Frames(60);
  EXPECT_FALSE(middle->IsMoving());
  EXPECT_EQ(lvlCompleted_, 1);
  EXPECT_EQ(moveCompleted_, 0);
  EXPECT_EQ(CompletionTests(), 1);
}

}  // namespace
}  // namespace boardtest
