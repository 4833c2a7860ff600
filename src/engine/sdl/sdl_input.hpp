// Turns SDL's events into the engine's raw input events: touch fingers, the
// left mouse button as one more finger (id -1), the game's keys, and a game
// controller's d-pad (the arrow keys), A button (Enter) and B button (Escape). Positions become
// drawing-buffer pixels with y up.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "engine/input.hpp"

namespace engine {

// The finger id the left mouse button reports.
inline constexpr int kMouseFingerId = -1;

std::optional<Key> KeyFromScancode(SDL_Scancode scancode);
// The key a game controller's button stands for, if any.
std::optional<Key> KeyFromControllerButton(SDL_GameControllerButton button);
// A touch id for an SDL finger: the finger id itself when it is a
// non-negative int (as on every platform seen so far), else folded into one.
int TouchIdFromFinger(SDL_FingerID finger);

class SdlInput {
 public:
  // The window's size in window coordinates (mouse positions) and the
  // drawing buffer's size in pixels.
  void SetSizes(IVec2 window, IVec2 drawable);

  // Reports what `event` means for the game into `out`; events that mean
  // nothing to it are ignored.
  void Translate(const SDL_Event& event, InputEvents& out);

  // Cancels every touch in progress (the window lost the focus).
  void CancelAll(InputEvents& out);
  // Lets go of the keys a game controller holds down (it was unplugged).
  void ReleaseController(SDL_JoystickID controller, InputEvents& out);

  Vec2 FromWindow(int x, int y) const;
  Vec2 FromNormalised(float x, float y) const;

 private:
  IVec2 window_{1, 1};
  IVec2 drawable_{1, 1};
  bool mouseDown_ = false;
  std::vector<int> fingers_;  // fingers down, touch ids
  struct HeldButton {
    SDL_JoystickID controller;
    Uint8 button;
    Key key;
  };
  std::vector<HeldButton> heldButtons_;  // controller buttons down
};

}  // namespace engine
