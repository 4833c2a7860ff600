/*
 * Checks how SdlInput turns SDL's finger, mouse, keyboard and controller events into the engine's
 * own touch and key events. Small builder functions fill in an SDL_Event by hand, so most cases
 * need no window, device or SDL start-up. Feed passes a list of them through one SdlInput and
 * returns what came out, which each case compares with the expected kinds, ids, keys and
 * positions. SdlInput remembers what is held down between events, so the order within a list
 * matters, and so does whatever an earlier Feed in the same test left pressed.
 */
#include "engine/sdl/sdl_input.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

using Kind = InputEvents::Event::Kind;

// SDL gives finger positions as fractions of the window, 0 to 1 with y growing downwards, not as
// pixels. The default touch id stands for a real touch device: it only has to differ from
// SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 3) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Mouse positions are whole window points from the top left, unlike the fractions of a finger
// event. A `which` of SDL_TOUCH_MOUSEID marks a press that SDL made up from a touch.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The left button is marked as held in every motion built here, even one placed before a press or
// after a release. A test that expects such a move to be dropped therefore shows that the mask
// alone does not start a drag.
SDL_Event Motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.state = SDL_BUTTON_LMASK;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// A nonzero `repeat` is how SDL marks the key-downs it sends while a key stays held.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = scancode;
  e.key.repeat = repeat;
  return e;
}

SDL_Event ControllerButton(Uint32 type, SDL_JoystickID controller, SDL_GameControllerButton button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.which = controller;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// For a removal, `which` is the controller's instance id, the same number its button events carry,
// so the two can be matched.
SDL_Event ControllerRemoved(SDL_JoystickID controller) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = controller;
  return e;
}

// GoogleTest builds a new fixture for each test, so every test starts with nothing held; the loops
// inside one test share the same input_.
class SdlInputTest : public ::testing::Test {
 protected:
  // A window of 270x480 points drawn into 540x960 pixels (a 2x screen).
  SdlInputTest() { input_.SetSizes({270, 480}, {540, 960}); }

  // The output list is new on each call, but input_ is not: a button pressed in one call is still
  // down in the next.
  std::vector<InputEvents::Event> Feed(const std::vector<SDL_Event>& events) {
    InputEvents out;
    for (const SDL_Event& e : events) input_.Translate(e, out);
    return out.Events();
  }

  SdlInput input_;
};

TEST_F(SdlInputTest, FingersBecomeTouchesInDrawingPixelsWithYUp) {
  const auto events = Feed({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
                            Finger(SDL_FINGERUP, 7, 1.0f, 0.0f)});
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Kind::Down);
  EXPECT_EQ(events[0].id, 7);
  // x is 0.25 * 540 = 135. y is flipped to grow upwards: (1 - 0.25) * 960 = 720. The window's size
  // in points plays no part for fingers.
  EXPECT_FLOAT_EQ(events[0].position.x, 135.0f);
  EXPECT_FLOAT_EQ(events[0].position.y, 720.0f);
  EXPECT_EQ(events[1].kind, Kind::Move);
  EXPECT_FLOAT_EQ(events[1].position.y, 480.0f);
  EXPECT_EQ(events[2].kind, Kind::Up);
  EXPECT_FLOAT_EQ(events[2].position.x, 540.0f);
  EXPECT_FLOAT_EQ(events[2].position.y, 960.0f);
}

TEST_F(SdlInputTest, LeftMouseDragIsOneTouchScaledToTheDrawingBuffer) {
  const auto events = Feed({Motion(5, 5), Button(SDL_MOUSEBUTTONDOWN, 0, 0), Motion(100, 240),
                            Button(SDL_MOUSEBUTTONUP, 269, 479), Motion(10, 10)});
  ASSERT_EQ(events.size(), 3u);  // no move before the press or after the release
  EXPECT_EQ(events[0].kind, Kind::Down);
  EXPECT_EQ(events[0].id, kMouseFingerId);
  // A mouse point is taken at its centre, then scaled by 2 and flipped: point 0 gives x = 0.5 * 2
  // = 1 and y = 960 - 1 = 959. The move to (100, 240) gives 100.5 * 2 = 201 and 960 - 481 = 479.
  EXPECT_FLOAT_EQ(events[0].position.x, 1.0f);
  EXPECT_FLOAT_EQ(events[0].position.y, 959.0f);
  EXPECT_EQ(events[1].kind, Kind::Move);
  EXPECT_FLOAT_EQ(events[1].position.x, 201.0f);
  EXPECT_FLOAT_EQ(events[1].position.y, 479.0f);
  EXPECT_EQ(events[2].kind, Kind::Up);
  EXPECT_FLOAT_EQ(events[2].position.x, 539.0f);
  EXPECT_FLOAT_EQ(events[2].position.y, 1.0f);
}

