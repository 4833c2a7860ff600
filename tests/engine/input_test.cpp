#include <vector>

#include "support/headless_engine.hpp"

namespace {

using engine::Key;
using engine::TouchPhase;
using engine::Vec2;

class InputTest : public test::HeadlessEngine {
 protected:
  const engine::Input& In() const { return engine_.GetInput(); }
};

TEST_F(InputTest, ATouchGoesThroughItsPhasesWithMovementPerFrame) {
  platform_.InputAt(0).TouchDown(0, {100, 200});
  platform_.InputAt(1).TouchMove(0, {110, 205});
  // frame 2: no event, the finger rests
  platform_.InputAt(3).TouchMove(0, {130, 200});
  // The last move and the lift share a frame. The movement is measured from the previous frame's
  // position, (110, 205), so it is (30, -5) and includes the move to 130.
  platform_.InputAt(3).TouchUp(0, {140, 200});
  struct Expected {
    TouchPhase phase;
    Vec2 position, delta;
  };
  const Expected expected[] = {{TouchPhase::Began, {100, 200}, {0, 0}},
                               {TouchPhase::Moved, {110, 205}, {10, 5}},
                               {TouchPhase::Stationary, {110, 205}, {0, 0}},
                               {TouchPhase::Ended, {140, 200}, {30, -5}}};
  for (const Expected& e : expected) {
    Frames(1);
    ASSERT_EQ(In().TouchCount(), 1);
    EXPECT_EQ(In().GetTouch(0).phase, e.phase);
    EXPECT_EQ(In().GetTouch(0).position, e.position);
    EXPECT_EQ(In().GetTouch(0).deltaPosition, e.delta);
  }
  Frames(1);
  EXPECT_EQ(In().TouchCount(), 0);
}

// A touch that ends, in the frame it began or in a later one, shows every
// phase it went through, a frame each, and ends as it ended: a cancelled touch
// never comes out as lifted (the interface would take it for a tap).
TEST_F(InputTest, ATouchShowsEachPhaseAFrameAndEndsAsItEnded) {
  enum class Did { Down, Up, Cancel };
  const struct {
    const char* name;
    std::vector<std::pair<int, Did>> events;  // in which frame the finger did what
    std::vector<TouchPhase> phases;           // a frame each, then no touch
  } cases[] = {
      {"tapped between two frames", {{0, Did::Down}, {0, Did::Up}}, {TouchPhase::Began, TouchPhase::Ended}},
      {"cancelled in a later frame",
       {{0, Did::Down}, {2, Did::Cancel}},
       {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Canceled}},
      {"down and cancelled between two frames",
       {{0, Did::Down}, {0, Did::Cancel}},
       {TouchPhase::Began, TouchPhase::Canceled}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [frame, did] : c.events) {
      engine::InputEvents& events = platform_.InputAt(frame);
      if (did == Did::Down) events.TouchDown(3, {5, 5});
      if (did == Did::Up) events.TouchUp(3, {5, 5});
      if (did == Did::Cancel) events.TouchCancel(3);
    }
    for (const TouchPhase phase : c.phases) {
      Frames(1);
      ASSERT_EQ(In().TouchCount(), 1);
      EXPECT_EQ(In().GetTouch(0).phase, phase);
    }
    Frames(1);
    EXPECT_EQ(In().TouchCount(), 0);
  }
}

TEST_F(InputTest, AKeyCountsAsDownOnlyInTheFrameItWasPressed) {
  platform_.InputAt(0).KeyDown(Key::Up);
  platform_.InputAt(0).KeyDown(Key::Left);
  platform_.InputAt(2).KeyDown(Key::Up);  // auto-repeat while held: not a new press
  platform_.InputAt(3).KeyUp(Key::Up);
  platform_.InputAt(4).KeyDown(Key::Up);
  std::vector<bool> up;
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    up.push_back(In().GetKeyDown(Key::Up));
    if (i == 0) {
      EXPECT_TRUE(In().GetKeyDown(Key::Left));
    }
    if (i == 1) {
      // The key is still held in frame 1, though it no longer counts as newly pressed.
      EXPECT_TRUE(In().GetKey(Key::Up));
    }
  }
  EXPECT_EQ(up, (std::vector<bool>{true, false, false, false, true}));
}

}  // namespace
