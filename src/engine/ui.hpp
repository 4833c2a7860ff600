// The user-interface toolkit: canvases, layout rectangles placed by anchors
// and two offsets, images (picture, colour, fill fraction), text labels,
// buttons with click listeners, and animators that play named states.
//
// Coordinates. A Canvas has a reference size in layout units (the game lays
// its screens out 1080 units wide). It scales uniformly so that the reference
// size fits the screen, centred; on a screen taller than the reference aspect
// the canvas grows in height instead, so a portrait layout fills a phone and
// sits centred in a landscape window. A RectTransform's rectangle is
//   parent.min + anchorMin * parent.size + offsetMin  (lower left)
//   parent.min + anchorMax * parent.size + offsetMax  (upper right)
// in canvas units. The "position" of a UI element (what flights move) is its
// pivot in screen pixels, x right, y up, depth 0.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/render.hpp"

namespace engine {

struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 Size() const { return max - min; }
  Vec2 Centre() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Canvas : public ComponentOf<Canvas> {
 public:
  Vec2 referenceSize{1080.0f, 1920.0f};
  int sortOrder = 0;  // higher draws on top and takes pointers first

  // Pixels per layout unit on the current screen.
  float Scale() const;
  // The canvas in layout units: (0, 0) to its size.
  Rect UnitRect() const;
  Vec2 UnitsToPixels(Vec2 units) const;
  Vec2 PixelsToUnits(Vec2 pixels) const;
};

class RectTransform : public ComponentOf<RectTransform> {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 offsetMin{-50.0f};
  Vec2 offsetMax{50.0f};
  Vec2 pivot{0.5f};

  // Places the rectangle: anchors, then the size and the pivot's offset from
  // the anchors' reference point (for a point anchor, its centre).
  void Place(Vec2 anchor, Vec2 size, Vec2 anchoredPosition = Vec2{0.0f});
  // Stretches over the parent with margins (left, bottom) and (right, top).
  void Stretch(Vec2 marginMin = Vec2{0.0f}, Vec2 marginMax = Vec2{0.0f});

  Canvas* GetCanvas() const;
  // The rectangle in canvas units (the object's scale not applied).
  Rect CanvasRect() const;
  // The rectangle on the screen in pixels, with the scale of the object and
  // its parents applied about each pivot.
  Rect ScreenRect() const;
  // The pivot in screen pixels, depth 0.
  Vec3 Position() const;
  // Moves both offsets so that the pivot lands on `pixels` (x, y).
  void SetPosition(const Vec3& pixels);

 private:
  Rect ParentRect() const;
};

// Something drawn on a canvas.
class Graphic : public Component {
 public:
  Vec4 colour{1.0f};
  bool raycastTarget = true;  // takes pointers (and hides what lies below)
};

class Image : public ComponentOf<Image, Graphic> {
 public:
  enum class Fill { None, Horizontal, Vertical };
  std::shared_ptr<const Texture> picture;  // none: a plain rectangle
  Fill fill = Fill::None;
  float fillAmount = 1.0f;  // 0 to 1, from the left (horizontal) or bottom
  bool preserveAspect = false;
  float cornerRadius = 0.0f;  // layout units; rounded corners for plain rectangles
};

class Text : public ComponentOf<Text, Graphic> {
 public:
  enum class Align { Left, Centre, Right };
  std::string text;        // UTF-8
  float fontSize = 48.0f;  // layout units
  Align alignment = Align::Centre;
};

// The listeners of a button's click.
class ClickEvent {
 public:
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t ListenerCount() const { return listeners_.size(); }
  void Invoke() const;

 private:
  std::vector<std::function<void()>> listeners_;
};

// A button answers every touch: while a finger holds it, it and everything on
// it is drawn smaller and darker (its press), and when a click is accepted it
// springs back a little past its size (its release). Pointers find it where
// it stands unpressed.
class Button : public ComponentOf<Button> {
 public:
  bool interactable = true;  // false: the button is shown but refuses clicks
  Vec4 disabledTint{0.6f, 0.6f, 0.6f, 0.7f};
  float pressedScale = 0.92f;  // the size of a fully pressed button
  float pressedShade = 0.78f;  // the brightness of a fully pressed button

  // Seconds a press takes to go fully in, and to come back out.
  static constexpr float kPressSeconds = 0.06f;
  static constexpr float kReleaseSeconds = 0.12f;
  // The spring back after an accepted click: this long, this much past size.
  static constexpr float kPopSeconds = 0.22f;
  static constexpr float kPopGrowth = 0.06f;

  ClickEvent& OnClick() { return onClick_; }
  // A tap the button refused (it is not interactable): the game may say why.
  ClickEvent& OnRefused() { return onRefused_; }
  // A click as the player makes it: ignored when the button is not
  // interactable or not active and enabled. True when it was accepted.
  bool Click();
  // A tap on a button that refuses clicks: runs OnRefused's listeners when
  // the button is active and enabled but not interactable. True when it did.
  bool Refuse();

  // Whether a pointer holds the button now.
  bool Held() const { return held_; }
  void SetHeld(bool held);
  // 0 at rest to 1 fully pressed.
  float PressLevel() const { return press_; }
  // How the button is drawn now: its scale about its centre and the factor
  // on its colours (1 and 1 at rest).
  float VisualScale() const;
  float Shade() const;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  ClickEvent onClick_;
  ClickEvent onRefused_;
  bool held_ = false;
  float press_ = 0.0f;
  float pop_ = 0.0f;  // seconds of the spring back left
};

// A named state's clip: curves that set properties over time, and events at
// given times. Clips are authored in code with the scene.
struct AnimationClip {
  struct Key {
    float time;
    float value;
  };
  struct Curve {
    std::vector<Key> keys;
    std::function<void(float)> apply;
    float Evaluate(float t) const;
  };
  struct Event {
    float time;
    std::function<void()> fire;
  };
  float duration = 0.0f;
  bool loop = false;
  std::vector<Curve> curves;
  std::vector<Event> events;

  AnimationClip& AddCurve(std::vector<Key> keys, std::function<void(float)> apply);
  AnimationClip& AddEvent(float time, std::function<void()> fire);
};

class Animator : public ComponentOf<Animator> {
 public:
  std::map<std::string, AnimationClip> states;
  std::string defaultState;  // played when the animator is first shown

  // Plays `state` from its start; an unknown name logs one line.
  void Play(const std::string& state);
  const std::string& CurrentState() const { return current_; }
  float StateTime() const { return time_; }
  bool Playing() const { return playing_; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Apply(float from, float to);
  std::string current_;
  float time_ = 0.0f;
  bool playing_ = false;
  bool started_ = false;
};

// The pointer side of the toolkit: turns touches into clicks on the topmost
// button under the finger: a touch that begins and ends on the same button,
// without travelling farther than a tap does (2% of the screen's shorter
// side, at least 10 pixels). The engine runs it once per frame, after input.
class UiPointer {
 public:
  void Process(Engine& engine);
  // The topmost graphic or button under a screen point, or nullptr.
  static Object* Pick(const Engine& engine, Vec2 pixels);

 private:
  void Let();  // the held button is let go without a click
  Ref<Button> pressed_;
  bool pressing_ = false;
  int pressedFinger_ = 0;
  Vec2 pressedAt_{0.0f};
};

// Canvases of the running scenes in drawing order (lowest sort order first,
// then scene order) with each canvas's objects in drawing order.
std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine);

}  // namespace engine
