// A block's state, its command execution and its motion.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/board_fixture.hpp"

namespace boardtest {
namespace {

using tilepath::BoardTestPeer;
using tilepath::CommandPtr;
using tilepath::CommandQueue;
using tilepath::CommandType;

// The null commanding field marks plain movement, the same form the map gives the Move records it
// plans for a swipe, so a test can feed a block by hand.
CommandPtr Slide(IVec2 direction) {
  return std::make_shared<tilepath::Move>(CommandType::Move, nullptr, direction);
}

class BlockStateTest : public BoardTest {};

TEST_F(BlockStateTest, AFreshBlockIsIdleWithEmptyRecords) {
  Block* block = nullptr;
  Build({3, 1}, [&](BoardBuilder& b) { block = &b.AddBlock({1, 0}, {Horizontal()}); });
  EXPECT_FALSE(block->IsMoving());
  // The count is static and outlives a scene, so a value left over from an earlier test would show
  // here, before this block has moved.
  EXPECT_EQ(Block::MovingBlockCount(), 0);
  EXPECT_TRUE(BoardTestPeer::Queue(*block).empty());
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(block->neighbours[i]);
    EXPECT_FALSE(block->mapRoads[i]);
    EXPECT_FALSE(block->lastMapRoads[i]);
    EXPECT_FALSE(BoardTestPeer::LastNeighbours(*block)[i]);
  }
}

TEST_F(BlockStateTest, EqualityFollowsTheSceneObject) {
  Block* a = nullptr;
  Block* b = nullptr;
  Build({3, 1}, [&](BoardBuilder& builder) {
    a = &builder.AddBlock({0, 0});
    b = &builder.AddBlock({2, 0});
  });
  const engine::Ref<Block> first(a);
  const engine::Ref<Block> again(a);
  EXPECT_TRUE(a->Equals(again));
  EXPECT_TRUE(first == again);
  EXPECT_FALSE(a->Equals(engine::Ref<Block>(b)));

  const engine::Ref<Block> gone(b);
  b->GetObject().Destroy();
  Frames(1);
  EXPECT_TRUE(gone == engine::Ref<Block>()) << "a removed block equals an absent one";
  EXPECT_FALSE(a->Equals(gone));
}

class BlockCommandTest : public BoardTest {
 protected:
  // Steps frames until the block is idle; returns how many it took.
  int RunUntilIdle(const Block& block, int limit = 600) {
    // The limit of 600 frames is ten seconds at 60 fps and keeps a block that never stops from
    // hanging the run. The block is read after every frame, so it must not be removed on the way.
    int frames = 0;
    while (block.IsMoving() && frames < limit) {
      Frames(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(BlockCommandTest, TwoSlidesEndWithOneConnectionCheck) {
  Block* mover = nullptr;
  Block* wall = nullptr;
  Build({4, 1}, [&](BoardBuilder& b) {
    mover = &b.AddBlock({0, 0}, {Horizontal()});
    wall = &b.AddBlock({3, 0}, {Horizontal()}, true);
  });
  // As a scan would have left it: the static block is the new right-hand
  // neighbour.
  mover->SetNeighbours({engine::Ref<Block>(wall), nullptr, nullptr, nullptr}, {});

  mover->IssueCommands(CommandQueue{Slide({1, 0}), Slide({1, 0})});
  EXPECT_TRUE(mover->IsMoving());
  EXPECT_EQ(Block::MovingBlockCount(), 1);
  EXPECT_GT(mover->GetObject().Position().x, 0.5f) << "the first step runs inside the call";

  const int frames = RunUntilIdle(*mover);
  // Two cells at 5 cells per second: 0.4 s, 24 frames, plus the frame whose
  // arrival test ends each slide.
  EXPECT_GE(frames, 23);
  // The step taken inside IssueCommands can save one of the 24 frames, hence 23 as the lower
  // bound, and an arrival frame for each of the two slides gives 26 as the upper one.
  EXPECT_LE(frames, 26);
  EXPECT_TRUE(Near(mover->GetObject().Position(), Vec3(2.5f, 0.0f, 0.5f)));
  EXPECT_EQ(Block::MovingBlockCount(), 0);
  // The mover rests on cell 2 and the wall on cell 3, so their horizontal roads meet. With the
  // default set-up an effect stays in the list once played, so a second check would have left a
  // second entry.
  EXPECT_EQ(PlayedEffects().size(), 1u) << "the empty queue ran the connection check once";
  EXPECT_EQ(Plays("Connection"), 1);
}

TEST_F(BlockCommandTest, ARotorTurnsRoadsAndGoesOnInTheSameFrame) {
  Block* block = nullptr;
  Build({4, 1}, [&](BoardBuilder& b) {
    block = &b.AddBlock({0, 0}, {Horizontal()});
    b.AddRotor({1, 0}, 90.0f);
  });
  map().Move({1, 0});
  ASSERT_EQ(BoardTestPeer::Queue(*block).size(), 3u) << "Rotate, Move, Move still to come";

  // A slide covers 5 / 60 = 0.083 cells a frame, so the rotor one cell away is reached after about
  // 12 frames; the guard ends the loop if it never sounds.
  int guard = 0;
  while (Plays("rotor") == 0 && guard++ < 60) Frames(1);
  ASSERT_EQ(Plays("rotor"), 1);
  // In the frame the rotor's record ran: the roads are turned, and the next
  // slide has already taken its first step past the rotor's centre.
  EXPECT_EQ(block->roads[0].ends, (std::vector<IVec3>{{0, 1, 0}, {0, -1, 0}}));
  // From the rotor's centre at 1.5 one step leads to 1.583, so the window from 1.5 to 1.6 admits
  // one step and excludes two.
  EXPECT_GT(block->GetObject().Position().x, 1.5f);
  EXPECT_LT(block->GetObject().Position().x, 1.6f);
  // The roads turn at once but the drawn rotation follows at 10 degrees a frame, so here it must
  // lie strictly between start and end.
  EXPECT_GT(engine::Angle(block->GetObject().Rotation(), engine::kIdentity), 0.0f);
  EXPECT_LT(engine::Angle(block->GetObject().Rotation(), engine::kIdentity), 90.0f);

  Frames(9);  // 90 degrees at 600 degrees per second: 0.15 s
  const Vec3 right = block->GetObject().Rotation() * Vec3(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(right.x, 0.0f, 1e-5f);
  EXPECT_NEAR(right.z, -1.0f, 1e-5f) << "a positive turn about y is clockwise seen from above";
  EXPECT_TRUE(block->IsMoving()) << "the turn ended before the slide";
  Settle();
  EXPECT_TRUE(Near(block->GetObject().Position(), Vec3(3.5f, 0.0f, 0.5f)));
}

TEST_F(BlockCommandTest, TurnDirectionFollowsTheSignedAngleAboutTheVerticalAxis) {
  struct Case {
    float degrees;
    IVec3 turnedEnd;  // where the end (1, 0, 0) goes
  };
  const std::vector<Case> cases = {
      {90.0f, {0, -1, 0}},    // clockwise: right
      {-90.0f, {0, 1, 0}},    // anticlockwise: left
      {270.0f, {0, 1, 0}},    // the same turn as -90
      {-270.0f, {0, -1, 0}},  // the same turn as +90
  };
  for (const Case& c : cases) {
    Block* block = nullptr;
    tilepath::Rotor* rotor = nullptr;
    Build({3, 3}, [&](BoardBuilder& b) {
      block = &b.AddBlock({1, 1}, {Piece({{1, 0, 0}})});
      rotor = &b.AddRotor({0, 0}, c.degrees);
    });
    // The block is idle, so the record runs inside this call and the roads can be tested before a
    // frame has passed.
    block->EnqueueCommand(rotor->Command());
    EXPECT_EQ(block->roads[0].ends[0], c.turnedEnd) << c.degrees;
    Settle();
    // A Rotate record does not keep the block busy, so Settle may return while the turn is still
    // being drawn. Twelve frames at 10 degrees cover the nine that a quarter turn needs but not
    // the 27 of a full 270, so the drawn turn must take the short way.
    Frames(12);
    const Vec3 right = block->GetObject().Rotation() * Vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(right.x, 0.0f, 1e-5f) << c.degrees;
    // Board y runs along scene z, so the turned end's y is the z expected of the turned x axis.
    EXPECT_NEAR(right.z, static_cast<float>(c.turnedEnd.y), 1e-5f)
        << "drawn turn agrees with the roads, " << c.degrees;
  }
}

TEST_F(BlockCommandTest, AStopRecordDropsEverythingAfterIt) {
  Block* block = nullptr;
  tilepath::Stopper* stopper = nullptr;
  Build({5, 1}, [&](BoardBuilder& b) {
    block = &b.AddBlock({0, 0});
    stopper = &b.AddStopper({4, 0});
  });
  // The stopper's record is queued directly, so it does not matter that the block stays far from
  // cell 4. One slide takes it from 0.5 to 1.5, and the two slides behind the Stop must vanish.
  block->IssueCommands(CommandQueue{Slide({1, 0}), stopper->Command(), Slide({1, 0}), Slide({1, 0})});
  RunUntilIdle(*block);
  EXPECT_TRUE(Near(block->GetObject().Position(), Vec3(1.5f, 0.0f, 0.5f)));
  EXPECT_TRUE(BoardTestPeer::Queue(*block).empty());
  EXPECT_EQ(Plays("stopper"), 1);
  EXPECT_EQ(Block::MovingBlockCount(), 0);
}

TEST_F(BlockCommandTest, EnqueueAppendsOnABusyBlockAndStartsAnIdleOne) {
  Block* block = nullptr;
  tilepath::ConveyorBelt* belt = nullptr;
  Build({4, 1}, [&](BoardBuilder& b) {
    block = &b.AddBlock({0, 0});
    belt = &b.AddBelt({3, 0}, {1, 0});
  });
  block->EnqueueCommand(belt->Command());
  EXPECT_TRUE(block->IsMoving());
  EXPECT_EQ(Block::MovingBlockCount(), 1);
  EXPECT_EQ(Plays("belt"), 1) << "the belt's action runs as its slide begins";

  // The first slide is still running, so this record waits in the queue and its sound is not
  // played until the slide ahead of it ends.
  block->EnqueueCommand(belt->Command());
  EXPECT_EQ(Block::MovingBlockCount(), 1) << "a busy block is not counted twice";
  EXPECT_EQ(BoardTestPeer::Queue(*block).size(), 1u);
  EXPECT_EQ(Plays("belt"), 1);

  RunUntilIdle(*block);
  EXPECT_EQ(Plays("belt"), 2);
  EXPECT_TRUE(Near(block->GetObject().Position(), Vec3(2.5f, 0.0f, 0.5f)));
  EXPECT_EQ(Block::MovingBlockCount(), 0);
}

TEST_F(BlockCommandTest, ADestroyRecordKeepsTheBlockCountedForAQuarterSecond) {
  Block* block = nullptr;
  tilepath::WreckingBall* wreck = nullptr;
  Build({3, 1}, [&](BoardBuilder& b) {
    block = &b.AddBlock({0, 0});
    wreck = &b.AddWreckingBall({2, 0});
  });
  const engine::Ref<Block> ref(block);
  block->EnqueueCommand(wreck->Command());
  EXPECT_TRUE(block->IsMoving());
  EXPECT_EQ(Block::MovingBlockCount(), 1);
  Frames(14);
  ASSERT_TRUE(ref);
  EXPECT_TRUE(ref->IsMoving());
  EXPECT_EQ(Block::MovingBlockCount(), 1);
  Frames(1);  // 15 frames: 0.25 s
  EXPECT_FALSE(ref) << "removed at the end of the wait";
  EXPECT_EQ(Block::MovingBlockCount(), 0);
  EXPECT_TRUE(PlayedEffects().empty()) << "a removed block runs no connection check";
}

TEST_F(BlockCommandTest, ATeleportFinishesInsideTheCall) {
  Block* block = nullptr;
  std::pair<tilepath::Teleporter*, tilepath::Teleporter*> pair;
  Build({5, 4}, [&](BoardBuilder& b) {
    block = &b.AddBlock({1, 1});
    pair = b.AddTeleporters({1, 1}, {4, 3});
  });
  // Had the target been read at the moment of the jump, the block would end at height 0.2 instead
  // of 0.
  pair.second->GetObject().SetLocalPosition({4.5f, 0.2f, 3.5f});  // the target was fixed before
  block->EnqueueCommand(pair.first->Command());
  EXPECT_FALSE(block->IsMoving());
  EXPECT_EQ(Block::MovingBlockCount(), 0);
  EXPECT_TRUE(Near(block->GetObject().Position(), Vec3(4.5f, 0.0f, 3.5f)));
  EXPECT_EQ(Plays("teleporter"), 1);
  EXPECT_EQ(pair.first->ps->PlayCount(), 1) << "the sending teleporter's sparks";
  EXPECT_EQ(pair.second->ps->PlayCount(), 0);
}

TEST_F(BlockCommandTest, ABusyBlockRemovedWithItsSceneLeavesNoCountBehind) {
  Block* block = nullptr;
  Build({4, 1}, [&](BoardBuilder& b) { block = &b.AddBlock({0, 0}); });
  map().Move({1, 0});
  Frames(2);
  ASSERT_TRUE(block->IsMoving());
  EXPECT_EQ(Block::MovingBlockCount(), 1);
  // Opening the new scene removes the old one with its sliding block, so the shared count has to
  // be given back by the removal and not by an arrival. The old block pointer must not be used
  // from here on.
  Build({4, 1}, [&](BoardBuilder& b) { b.AddBlock({0, 0}); });  // the level restarted mid-move
  EXPECT_EQ(Block::MovingBlockCount(), 0);
  EXPECT_FALSE(map().BlocksMoving());
}

}  // namespace
}  // namespace boardtest