// A touch screen would otherwise count twice: once as the finger, once as
// the mouse SDL makes up from it (and the other way round).
TEST_F(SdlInputTest, EventsSynthesisedFromTheOtherDeviceAreIgnored) {
  // The last press comes from a real mouse but with the right button, which does not make a touch
  // either.
  const auto events = Feed({
      Button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
      Motion(20, 20, SDL_TOUCH_MOUSEID),
      Button(SDL_MOUSEBUTTONUP, 20, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
      Finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
      Finger(SDL_FINGERUP, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
      Button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
  });
  EXPECT_TRUE(events.empty());
}

TEST_F(SdlInputTest, FingersNeverSeenGoingDownAreIgnoredAndFocusLossCancelsTheRest) {
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  const auto events = Feed({Finger(SDL_FINGERMOTION, 4, 0.1f, 0.1f), Finger(SDL_FINGERUP, 4, 0.1f, 0.1f),
                            Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Button(SDL_MOUSEBUTTONDOWN, 3, 3), focus,
                            Finger(SDL_FINGERUP, 1, 0.1f, 0.1f), Button(SDL_MOUSEBUTTONUP, 3, 3)});
  // The stray move and lift of finger 4 give nothing, and neither do the two releases after the
  // focus loss, because the cancels have already ended both touches.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Kind::Down);
  EXPECT_EQ(events[1].kind, Kind::Down);
  EXPECT_EQ(events[2].kind, Kind::Cancel);
  EXPECT_EQ(events[3].kind, Kind::Cancel);
  // The sum leaves open which of the two touches is cancelled first.
  EXPECT_EQ(events[2].id + events[3].id, 1 + kMouseFingerId);
}

TEST_F(SdlInputTest, GameKeysAreReportedOncePerPress) {
  const auto events = Feed({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, 1),
                            KeyEvent(SDL_KEYUP, SDL_SCANCODE_W), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q)});
  // One down and one up for W: the repeat adds nothing, and Q is not a game key.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::KeyDown);
  EXPECT_EQ(events[0].key, Key::W);
  EXPECT_EQ(events[1].kind, Kind::KeyUp);

  const std::pair<SDL_Scancode, Key> keys[] = {
      {SDL_SCANCODE_UP, Key::Up},
      {SDL_SCANCODE_DOWN, Key::Down},
      {SDL_SCANCODE_LEFT, Key::Left},
      {SDL_SCANCODE_RIGHT, Key::Right},
      {SDL_SCANCODE_ESCAPE, Key::Escape},
      {SDL_SCANCODE_SPACE, Key::Space},
      {SDL_SCANCODE_W, Key::W},
      {SDL_SCANCODE_A, Key::A},
      {SDL_SCANCODE_S, Key::S},
      {SDL_SCANCODE_D, Key::D},
      {SDL_SCANCODE_F11, Key::F11},
      {SDL_SCANCODE_RETURN, Key::Enter},
      {SDL_SCANCODE_KP_ENTER, Key::Enter},
  };
  // The ASSERT comes first because the next line dereferences the optional.
  for (const auto& [scancode, key] : keys) {
    ASSERT_TRUE(KeyFromScancode(scancode).has_value()) << SDL_GetScancodeName(scancode);
    EXPECT_EQ(*KeyFromScancode(scancode), key) << SDL_GetScancodeName(scancode);
  }
}

