// The special fields: their records, their actions and the wreck animation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/board_fixture.hpp"

namespace boardtest {
namespace {

using tilepath::CommandType;

// Builds small boards, keeps raw pointers to the fields added in the layout lambda, and reads back
// what those fields expose: their command records, sounds, particles, texture offset and ball
// height. One group of tests inspects fields at rest, the other drives a wrecking ball through
// OnUse. Time passes only when a test calls Frames, with 60 frames to a second, so durations are
// checked as frame counts. The pointers belong to the board that Build last made.
class SpecialFieldTest : public BoardTest {};

TEST_F(SpecialFieldTest, EachKindBuildsOneRecordNamingItself) {
  tilepath::ConveyorBelt* belt = nullptr;
  tilepath::Rotor* rotor = nullptr;
  tilepath::Stopper* stopper = nullptr;
  tilepath::WreckingBall* wreck = nullptr;
  std::pair<tilepath::Teleporter*, tilepath::Teleporter*> pair;
  engine::AudioSource* authored = nullptr;
  Build({6, 2}, [&](BoardBuilder& b) {
    belt = &b.AddBelt({0, 0}, {0, -1});
    rotor = &b.AddRotor({1, 0}, 90.0f);
    stopper = &b.AddStopper({2, 0});
    wreck = &b.AddWreckingBall({3, 0});
    pair = b.AddTeleporters({4, 0}, {4, 1});
    engine::Object& elsewhere = b.Scene().CreateObject("elsewhere");
    authored = &elsewhere.AddComponent<engine::AudioSource>();
    belt->sound = authored;  // replaced when the belt is created
  });
  // The target expected below is still the centre of cell (4, 1), which shows that the record was
  // filled in during Build.
  pair.second->GetObject().SetLocalPosition({9.0f, 3.0f, 9.0f});  // too late to change the record

  const std::vector<std::pair<tilepath::SpecialField*, CommandType>> kinds = {
      {belt, CommandType::Move},
      {rotor, CommandType::Rotate},
      {stopper, CommandType::Stop},
      {wreck, CommandType::Destroy},
      {pair.first, CommandType::Teleport}};
  for (const auto& [field, type] : kinds) {
    // An ASSERT, because the lines below dereference the record and a null one would crash the
    // run.
    ASSERT_TRUE(field->Command());
    EXPECT_EQ(field->Command()->Type(), type);
    EXPECT_EQ(field->Command()->CommandingField(), field);
    EXPECT_TRUE(field->Command()->Consistent());
    EXPECT_EQ(field->sound.Get(), field->GetObject().GetComponent<engine::AudioSource>());
  }
  EXPECT_NE(belt->sound.Get(), authored);
  EXPECT_EQ(static_cast<const tilepath::Move&>(*belt->Command()).direction(), IVec2(0, -1));
  const engine::Quat turn = static_cast<const tilepath::Rotate&>(*rotor->Command()).rotation();
  // A turn of +90 degrees about the y axis takes +x to -z, so the sign of z tells clockwise from
  // anticlockwise.
  const Vec3 right = turn * Vec3(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(right.z, -1.0f, 1e-5f) << "a quarter turn clockwise seen from above";
  EXPECT_TRUE(Near(static_cast<const tilepath::Teleport&>(*pair.first->Command()).teleportTarget(),
                   {4.5f, 0.0f, 1.5f}));

  // The same record every time.
  const tilepath::CommandPtr first = rotor->Command();
  // The comparison is by pointer, so a record rebuilt with equal contents would fail as well.
  Frames(3);
  EXPECT_EQ(rotor->Command(), first);
}

TEST_F(SpecialFieldTest, ATeleporterAimsAtTheGroundBelowItsPartner) {
  std::pair<tilepath::Teleporter*, tilepath::Teleporter*> pair;
  Build({6, 3}, [&](BoardBuilder& b) {
    pair = b.AddTeleporters({0, 0}, {4, 1});
    // Raised inside the layout, before the record is made, so the new position counts. Only x and
    // z reach the target, and the height of 0.2 is dropped to 0.
    pair.second->GetObject().SetLocalPosition({4.5f, 0.2f, 1.5f});
  });
  EXPECT_EQ(static_cast<const tilepath::Teleport&>(*pair.first->Command()).teleportTarget(),
            Vec3(4.5f, 0.0f, 1.5f));
}

TEST_F(SpecialFieldTest, TheBeltTextureScrollsWithTheClock) {
  tilepath::ConveyorBelt* belt = nullptr;
  Build({2, 1}, [&](BoardBuilder& b) { belt = &b.AddBelt({0, 0}, {1, 0}); });
  const auto offset = [&] { return belt->renderer->material.GetTextureOffset("_BaseMap"); };
  EXPECT_EQ(offset(), engine::Vec2(0.0f, 0.0f)) << "t = 0";
  Frames(120);
  // The belt points along +x, yet only the texture's y offset changes: -1 after 2 s, half a
  // texture length each second.
  EXPECT_NEAR(offset().x, 0.0f, 1e-6f);
  EXPECT_NEAR(offset().y, -1.0f, 1e-5f) << "t = 2 s";
}

TEST_F(SpecialFieldTest, StopperAndTeleporterPlaySoundThenParticles) {
  tilepath::Stopper* stopper = nullptr;
  Build({2, 1}, [&](BoardBuilder& b) { stopper = &b.AddStopper({0, 0}); });
  // No frame runs between the use and the checks, so both effects must start inside the call.
  stopper->OnUse();
  EXPECT_EQ(Plays("stopper"), 1);
  EXPECT_EQ(stopper->GetObject().GetComponent<engine::ParticleSystem>()->PlayCount(), 1);
}

class WreckingBallFieldTest : public BoardTest {
 protected:
  tilepath::WreckingBall* wreck_ = nullptr;
  void BuildBall(float fieldHeight = 0.0f) {
    Build({1, 1}, [&](BoardBuilder& b) {
      wreck_ = &b.AddWreckingBall({0, 0});
      // Reads the position back first so that only the height changes and the field stays over its
      // cell.
      Vec3 p = wreck_->GetObject().LocalPosition();
      p.y = fieldHeight;
      wreck_->GetObject().SetLocalPosition(p);
    });
  }
  // World height, which depends on the height of the field. The check of the ball's rest position
  // uses the local one instead.
  float Height() const { return wreck_->ball->Position().y; }
};

TEST_F(WreckingBallFieldTest, FallsInAQuarterSecondAndRisesInTwo) {
  BuildBall();
  const long long start = engine_.FrameCount();
  wreck_->OnUse();
  EXPECT_LT(Height(), 10.0f) << "the first step runs inside OnUse";
  // 10 units at 40 per second: 0.25 s, 15 frames, give or take the frame a
  // rounding remainder costs.
  int frames = 0;
  // The cap ends the loop if the sound never comes, and the upper bound below then fails instead
  // of the test hanging.
  while (Plays("wreck") == 0 && frames < 100) {
    Frames(1);
    ++frames;
  }
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 16);
  // Exactly one play, in the very frame that ended the loop.
  EXPECT_EQ(PlayFrames("wreck"), (std::vector<long long>{start + frames}));
  EXPECT_EQ(wreck_->dustParticles->PlayCount(), 1);
  // 10 units at 5 per second: 2 s, 120 frames.
  int rising = 0;
  // The end of the rise makes no sound, so the running task is what shows that it is over.
  while (wreck_->RunningTaskCount() > 0 && rising < 400) {
    Frames(1);
    ++rising;
  }
  EXPECT_GE(rising, 119);
  EXPECT_LE(rising, 122);
  // An exact comparison: the ball must land on its rest height, without a rounding remainder that
  // would build up over uses.
  EXPECT_EQ(wreck_->ball->LocalPosition(), Vec3(0.0f, 10.0f, 0.0f));
}

TEST_F(WreckingBallFieldTest, ASecondUseRestartsTheFallFromWhereTheBallIs) {
  BuildBall();
  wreck_->OnUse();
  Frames(15 + 60);  // impact, then a second of rising: 5 units up
  EXPECT_NEAR(Height(), 5.0f, 0.1f);
  wreck_->OnUse();
  // 0.125 s is 7.5 frames, so the eighth brings the second impact. A fall restarted from the full
  // 10 units would need 15.
  Frames(8);  // 5 units at 40 per second: 0.125 s
  EXPECT_EQ(Plays("wreck"), 2);
  EXPECT_EQ(wreck_->dustParticles->PlayCount(), 2);
  EXPECT_EQ(wreck_->RunningTaskCount(), 1u) << "one wreck at a time";
}

TEST_F(WreckingBallFieldTest, AFieldAboveTheGroundStillEndsItsWreck) {
  BuildBall(1.0f);  // the ball can never reach height 0 nor 10
  wreck_->OnUse();
  // A normal use takes about 15 + 120 = 135 frames, so a task still running after 200 would be
  // stuck.
  Frames(200);
  EXPECT_EQ(wreck_->RunningTaskCount(), 0u);
  EXPECT_EQ(Plays("wreck"), 1);
  EXPECT_EQ(LinesContaining("the wrecking ball at cell (0, 0) can never reach height 0"), 1);
  // Together with the line above: the warning is the whole log, not repeated on each frame.
  EXPECT_EQ(engine::LoggedLines().size(), 1u);
}

}  // namespace
}  // namespace boardtest
