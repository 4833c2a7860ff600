// Turns the browser's touch, mouse and key events into the engine's raw
// input events. Touch and mouse positions arrive in CSS pixels from the
// canvas's top left; the engine wants drawing-buffer pixels with y up.
// Nothing here calls the browser: the web platform feeds it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/input.hpp"

namespace engine {

// The finger id a mouse drag reports (as on the desktop).
inline constexpr int kWebMouseFingerId = -1;

// The game's key for a KeyboardEvent.code ("ArrowUp", "KeyW", "Space"...).
std::optional<Key> KeyFromCode(std::string_view code);
// The key's name, for diagnostics.
const char* KeyName(Key key);

class WebInput {
 public:
  // The canvas's size in CSS pixels and its drawing buffer's in pixels.
  void SetSizes(Vec2 css, IVec2 buffer);
  // A point in CSS pixels from the canvas's top left, as the centre of that
  // CSS pixel in drawing-buffer pixels, y up.
  Vec2 FromCss(float x, float y) const;

  void TouchStart(int id, float x, float y, InputEvents& out);
  void TouchMove(int id, float x, float y, InputEvents& out);
  void TouchEnd(int id, float x, float y, InputEvents& out);
  void TouchCancel(int id, InputEvents& out);

  // The primary mouse button, as one more finger.
  void MouseDown(float x, float y, InputEvents& out);
  void MouseMove(float x, float y, InputEvents& out);
  // Released anywhere: where the last move inside the canvas left it.
  void MouseUp(InputEvents& out);

  // Key presses; repeats from a held key are ignored by the caller. False for
  // a key the game does not use (the browser keeps it).
  bool KeyDown(std::string_view code, InputEvents& out);
  bool KeyUp(std::string_view code, InputEvents& out);

  // The page lost the focus: every touch in progress is cancelled and every
  // held key let go.
  void CancelAll(InputEvents& out);

  bool MouseHeld() const { return mouseDown_; }

 private:
  Vec2 css_{1.0f};
  IVec2 buffer_{1};
  std::vector<int> fingers_;  // touch ids down
  bool mouseDown_ = false;
  Vec2 mouseAt_{0.0f};
  std::vector<Key> held_;
};

}  // namespace engine
