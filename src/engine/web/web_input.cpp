/*
 * Translates page input into engine events, appended to the InputEvents the caller passes.
 * Positions go through FromCss, which relies on the latest SetSizes. The touch ids, mouse button
 * and keys that are down are remembered between calls, so moves and ends without a matching start
 * are dropped for touches and the mouse, and CancelAll knows what to end.
 */
#include "engine/web/web_input.hpp"

#include <algorithm>

namespace engine {

namespace {
struct KeyCode {
  std::string_view code;
  Key key;
  const char* name;
};
constexpr KeyCode kKeyCodes[] = {
    {"ArrowUp", Key::Up, "Up"},
    {"ArrowDown", Key::Down, "Down"},
    {"ArrowLeft", Key::Left, "Left"},
    {"ArrowRight", Key::Right, "Right"},
    {"Escape", Key::Escape, "Escape"},
    {"Space", Key::Space, "Space"},
    {"KeyW", Key::W, "W"},
    {"KeyA", Key::A, "A"},
    {"KeyS", Key::S, "S"},
    {"KeyD", Key::D, "D"},
    {"KeyZ", Key::Z, "Z"},
    {"KeyY", Key::Y, "Y"},
};
}  // namespace

std::optional<Key> KeyFromCode(std::string_view code) {
  for (const KeyCode& entry : kKeyCodes) {
    if (entry.code == code) return entry.key;
  }
  return std::nullopt;
}

const char* KeyName(Key key) {
  for (const KeyCode& entry : kKeyCodes) {
    if (entry.key == key) return entry.name;
  }
  // F11 is not in the table, so KeyFromCode does not return it, but it still has a name.
  return key == Key::F11 ? "F11" : "?";
}

void WebInput::SetSizes(Vec2 css, IVec2 buffer) {
  // At least 1 each way, so FromCss does not divide by zero.
  css_ = glm::max(css, Vec2{1.0f});
  buffer_ = glm::max(buffer, IVec2{1});
}

Vec2 WebInput::FromCss(float x, float y) const {
  // With 400 x 800 CSS pixels on an 800 x 1600 buffer the scale is 2, so (10, 20) becomes (21,
  // 1559).
  const Vec2 scale = Vec2(buffer_) / css_;
  return {(x + 0.5f) * scale.x, static_cast<float>(buffer_.y) - (y + 0.5f) * scale.y};
}

void WebInput::TouchStart(int id, float x, float y, InputEvents& out) {
  // A repeated start for a finger already down is dropped, so it gets one TouchDown until it ends
  // or is cancelled.
  if (std::find(fingers_.begin(), fingers_.end(), id) != fingers_.end()) return;
  fingers_.push_back(id);
  out.TouchDown(id, FromCss(x, y));
}

void WebInput::TouchMove(int id, float x, float y, InputEvents& out) {
  // A finger that went down before the page saw it means nothing to the game.
  if (std::find(fingers_.begin(), fingers_.end(), id) == fingers_.end()) return;
  out.TouchMove(id, FromCss(x, y));
}

void WebInput::TouchEnd(int id, float x, float y, InputEvents& out) {
  const auto down = std::find(fingers_.begin(), fingers_.end(), id);
  if (down == fingers_.end()) return;
  fingers_.erase(down);
  out.TouchUp(id, FromCss(x, y));
}

void WebInput::TouchCancel(int id, InputEvents& out) {
  const auto down = std::find(fingers_.begin(), fingers_.end(), id);
  if (down == fingers_.end()) return;
  fingers_.erase(down);
  out.TouchCancel(id);
}

void WebInput::MouseDown(float x, float y, InputEvents& out) {
  if (mouseDown_) return;
  mouseDown_ = true;
  mouseAt_ = FromCss(x, y);
  out.TouchDown(kWebMouseFingerId, mouseAt_);
}

void WebInput::MouseMove(float x, float y, InputEvents& out) {
  if (!mouseDown_) return;
  mouseAt_ = FromCss(x, y);
  out.TouchMove(kWebMouseFingerId, mouseAt_);
}

void WebInput::MouseUp(InputEvents& out) {
  if (!mouseDown_) return;
  mouseDown_ = false;
  // The release carries no position of its own, so the last one stored is sent.
  out.TouchUp(kWebMouseFingerId, mouseAt_);
}

bool WebInput::KeyDown(std::string_view code, InputEvents& out) {
  const std::optional<Key> key = KeyFromCode(code);
  if (!key) return false;
  // Listed once however often it is pressed, so CancelAll releases it once; the event below is
  // sent each time.
  if (std::find(held_.begin(), held_.end(), *key) == held_.end()) held_.push_back(*key);
  out.KeyDown(*key);
  return true;
}

bool WebInput::KeyUp(std::string_view code, InputEvents& out) {
  const std::optional<Key> key = KeyFromCode(code);
  if (!key) return false;
  held_.erase(std::remove(held_.begin(), held_.end(), *key), held_.end());
  out.KeyUp(*key);
  return true;
}

void WebInput::CancelAll(InputEvents& out) {
  // Clearing the mouse and finger state means a release that arrives later finds nothing down and
  // sends no second ending.
  if (mouseDown_) out.TouchCancel(kWebMouseFingerId);
  mouseDown_ = false;
  for (const int id : fingers_) out.TouchCancel(id);
  fingers_.clear();
  for (const Key key : held_) out.KeyUp(key);
  held_.clear();
}

}  // namespace engine
