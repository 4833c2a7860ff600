// Road connection effects played by blocks that come to rest.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/board_fixture.hpp"

namespace boardtest {
namespace {

using tilepath::CommandQueue;

const engine::Quat kSideways = engine::Euler(0.0f, 90.0f, 0.0f);

::testing::AssertionResult SameTurn(const engine::Quat& a, const engine::Quat& b) {
  if (engine::Angle(a, b) < 0.01f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "turns differ by " << engine::Angle(a, b) << " degrees";
}

class ConnectionEffectsTest : public BoardTest {};

// A slides right from (0, 0) to (2, 0) and stops next to the static S on (3, 0).
TEST_F(ConnectionEffectsTest, ArrivingNextToAStaticBlock) {
  struct Case {
    std::string name;
    std::vector<Road> a;
    std::vector<Road> s;
    std::vector<Vec3> at;  // effect positions
  };
  const std::vector<Case> cases = {
      {"facing ends on the ground", {Piece({{1, 0, 0}})}, {Piece({{-1, 0, 0}})}, {{3.0f, 0.0f, 0.5f}}},
      {"S's end on the bridge level", {Piece({{1, 0, 0}})}, {Piece({{-1, 0, 1}})}, {}},
      {"facing on both levels: the lower one only",
       {Piece({{1, 0, 0}, {1, 0, 1}})},
       {Piece({{-1, 0, 1}}), Piece({{-1, 0, 0}})},
       {{3.0f, 0.0f, 0.5f}}},
      {"facing on the bridge level", {Horizontal(1)}, {Horizontal(1)}, {{3.0f, 0.5f, 0.5f}}},
      {"ends that do not face", {Piece({{0, 1, 0}})}, {Piece({{-1, 0, 0}})}, {}},
  };
  for (const Case& c : cases) {
    Build({4, 1}, [&](BoardBuilder& b) {
      b.AddBlock({0, 0}, c.a);
      b.AddBlock({3, 0}, c.s, true);
    });
    map().Move({1, 0});
    Settle();
    const std::vector<PlayedEffect> played = PlayedEffects();
    ASSERT_EQ(played.size(), c.at.size()) << c.name;
    for (std::size_t i = 0; i < played.size(); ++i) {
      EXPECT_TRUE(Near(played[i].position, c.at[i])) << c.name;
      EXPECT_TRUE(SameTurn(played[i].rotation, kSideways)) << c.name;
    }
    EXPECT_EQ(Plays("Connection"), static_cast<int>(c.at.size())) << "one sound per effect, " << c.name;
  }
}

TEST_F(ConnectionEffectsTest, UpwardsAndMapRoadsAreUnturnedAndTakeTheMapRoadsLevel) {
  // Up a column of four: neighbour above on the bridge level.
  Build({1, 4}, [](BoardBuilder& b) {
    b.AddBlock({0, 0}, {Piece({{0, 1, 1}})});
    b.AddBlock({0, 3}, {Piece({{0, -1, 1}})}, true);
  });
  map().Move({0, 1});
  Settle();
  ASSERT_EQ(PlayedEffects().size(), 1u);
  EXPECT_TRUE(Near(PlayedEffects()[0].position, {0.5f, 0.5f, 3.0f}));
  EXPECT_TRUE(SameTurn(PlayedEffects()[0].rotation, engine::kIdentity));

  // Along the bottom row onto the cell above a map road entering at level 1:
  // the map road's level decides.
  const struct {
    IVec3 end;
    std::vector<Vec3> at;
  } cases[] = {{{0, -1, 1}, {{3.5f, 0.5f, 0.0f}}}, {{0, -1, 0}, {}}};
  for (const auto& c : cases) {
    Build({4, 1}, [&](BoardBuilder& b) {
      b.AddBlock({0, 0}, {Piece({c.end})});
      b.AddMapRoad({3, -1}, {0, 1, 1});
    });
    map().Move({1, 0});
    Settle();
    const std::vector<PlayedEffect> played = PlayedEffects();
    ASSERT_EQ(played.size(), c.at.size()) << "end level " << c.end.z;
    for (std::size_t i = 0; i < played.size(); ++i) {
      EXPECT_TRUE(Near(played[i].position, c.at[i]));
      EXPECT_TRUE(SameTurn(played[i].rotation, engine::kIdentity));
    }
  }
}

TEST_F(ConnectionEffectsTest, EffectsOfOneBlockComeInDirectionOrder) {
  // Neighbour to the right (slot 0), a map road to the right of... nothing,
  // and a map road below (slot 3): neighbour 0 first, map road 3 last.
  Build({3, 1}, [](BoardBuilder& b) {
    b.AddBlock({0, 0}, {Piece({{0, -1, 0}, {1, 0, 0}}), Piece({{-1, 0, 0}})});
    b.AddBlock({2, 0}, {Horizontal()}, true);
    b.AddMapRoad({1, -1}, {0, 1, 0});
    b.AddMapRoad({-1, 0}, {1, 0, 0});
  });
  map().Move({1, 0});
  Settle();
  const std::vector<PlayedEffect> played = PlayedEffects();
  ASSERT_EQ(played.size(), 2u) << "the map road on the left is no neighbour of (1, 0)";
  EXPECT_TRUE(Near(played[0].position, {2.0f, 0.0f, 0.5f}));
  EXPECT_TRUE(Near(played[1].position, {1.5f, 0.0f, 0.0f}));
}

TEST_F(ConnectionEffectsTest, TwoMovingBlocksYieldOneEffectPlayedByTheLastToStop) {
  Block* a = nullptr;
  Block* b = nullptr;
  Build({5, 1}, [&](BoardBuilder& builder) {
    a = &builder.AddBlock({0, 0}, {Horizontal()});
    b = &builder.AddBlock({3, 0}, {Horizontal()});
  });
  map().Move({1, 0});
  // b has one cell to go, a three: b stops first and finds a still moving.
  int guard = 0;
  while (b->IsMoving() && guard++ < 100) Frames(1);
  EXPECT_TRUE(a->IsMoving());
  EXPECT_TRUE(PlayedEffects().empty());
  Settle();
  ASSERT_EQ(PlayedEffects().size(), 1u);
  EXPECT_TRUE(Near(PlayedEffects()[0].position, {4.0f, 0.0f, 0.5f})) << "played by a, at its right edge";

  // Both slide back left and stay neighbours: nothing is new.
  map().Move({-1, 0});
  Settle();
  EXPECT_EQ(PlayedEffects().size(), 1u);
}

TEST_F(ConnectionEffectsTest, ANeighbourSeenAtTheScanBeforeIsNotNewInAnySlot) {
  struct Case {
    std::string name;
    int lastSlot;  // where S was in the scan before; -1 for nowhere
    std::size_t effects;
  };
  const std::vector<Case> cases = {
      {"new neighbour", -1, 1}, {"same slot", 0, 0}, {"another slot", 2, 0}, {"opposite slot", 1, 0}};
  for (const Case& c : cases) {
    Block* a = nullptr;
    Block* s = nullptr;
    Build({3, 1}, [&](BoardBuilder& b) {
      a = &b.AddBlock({1, 0}, {Horizontal()});
      s = &b.AddBlock({2, 0}, {Horizontal()}, true);
    });
    Block::NeighbourArray before;
    if (c.lastSlot >= 0) before[static_cast<std::size_t>(c.lastSlot)] = s;
    a->SetNeighbours(before, {});
    a->SetNeighbours({engine::Ref<Block>(s), nullptr, nullptr, nullptr}, {});
    a->IssueCommands(CommandQueue{});  // a queue that runs empty at once
    EXPECT_EQ(PlayedEffects().size(), c.effects) << c.name;
  }
}

TEST_F(ConnectionEffectsTest, ARemovedOrMovingNeighbourCountsAsAbsent) {
  Block* a = nullptr;
  Block* s = nullptr;
  Build({3, 1}, [&](BoardBuilder& b) {
    a = &b.AddBlock({1, 0}, {Horizontal()});
    s = &b.AddBlock({2, 0}, {Horizontal()});
  });
  a->SetNeighbours({engine::Ref<Block>(s), nullptr, nullptr, nullptr}, {});
  s->EnqueueCommand(std::make_shared<tilepath::Move>(tilepath::CommandType::Move, nullptr, IVec2{0, 1}));
  a->IssueCommands(CommandQueue{});
  EXPECT_TRUE(PlayedEffects().empty()) << "s is still moving";
  s->GetObject().Destroy();
  Frames(1);
  a->IssueCommands(CommandQueue{});
  EXPECT_TRUE(PlayedEffects().empty()) << "s is gone";
}

TEST_F(ConnectionEffectsTest, APostMoveSlideReplaysTheScansNewJoinsFromWhereTheBlockIsThen) {
  // a stops on a belt next to S; the belt carries it up, and the records of
  // the swipe's scan play the join again, at a's new place.
  Build({3, 2}, [](BoardBuilder& b) {
    b.AddBlock({0, 0}, {Horizontal()});
    b.AddBlock({2, 0}, {Horizontal()}, true);
    b.AddBelt({1, 0}, {0, 1});
  });
  map().Move({1, 0});
  Settle();
  const std::vector<PlayedEffect> played = PlayedEffects();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_TRUE(Near(played[0].position, {2.0f, 0.0f, 0.5f}));
  EXPECT_TRUE(Near(played[1].position, {2.0f, 0.0f, 1.5f}));
}

}  // namespace
}  // namespace boardtest
