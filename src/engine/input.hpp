// Touch and key input, as the game sees it during one frame. Platforms report
// raw pointer and key events; the engine turns them into per-frame touches
// with phases and into "went down this frame" key flags.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.0f};       // pixels, x right, y up, origin bottom left
  Vec2 deltaPosition{0.0f};  // movement since the previous frame
};

enum class Key : std::uint8_t { Up, Down, Left, Right, Escape, Space, W, A, S, D, F11, Enter, Z, Y, Count };

// Raw events a platform reports between two frames. Positions are in pixels
// of the drawing buffer with y up.
class InputEvents {
 public:
  void TouchDown(int id, Vec2 position);
  void TouchMove(int id, Vec2 position);
  void TouchUp(int id, Vec2 position);
  void TouchCancel(int id);
  void KeyDown(Key key);
  void KeyUp(Key key);
  // A mouse wheel turned by `lines` (above 0: away from the player, to see
  // what lies above).
  void Scroll(float lines);
  void Clear() { events_.clear(); }

  struct Event {
    enum class Kind { Down, Move, Up, Cancel, KeyDown, KeyUp, Scroll } kind;
    int id;
    Vec2 position;
    Key key;
  };
  const std::vector<Event>& Events() const { return events_; }

 private:
  std::vector<Event> events_;
};

// The input state of the current frame.
class Input {
 public:
  // Folds the events reported since the last frame into this frame's state.
  void BeginFrame(const InputEvents& events);

  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
  const std::vector<Touch>& Touches() const { return touches_; }
  bool GetKeyDown(Key key) const { return down_[static_cast<std::size_t>(key)]; }
  bool GetKey(Key key) const { return held_[static_cast<std::size_t>(key)]; }
  // The wheel's turn in this frame, in lines (above 0: away from the player).
  float ScrollDelta() const { return scroll_; }

  // The static accessors read the running engine's input.
  static const Input& Current();

 private:
  struct Finger {
    int id;
    Vec2 position;
    Vec2 previous;
    bool began;  // went down since the last frame
    bool ended;  // went up since the last frame
    bool canceled;
    bool moved;
    // Began and ended (lifted or cancelled) between two frames: it is seen
    // begun in this frame and ends as it ended in the next.
    enum class Pending : std::uint8_t { None, Ended, Canceled } pending;
  };
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  std::array<bool, static_cast<std::size_t>(Key::Count)> down_{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> held_{};
  float scroll_ = 0.0f;
};

}  // namespace engine
