/*
 * Platform events are appended to a list in the order they happen, and once per frame that list is
 * replayed over fingers and held keys that persist between frames. The replay first ages the state
 * of the last frame, then applies the events, and finally rebuilds the public touches from the
 * fingers. Key presses and wheel movement are cleared at each frame start, while held keys last
 * until their release event.
 */
#include "engine/input.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace engine {

void InputEvents::TouchDown(int id, Vec2 position) {
  events_.push_back({Event::Kind::Down, id, position, Key::Count});
}
void InputEvents::TouchMove(int id, Vec2 position) {
  events_.push_back({Event::Kind::Move, id, position, Key::Count});
}
void InputEvents::TouchUp(int id, Vec2 position) {
  events_.push_back({Event::Kind::Up, id, position, Key::Count});
}
void InputEvents::TouchCancel(int id) {
  // The position is a filler: on a cancel the finger keeps the last one it had.
  events_.push_back({Event::Kind::Cancel, id, Vec2{0.0f}, Key::Count});
}
void InputEvents::KeyDown(Key key) { events_.push_back({Event::Kind::KeyDown, 0, Vec2{0.0f}, key}); }
void InputEvents::KeyUp(Key key) { events_.push_back({Event::Kind::KeyUp, 0, Vec2{0.0f}, key}); }
void InputEvents::Scroll(float lines) {
  // The wheel's turn travels in the y of the position.
  events_.push_back({Event::Kind::Scroll, 0, Vec2{0.0f, lines}, Key::Count});
}

void Input::BeginFrame(const InputEvents& events) {
  // Fingers that ended or were cancelled last frame are gone now.
  fingers_.erase(
      std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.ended || f.canceled; }),
      fingers_.end());
  // Runs before the new events, so that `previous` holds last frame's final position and a
  // postponed end takes effect now.
  for (Finger& finger : fingers_) {
    finger.previous = finger.position;
    finger.began = false;
    finger.moved = false;
    finger.ended = finger.pending == Finger::Pending::Ended;
    finger.canceled = finger.pending == Finger::Pending::Canceled;
    finger.pending = Finger::Pending::None;
  }
  down_.fill(false);
  scroll_ = 0.0f;

  // Skips fingers that have ended, so an id lifted and pressed again within one frame gets a
  // second finger: that frame shows one touch ended and another begun with the same id.
  auto find = [this](int id) -> Finger* {
    for (Finger& finger : fingers_) {
      if (finger.id == id && !finger.ended && !finger.canceled) return &finger;
    }
    return nullptr;
  };

  for (const InputEvents::Event& event : events.Events()) {
    switch (event.kind) {
      case InputEvents::Event::Kind::Down:
        if (find(event.id) == nullptr) {
          fingers_.push_back(
              {event.id, event.position, event.position, true, false, false, false, Finger::Pending::None});
        }
        break;
      case InputEvents::Event::Kind::Move:
        if (Finger* finger = find(event.id)) {
          // Stays set once the position changes: going from x 10 to 15 and back to 10 in one frame
          // gives phase Moved with a zero delta.
          finger->moved = finger->moved || finger->position != event.position;
          finger->position = event.position;
        }
        break;
      case InputEvents::Event::Kind::Up:
        if (Finger* finger = find(event.id)) {
          finger->moved = finger->moved || finger->position != event.position;
          finger->position = event.position;
          finger->ended = true;
        }
        break;
      case InputEvents::Event::Kind::Cancel:
        if (Finger* finger = find(event.id)) finger->canceled = true;
        break;
      case InputEvents::Event::Kind::KeyDown: {
        const auto index = static_cast<std::size_t>(event.key);
        // Repeated key-down events of a held key do not count as new presses. A key pressed and
        // released between two frames still reads as down for this frame, though no longer as
        // held.
        if (!held_[index]) down_[index] = true;
        held_[index] = true;
        break;
      }
      case InputEvents::Event::Kind::KeyUp:
        held_[static_cast<std::size_t>(event.key)] = false;
        break;
      case InputEvents::Event::Kind::Scroll:
        scroll_ += event.position.y;
        break;
    }
  }

  touches_.clear();
  for (Finger& finger : fingers_) {
    Touch touch;
    touch.fingerId = finger.id;
    touch.position = finger.position;
    touch.deltaPosition = finger.began ? Vec2{0.0f} : finger.position - finger.previous;
    if (finger.began) {
      touch.phase = TouchPhase::Began;
      // A touch that began and ended between two frames is seen as begun in
      // this frame and as ended in the next, so that no phase is lost.
      if (finger.ended || finger.canceled) {
        finger.pending = finger.canceled ? Finger::Pending::Canceled : Finger::Pending::Ended;
        // Were the flag left set, the next frame would erase the finger before its end was
        // reported.
        finger.ended = false;
        finger.canceled = false;
      }
    } else if (finger.canceled) {
      touch.phase = TouchPhase::Canceled;
    } else if (finger.ended) {
      touch.phase = TouchPhase::Ended;
    } else {
      touch.phase = finger.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    touches_.push_back(touch);
  }
}

const Input& Input::Current() { return Engine::Current().GetInput(); }

}  // namespace engine
