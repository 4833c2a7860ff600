// The post-move phase: conveyor belts, teleporters and wrecking balls acting
// on blocks that have come to rest.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/board_fixture.hpp"

namespace boardtest {
namespace {

using tilepath::BoardTestPeer;
using tilepath::Map;

// Puts blocks and fields on small grids, sets them going, and compares where each block stands on
// the grid with where it stands in the scene. Some tests call a single pass directly through
// BoardTestPeer, which shows its effect before any frame runs; the others swipe with Move and let
// Settle run the board to rest. Counts of sounds, log lines, passes and completion tests then tell
// how often each field acted. The grid changes at once while the scene catches up over later
// frames, so both are checked.
std::string CellName(IVec2 cell) { return std::to_string(cell.x) + "," + std::to_string(cell.y); }

// Where each listed block stands on the grid, by name; "-" for off the grid
// (and for a block that is gone).
std::vector<std::string> Cells(const Map& map, const std::vector<const Block*>& blocks, IVec2 size) {
  std::vector<std::string> cells;
  for (const Block* block : blocks) {
    std::string where = "-";
    // A null block skips the search and keeps "-". The pointers are only compared, never
    // dereferenced. The scan does not stop at a match, so a block found on two cells would be
    // reported at the later one.
    for (int x = 0; block && x < size.x; ++x) {
      for (int y = 0; y < size.y; ++y) {
        if (map.GetBlock(x, y) == block) where = CellName({x, y});
      }
    }
    cells.push_back(where);
  }
  return cells;
}

using Names = std::vector<std::string>;

class BeltWorldTest : public BoardTest {};

TEST_F(BeltWorldTest, OnePassRidesEveryBlockAlongItsBelts) {
  // The entries of `cells` and `queued` follow the order in which the layout pushes its blocks.
  struct Case {
    std::string name;
    std::function<void(BoardBuilder&, std::vector<const Block*>&)> layout;
    Names cells;              // after the pass
    std::vector<int> queued;  // records queued per block (the first one running)
  };
  const std::vector<Case> cases = {
      {"chain to the right",
       [](BoardBuilder& b, auto& blocks) {
         // One pass carries the block over all three belts, (1, 0) to (4, 0), and leaves one
         // record for each belt.
         for (int x = 1; x <= 3; ++x) b.AddBelt({x, 0}, {1, 0});
         blocks.push_back(&b.AddBlock({1, 0}));
       },
       {"4,0"},
       {3}},
      {"chain to the left",
       [](BoardBuilder& b, auto& blocks) {
         // The mirror image of the case above, with the belts also added in the order of travel.
         for (int x = 3; x >= 1; --x) b.AddBelt({x, 0}, {-1, 0});
         blocks.push_back(&b.AddBlock({3, 0}));
       },
       {"0,0"},
       {3}},
      {"belt out of the grid",
       [](BoardBuilder& b, auto& blocks) {
         // The grid is 5 wide, so this belt points to column 5, which does not exist.
         b.AddBelt({4, 0}, {1, 0});
         blocks.push_back(&b.AddBlock({4, 0}));
       },
       {"4,0"},
       {0}},
      {"belt onto a block",
       [](BoardBuilder& b, auto& blocks) {
         b.AddBelt({1, 0}, {1, 0});
         blocks.push_back(&b.AddBlock({1, 0}));
         // This block stands on no belt, so cell (2, 0) never becomes free for the one behind.
         blocks.push_back(&b.AddBlock({2, 0}, {}, true));
       },
       {"1,0", "2,0"},
       {0, 0}},
      {"the front block makes room in the first walk",
       [](BoardBuilder& b, auto& blocks) {
         // The rear block can enter (2, 0) only after the front one has left for (3, 0). It then
         // stands on the second belt but goes no further, because (3, 0) is taken, so each block
         // has one record.
         b.AddBelt({1, 0}, {1, 0});
         b.AddBelt({2, 0}, {1, 0});
         blocks.push_back(&b.AddBlock({1, 0}));
         blocks.push_back(&b.AddBlock({2, 0}));
       },
       {"2,0", "3,0"},
       {1, 1}},
      {"teleporters and wrecking balls do nothing here",
       [](BoardBuilder& b, auto& blocks) {
         b.AddTeleporters({0, 0}, {3, 0});
         b.AddWreckingBall({2, 0});
         blocks.push_back(&b.AddBlock({0, 0}));
         blocks.push_back(&b.AddBlock({2, 0}));
       },
       {"0,0", "2,0"},
       {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<const Block*> blocks;
    Build(
        {5, 1}, [&](BoardBuilder& b) { c.layout(b, blocks); }, Map::kBeltWorldID);
    // Called without a swipe, and the grid is read before any frame runs: the blocks already hold
    // their final cells there.
    BoardTestPeer::UseConveyorBelts(map());
    EXPECT_EQ(Cells(map(), blocks, {5, 1}), c.cells) << c.name;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      // The running record is no longer in the queue, so a moving block counts one more. Three
      // belts give 2 waiting + 1 running = 3.
      const int queued =
          static_cast<int>(BoardTestPeer::Queue(*blocks[i]).size()) + (blocks[i]->IsMoving() ? 1 : 0);
      EXPECT_EQ(queued, c.queued[i]) << c.name << ", block " << i;
    }
    // Lets the queued slides play out, after which the scene must agree with the grid.
    Settle();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(Cells(map(), {blocks[i]}, {5, 1})[0], c.cells[i])
          << "a second pass changes nothing, " << c.name;
      EXPECT_EQ(CellName(SceneCell(*blocks[i])), c.cells[i]) << c.name;
    }
    // In the belt world a blocked belt, or one leading out of the grid, is passed over without a
    // log line.
    EXPECT_TRUE(engine::LoggedLines().empty()) << c.name;
  }
}

TEST_F(BeltWorldTest, OnlyTheBeltsRunWhenMotionEnds) {
  // The same board in the belt world and in another world.
  for (const int world : {Map::kBeltWorldID, 1}) {
    const Block* rider = nullptr;
    const Block* wrecked = nullptr;
    Build(
        {4, 2},
        [&](BoardBuilder& b) {
          rider = &b.AddBlock({0, 0});
          wrecked = &b.AddBlock({0, 1});
          b.AddTeleporters({3, 0}, {2, 1});
          b.AddWreckingBall({3, 1});
        },
        world);
    // Both blocks slide to column 3: the rider onto the teleporter at (3, 0), the other onto the
    // wrecking ball at (3, 1), crossing the partner teleporter at (2, 1) without being sent.
    map().Move({1, 0});
    Settle();
    if (world == Map::kBeltWorldID) {
      EXPECT_EQ(Cells(map(), {rider, wrecked}, {4, 2}), (Names{"3,0", "3,1"}));
      EXPECT_EQ(Plays("teleporter") + Plays("wreck"), 0);
    } else {
      // Only the rider is looked up, since the other block has been wrecked.
      EXPECT_EQ(Cells(map(), {rider}, {4, 2}), (Names{"3,0"})) << "sent to (2, 1) and back after the removal";
      EXPECT_EQ(Plays("teleporter"), 2);
      EXPECT_EQ(Plays("wreck"), 1);
    }
    // One swipe gives one completion test in both worlds, even where the removal causes a second
    // pass.
    EXPECT_EQ(CompletionTests(), 1);
  }
}

TEST_F(BeltWorldTest, AClosedLoopOfBeltsStopsAfterOneRound) {
  // (0, 0) right, (1, 0) up, (1, 1) left, (0, 1) down: a ring the block
  // would ride for ever.
  for (const int world : {Map::kBeltWorldID, 0}) {
    const Block* block = nullptr;
    Build(
        {2, 2},
        [&](BoardBuilder& b) {
          b.AddBelt({0, 0}, {1, 0});
          b.AddBelt({1, 0}, {0, 1});
          b.AddBelt({1, 1}, {-1, 0});
          b.AddBelt({0, 1}, {0, -1});
          block = &b.AddBlock({0, 1});
          b.AddMapRoad({-1, 0}, {1, 0, 1});
        },
        world);
    map().Move({0, -1});  // onto (0, 0)
    // Settle returns the frames it took, so a bound on them shows that the ride ended.
    const int frames = Settle();
    EXPECT_LT(frames, 300) << world;
    EXPECT_EQ(Cells(map(), {block}, {2, 2}), (Names{"0,1"}))
        << "round to (0, 1), then stopped, world " << world;
    // The belts at (0, 0), (1, 0) and (1, 1) each act once. The one at (0, 1) would lead back to
    // (0, 0), where the round began, and does not act.
    EXPECT_EQ(Plays("belt"), 3) << world;
    EXPECT_EQ(CompletionTests(), 1) << world;
    EXPECT_EQ(LinesContaining("a closed loop of conveyor belts runs through cell (0, 0)"), 1) << world;

    // The next swipe rides the ring once more.
    map().Move({0, -1});
    Settle();
    EXPECT_EQ(Cells(map(), {block}, {2, 2}), (Names{"0,1"})) << world;
    // The count runs on from the first swipe: 3 + 3.
    EXPECT_EQ(Plays("belt"), 6) << world;
    EXPECT_EQ(CompletionTests(), 2) << world;
  }
}

class PostMoveFieldsTest : public BoardTest {};

TEST_F(PostMoveFieldsTest, TeleporterPairsActOncePerPass) {
  for (const bool both : {false, true}) {
    const Block* a = nullptr;
    const Block* b = nullptr;
    std::pair<tilepath::Teleporter*, tilepath::Teleporter*> pair;
    Build({5, 4}, [&](BoardBuilder& builder) {
      pair = builder.AddTeleporters({1, 1}, {4, 3}, 7);
      a = &builder.AddBlock({1, 1});
      if (both) b = &builder.AddBlock({4, 3});
    });
    BoardTestPeer::UsePostMoveFields(map());
    EXPECT_EQ(map().GetBlock(4, 3), a);
    // `b` is null in the first round, so the same line checks that the cell is empty there and
    // that the two blocks have changed places in the second.
    EXPECT_EQ(map().GetBlock(1, 1), b);
    EXPECT_TRUE(Near(a->GetObject().Position(), {4.5f, 0.0f, 3.5f}));
    EXPECT_EQ(pair.first->ps->PlayCount(), 1) << "the sending teleporter acts";
    // With both cells full each teleporter acts once. If an arriving block were sent on again in
    // the same pass, the counts would be higher and the blocks would be back where they began.
    EXPECT_EQ(pair.second->ps->PlayCount(), both ? 1 : 0) << "the partner only sends a block of its own";
    EXPECT_EQ(Plays("teleporter"), both ? 2 : 1);
    if (both) {
      EXPECT_TRUE(Near(b->GetObject().Position(), {1.5f, 0.0f, 1.5f}));
    }
    EXPECT_FALSE(map().BlocksMoving()) << "teleports end inside the pass";
  }
}

TEST_F(PostMoveFieldsTest, AWreckingBallTakesTheBlockOffTheGridAtOnce) {
  Block* block = nullptr;
  Build({3, 1}, [&](BoardBuilder& b) {
    block = &b.AddBlock({0, 0});
    b.AddWreckingBall({2, 0});
    b.AddMapRoad({3, 0}, {-1, 0, 0});
  });
  // The reference turns false when the block is destroyed, which a raw pointer could not show.
  const engine::Ref<Block> ref(block);
  map().Move({1, 0});
  while (map().BlocksMoving()) Frames(1);
  Frames(1);  // the pass
  EXPECT_EQ(moveCompleted_, 1);
  EXPECT_EQ(map().GetBlock(2, 0), nullptr) << "the grid forgets it now";
  EXPECT_TRUE(ref);
  // The cell is free already, but the board must still count as busy, or the next step could begin
  // before the block is gone.
  EXPECT_TRUE(map().BlocksMoving()) << "busy while the removal waits";
  Frames(15);
  EXPECT_FALSE(ref);
  Settle();
  EXPECT_EQ(moveCompleted_, 2) << "another pass after the removal";
  // Two passes but one completion test.
  EXPECT_EQ(CompletionTests(), 1);
}

TEST_F(PostMoveFieldsTest, ABeltQueuesAheadOfTheFieldsItCarriesOnto) {
  struct Case {
    // Each case swipes the block from (0, 0) to the belt at (2, 0), which carries it up to (2, 1),
    // where the field under test lies.
    std::string name;
    std::function<void(BoardBuilder&)> fields;
    std::string cell;  // where the block ends on the grid; "-" when it is gone
    int teleports;
    int wrecks;
  };
  const std::vector<Case> cases = {
      {"onto a wrecking ball",
       [](BoardBuilder& b) {
         b.AddWreckingBall({2, 1});
       },
       "-", 0, 1},
      {"along two belts",
       [](BoardBuilder& b) {
         b.AddBelt({2, 1}, {0, 1});
       },
       "2,2", 0, 0},
      // The slide makes another pass run, which finds the block resting on
      // the partner and sends it back.
      {"onto a teleporter",
       [](BoardBuilder& b) {
         // The block goes from (2, 1) to (0, 2) and then back to (2, 1), which makes two
         // teleports.
         b.AddTeleporters({2, 1}, {0, 2});
       },
       "2,1", 2, 0},
  };
  for (const Case& c : cases) {
    Block* block = nullptr;
    Build({3, 3}, [&](BoardBuilder& b) {
      block = &b.AddBlock({0, 0});
      b.AddBelt({2, 0}, {0, 1});
      c.fields(b);
    });
    // One of the cases destroys the block. The reference then yields null, which Cells reports as
    // "-", and the scene check below tests it before dereferencing.
    const engine::Ref<Block> ref(block);
    map().Move({1, 0});
    Settle();
    EXPECT_EQ(Cells(map(), {ref.Get()}, {3, 3})[0], c.cell) << c.name;
    EXPECT_EQ(ref ? CellName(SceneCell(*ref)) : "-", c.cell) << c.name;
    EXPECT_EQ(Plays("wreck"), c.wrecks) << c.name;
    EXPECT_EQ(Plays("teleporter"), c.teleports) << c.name;
    // The count is shared by all blocks, so a block destroyed while counted as moving would leave
    // it above zero.
    EXPECT_EQ(Block::MovingBlockCount(), 0) << c.name;
  }
}

TEST_F(PostMoveFieldsTest, ABlockLeftOnATeleporterGoesBackOnTheNextPass) {
  const Block* traveller = nullptr;
  Build({5, 2}, [&](BoardBuilder& b) {
    b.AddTeleporters({4, 0}, {0, 1});
    b.AddWreckingBall({4, 1});
    traveller = &b.AddBlock({0, 0});
    // Starts at (1, 1) and slides away to the ball, which leaves (0, 1) free for the traveller to
    // arrive on.
    b.AddBlock({1, 1}, {}, false, "doomed");
  });
  map().Move({1, 0});  // traveller onto T1 (4, 0), doomed onto the ball (4, 1)
  Settle();
  EXPECT_EQ(map().GetBlock(4, 0), traveller) << "teleported to (0, 1), then back when the removal ended";
  EXPECT_EQ(Plays("teleporter"), 2);
  // One pass after the swipe and one after the removal. A teleport alone starts no further pass,
  // otherwise the traveller would go back and forth without end.
  EXPECT_EQ(moveCompleted_, 2);
}

TEST_F(PostMoveFieldsTest, FaultyBeltsAndTeleportersLeaveTheBlockWithOneLogLine) {
  struct Case {
    std::string name;
    std::function<void(BoardBuilder&)> layout;
    int stays;  // the column the block stays in
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"belt onto a block",
       [](BoardBuilder& b) {
         b.AddBelt({2, 0}, {1, 0});
         // The wall stops the swiped block at (2, 0), right on the belt, and also fills the cell
         // that the belt points to.
         b.AddBlock({3, 0}, {}, true, "wall");
       },
       2, "the conveyor belt on cell (2, 0) pushes its block onto the occupied cell (3, 0); the block stays"},
      {"belt out of the board",
       [](BoardBuilder& b) {
         b.AddBelt({3, 0}, {1, 0});
       },
       3, "the conveyor belt on cell (3, 0) points out of the board; its block stays"},
      {"teleporter partner off the board",
       [](BoardBuilder& b) {
         auto pair = b.AddTeleporters({3, 0}, {1, 0});
         // Moved during the layout, so the partner stands at column 7 of a board 4 wide when the
         // board is created.
         pair.second->GetObject().SetLocalPosition({7.5f, 0.0f, 0.5f});
       },
       3, "the partner of the teleporter on cell (3, 0) stands outside the board, on cell (7, 0)"},
  };
  for (const Case& c : cases) {
    const Block* block = nullptr;
    Build({4, 1}, [&](BoardBuilder& b) {
      block = &b.AddBlock({0, 0});
      c.layout(b);
      b.AddMapRoad({-1, 0}, {1, 0, 1});
    });
    // The second swipe finds the block already at the end of its slide. The message must still be
    // there only once afterwards.
    for (int swipe = 0; swipe < 2; ++swipe) {
      map().Move({1, 0});
      Settle();
    }
    Frames(30);  // the second swipe moved nothing: the block's nudge is over
    EXPECT_EQ(map().GetBlock(c.stays, 0), block) << c.name;
    EXPECT_TRUE(Near(block->GetObject().Position(), CellCentre({c.stays, 0}))) << c.name;
    EXPECT_EQ(LinesContaining(c.logged), 1) << c.name;
    // A field that cannot carry its block makes no sound either.
    EXPECT_EQ(Plays("belt") + Plays("teleporter"), 0) << c.name;
    EXPECT_EQ(Block::MovingBlockCount(), 0) << c.name;
  }
}

}  // namespace
}  // namespace boardtest