TEST_F(SdlInputTest, ControllerDpadIsTheArrowKeysAIsEnterAndBIsEscape) {
  const std::pair<SDL_GameControllerButton, Key> mapped[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
      {SDL_CONTROLLER_BUTTON_B, Key::Escape},
      {SDL_CONTROLLER_BUTTON_A, Key::Enter},
      {SDL_CONTROLLER_BUTTON_X, Key::Z},  // undo
  };
  // Each round releases its button, so nothing stays held in input_ for the next one.
  for (const auto& [button, key] : mapped) {
    const auto events = Feed({ControllerButton(SDL_CONTROLLERBUTTONDOWN, 0, button),
                              ControllerButton(SDL_CONTROLLERBUTTONUP, 0, button)});
    ASSERT_EQ(events.size(), 2u) << SDL_GameControllerGetStringForButton(button);
    EXPECT_EQ(events[0].kind, Kind::KeyDown);
    EXPECT_EQ(events[0].key, key) << SDL_GameControllerGetStringForButton(button);
    EXPECT_EQ(events[1].kind, Kind::KeyUp);
    EXPECT_EQ(events[1].key, key);
  }
  // The other buttons and the sticks mean nothing to the game.
  for (const SDL_GameControllerButton button : {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START}) {
    EXPECT_TRUE(Feed({ControllerButton(SDL_CONTROLLERBUTTONDOWN, 0, button),
                      ControllerButton(SDL_CONTROLLERBUTTONUP, 0, button)})
                    .empty())
        << SDL_GameControllerGetStringForButton(button);
  }
}

// A button is down once until it comes up, and a controller unplugged with a
// button held lets go of it (the key would otherwise stay held for good).
TEST_F(SdlInputTest, ControllerButtonsPairUpAndAnUnpluggedControllerReleasesItsKeys) {
  const auto events = Feed({
      ControllerButton(SDL_CONTROLLERBUTTONUP, 1, SDL_CONTROLLER_BUTTON_DPAD_UP),  // never seen going down
      ControllerButton(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_DPAD_UP),
      ControllerButton(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_DPAD_UP),  // still down
      ControllerButton(SDL_CONTROLLERBUTTONDOWN, 2, SDL_CONTROLLER_BUTTON_B),
      ControllerRemoved(1),
      ControllerButton(SDL_CONTROLLERBUTTONUP, 1, SDL_CONTROLLER_BUTTON_DPAD_UP),  // after its removal
      ControllerButton(SDL_CONTROLLERBUTTONUP, 2, SDL_CONTROLLER_BUTTON_B),
  });
  // Controller 1 gives Up down once and Up released on removal; its late release adds nothing.
  // Controller 2's B is untouched by that removal and ends with its own release.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Kind::KeyDown);
  EXPECT_EQ(events[0].key, Key::Up);
  EXPECT_EQ(events[1].kind, Kind::KeyDown);
  EXPECT_EQ(events[1].key, Key::Escape);
  EXPECT_EQ(events[2].kind, Kind::KeyUp);
  EXPECT_EQ(events[2].key, Key::Up);
  EXPECT_EQ(events[3].kind, Kind::KeyUp);
  EXPECT_EQ(events[3].key, Key::Escape);
}

// What SDL's queue hands back for a pushed controller event is what the
// platform translates.
TEST_F(SdlInputTest, PushedControllerEventsComeBackAndTranslate) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  // Empties the queue so that events already waiting are not polled along with the pushed one.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event down = ControllerButton(SDL_CONTROLLERBUTTONDOWN, 4, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  // SDL_PushEvent returns 1 on success, 0 when an event filter dropped the event and a negative
  // number on failure.
  ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
  std::vector<SDL_Event> polled;
  for (SDL_Event e; SDL_PollEvent(&e);) polled.push_back(e);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  const auto events = Feed(polled);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::KeyDown);
  EXPECT_EQ(events[0].key, Key::Left);
}

// Only the sign is checked for ids that do not fit, -1 and 2^40, so the exact folded value is left
// open.
TEST(SdlTouchId, FingerIdsAreKeptWhenTheyFitAndFoldedToNonNegativeOtherwise) {
  EXPECT_EQ(TouchIdFromFinger(0), 0);
  EXPECT_EQ(TouchIdFromFinger(123), 123);
  EXPECT_GE(TouchIdFromFinger(-1), 0);
  EXPECT_GE(TouchIdFromFinger(SDL_FingerID{1} << 40), 0);
}

}  // namespace
}  // namespace engine
