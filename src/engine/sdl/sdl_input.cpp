/*
 * Translate takes one SDL event at a time and passes on what it means as touches, scrolling and
 * keys. Mouse and finger positions go through FromWindow or FromNormalised, which rely on the
 * sizes last given to SetSizes. The presses passed on are remembered in mouseDown_, fingers_ and
 * heldButtons_, so a mouse, finger or controller release is reported only after its press.
 * CancelAll and ReleaseController use the same records to end what is still down when its own
 * release may not come.
 */
#include "engine/sdl/sdl_input.hpp"

#include <algorithm>

namespace engine {

// Scancodes name places on the keyboard, not letters: W, A, S and D stay together under the hand
// on any layout.
std::optional<Key> KeyFromScancode(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_F11:
      return Key::F11;
    case SDL_SCANCODE_Z:  // with or without Ctrl
      return Key::Z;
    case SDL_SCANCODE_Y:  // with or without Ctrl
      return Key::Y;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    default:
      return std::nullopt;
  }
}

std::optional<Key> KeyFromControllerButton(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::Right;
    case SDL_CONTROLLER_BUTTON_B:
      return Key::Escape;
    case SDL_CONTROLLER_BUTTON_A:
      return Key::Enter;
    case SDL_CONTROLLER_BUTTON_X:
      return Key::Z;
    default:
      return std::nullopt;
  }
}

int TouchIdFromFinger(SDL_FingerID finger) {
  if (finger >= 0 && finger <= 0x7fffffff) return static_cast<int>(finger);
  // Keeping the low 31 bits can't give a negative number, so no finger takes the mouse's id of -1.
  // For example, 0x80000005 becomes 5.
  return static_cast<int>(static_cast<Uint64>(finger) & 0x7fffffffu);
}

void SdlInput::SetSizes(IVec2 window, IVec2 drawable) {
  // At least 1 each way, as FromWindow divides by the window's size.
  window_ = glm::max(window, IVec2{1});
  drawable_ = glm::max(drawable, IVec2{1});
}

Vec2 SdlInput::FromWindow(int x, int y) const {
  // The pixel's centre, scaled to the drawing buffer, y flipped.
  const Vec2 scale = Vec2(drawable_) / Vec2(window_);
  // With a 540x960 window and a 1080x1920 buffer the scale is 2, so the top left pixel (0, 0)
  // becomes (1, 1919).
  return {(static_cast<float>(x) + 0.5f) * scale.x,
          static_cast<float>(drawable_.y) - (static_cast<float>(y) + 0.5f) * scale.y};
}

Vec2 SdlInput::FromNormalised(float x, float y) const {
  // SDL gives finger positions as fractions of the window from its top left, so the window's size
  // is not needed: (0.25, 0.25) in a 1080x1920 buffer is (270, 1440).
  return {x * static_cast<float>(drawable_.x), (1.0f - y) * static_cast<float>(drawable_.y)};
}

void SdlInput::Translate(const SDL_Event& event, InputEvents& out) {
  switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches SDL made up from the mouse: the mouse reports itself.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      const int id = TouchIdFromFinger(event.tfinger.fingerId);
      const Vec2 at = FromNormalised(event.tfinger.x, event.tfinger.y);
      const auto down = std::find(fingers_.begin(), fingers_.end(), id);
      if (event.type == SDL_FINGERDOWN) {
        // An id is kept once even if its press comes twice, so a single release clears it.
        if (down == fingers_.end()) fingers_.push_back(id);
        out.TouchDown(id, at);
      } else if (down == fingers_.end()) {
        return;  // a finger that went down before the window saw it
      } else if (event.type == SDL_FINGERMOTION) {
        out.TouchMove(id, at);
      } else {
        fingers_.erase(down);
        out.TouchUp(id, at);
      }
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Mouse events SDL made up from touches: the fingers report themselves.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (mouseDown_) return;
        mouseDown_ = true;
        out.TouchDown(kMouseFingerId, FromWindow(event.button.x, event.button.y));
      } else if (mouseDown_) {
        // After CancelAll the flag is already false, so the late release of a cancelled drag
        // reports nothing.
        mouseDown_ = false;
        out.TouchUp(kMouseFingerId, FromWindow(event.button.x, event.button.y));
      }
      return;
    case SDL_MOUSEWHEEL: {
      const float lines = static_cast<float>(event.wheel.y);
      // A flipped wheel (natural scrolling) has its sign turned back, so the same turn scrolls the
      // same way under either setting.
      out.Scroll(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -lines : lines);
      return;
    }
    case SDL_MOUSEMOTION:
      // Moves with the button up are mere hovering, which a finger can't do.
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
      out.TouchMove(kMouseFingerId, FromWindow(event.motion.x, event.motion.y));
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A key held down repeats its press; the game gets one KeyDown for it.
      if (event.key.repeat) return;
      const std::optional<Key> key = KeyFromScancode(event.key.keysym.scancode);
      if (!key) return;
      if (event.type == SDL_KEYDOWN) {
        out.KeyDown(*key);
      } else {
        out.KeyUp(*key);
      }
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const SDL_JoystickID controller = event.cbutton.which;
      const Uint8 button = event.cbutton.button;
      // Matched by controller and button together, so the same button on two controllers is held
      // and let go separately.
      const auto held = std::find_if(heldButtons_.begin(), heldButtons_.end(), [&](const HeldButton& h) {
        return h.controller == controller && h.button == button;
      });
      if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        const std::optional<Key> key = KeyFromControllerButton(static_cast<SDL_GameControllerButton>(button));
        if (!key || held != heldButtons_.end()) return;
        heldButtons_.push_back({controller, button, *key});
        out.KeyDown(*key);
      } else if (held != heldButtons_.end()) {
        // The key is read before the erase, which ends the entry `held` points to.
        out.KeyUp(held->key);
        heldButtons_.erase(held);
      }
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      // On removal `which` is the instance id, the same number button events carry, so it matches
      // the entries in heldButtons_.
      ReleaseController(event.cdevice.which, out);
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelAll(out);
      return;
    default:
      return;
  }
}

void SdlInput::ReleaseController(SDL_JoystickID controller, InputEvents& out) {
  for (auto held = heldButtons_.begin(); held != heldButtons_.end();) {
    if (held->controller == controller) {
      out.KeyUp(held->key);
      // erase returns the entry after the removed one, so the loop steps forward only when nothing
      // was removed.
      held = heldButtons_.erase(held);
    } else {
      ++held;
    }
  }
}

// Controller buttons stay in heldButtons_, so their later releases still report KeyUp.
void SdlInput::CancelAll(InputEvents& out) {
  if (mouseDown_) out.TouchCancel(kMouseFingerId);
  mouseDown_ = false;
  for (const int id : fingers_) out.TouchCancel(id);
  fingers_.clear();
}

}  // namespace engine
