/*
 * Lays out rectangles in canvas units, maps them to screen pixels, and runs button feedback,
 * keyframe animation and touch presses on top of that. Layout is worked out afresh on each query
 * by climbing the object tree, so a changed offset or screen size shows at once. Touch handling
 * searches the canvases in reverse draw order, climbs from the object hit to its button, and
 * drives that button's hold, click or refusal. Buttons and animators advance by the frame's delta
 * time in their own Update.
 */
#include "engine/ui.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine {

// --- Canvas ---

namespace {
struct CanvasFit {
  float scale;
  Vec2 units;   // canvas size in layout units
  Vec2 origin;  // pixel position of unit (0, 0)
};

// Takes the smaller of the two axis ratios, so the whole reference always fits. With a 400x800
// reference, an 800x2000 screen gives scale 2, units 400x1000 and origin (0, 0); a 1000x800 screen
// gives scale 1, units 400x800 and origin (300, 0). Screen sides are raised to at least 1, which
// keeps the scale above zero for PixelsToUnits to divide by. The reference sides must be positive.
CanvasFit Fit(const Vec2& reference) {
  const IVec2 screen = Engine::Current().ScreenSize();
  const Vec2 size(static_cast<float>(std::max(1, screen.x)), static_cast<float>(std::max(1, screen.y)));
  const float sx = size.x / reference.x;
  const float sy = size.y / reference.y;
  CanvasFit fit{};
  if (sx <= sy) {
    // Taller than the reference: full width, the canvas grows in height.
    fit.scale = sx;
    fit.units = Vec2(reference.x, size.y / sx);
  } else {
    // Wider: the reference layout, centred.
    fit.scale = sy;
    fit.units = reference;
  }
  fit.origin = (size - fit.units * fit.scale) * 0.5f;
  return fit;
}

// The RectTransform test comes before the Canvas test, so an ancestor that has both still serves
// as the parent rectangle.
const RectTransform* ParentRectTransform(const Object& object) {
  for (const Object* p = object.Parent(); p != nullptr; p = p->Parent()) {
    if (auto* rect = p->GetComponent<RectTransform>()) return rect;
    if (p->GetComponent<Canvas>()) return nullptr;
  }
  return nullptr;
}

// Scales the point by every RectTransform ancestor's scale about its pivot,
// innermost first.
Vec2 ApplyAncestorScales(const Object& object, Vec2 point) {
  for (const Object* p = object.Parent(); p != nullptr; p = p->Parent()) {
    auto* rect = p->GetComponent<RectTransform>();
    if (!rect) {
      if (p->GetComponent<Canvas>()) break;
      continue;
    }
    const Rect r = rect->CanvasRect();
    Canvas* canvas = rect->GetCanvas();
    // The pivot comes from the unscaled layout, then goes to pixels because the point is in
    // pixels. With the pivot at 100 and scale 2, a point at 110 moves to 120; the next ancestor
    // out then scales that result.
    const Vec2 pivot =
        canvas ? canvas->UnitsToPixels(r.min + rect->pivot * r.Size()) : r.min + rect->pivot * r.Size();
    const Vec3 s = p->LocalScale();
    point = pivot + Vec2(s.x, s.y) * (point - pivot);
  }
  return point;
}

// The object's own scale is left out: it acts about the object's pivot and so does not change how
// far the pivot moves.
Vec2 AncestorScale(const Object& object) {
  Vec2 scale(1.0f);
  for (const Object* p = object.Parent(); p != nullptr; p = p->Parent()) {
    if (p->GetComponent<RectTransform>()) scale *= Vec2(p->LocalScale().x, p->LocalScale().y);
    if (p->GetComponent<Canvas>()) break;
  }
  return scale;
}
}  // namespace

float Canvas::Scale() const { return Fit(referenceSize).scale; }

Rect Canvas::UnitRect() const { return Rect{Vec2{0.0f}, Fit(referenceSize).units}; }

Vec2 Canvas::UnitsToPixels(Vec2 units) const {
  const CanvasFit fit = Fit(referenceSize);
  return fit.origin + units * fit.scale;
}

Vec2 Canvas::PixelsToUnits(Vec2 pixels) const {
  const CanvasFit fit = Fit(referenceSize);
  return (pixels - fit.origin) / fit.scale;
}

// --- RectTransform ---

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 anchoredPosition) {
  anchorMin = anchor;
  anchorMax = anchor;
  offsetMin = anchoredPosition - pivot * size;
  offsetMax = offsetMin + size;
}

void RectTransform::Stretch(Vec2 marginMin, Vec2 marginMax) {
  anchorMin = Vec2{0.0f};
  anchorMax = Vec2{1.0f};
  offsetMin = marginMin;
  // Negated because offsets add to the anchor: a positive margin must pull the far edge inward.
  offsetMax = -marginMax;
}

Canvas* RectTransform::GetCanvas() const {
  for (const Object* o = &GetObject(); o != nullptr; o = o->Parent()) {
    if (auto* canvas = o->GetComponent<Canvas>()) return canvas;
  }
  return nullptr;
}

// Falls back from the nearest parent rectangle to the canvas, and without a canvas to the screen,
// where units are simply pixels.
Rect RectTransform::ParentRect() const {
  if (const RectTransform* parent = ParentRectTransform(GetObject())) return parent->CanvasRect();
  if (Canvas* canvas = GetCanvas()) return canvas->UnitRect();
  const IVec2 screen = Engine::Current().ScreenSize();
  return Rect{Vec2{0.0f}, Vec2(screen)};
}

// Anchors are fractions of the parent and offsets are added in units. In a parent from 0 to 400,
// anchors 0 and 1 with offsets 10 and -10 give 10 to 390. Scales play no part here; ScreenRect
// adds them.
Rect RectTransform::CanvasRect() const {
  const Rect parent = ParentRect();
  const Vec2 size = parent.Size();
  return Rect{parent.min + anchorMin * size + offsetMin, parent.min + anchorMax * size + offsetMax};
}

Rect RectTransform::ScreenRect() const {
  const Rect units = CanvasRect();
  Canvas* canvas = GetCanvas();
  Rect pixels = canvas ? Rect{canvas->UnitsToPixels(units.min), canvas->UnitsToPixels(units.max)} : units;
  const Vec2 pivotPoint = pixels.min + pivot * pixels.Size();
  const Vec3 s = GetObject().LocalScale();
  // The object's own scale goes first, about its own pivot, and the ancestors' follow from the
  // inside out.
  pixels.min = pivotPoint + Vec2(s.x, s.y) * (pixels.min - pivotPoint);
  pixels.max = pivotPoint + Vec2(s.x, s.y) * (pixels.max - pivotPoint);
  pixels.min = ApplyAncestorScales(GetObject(), pixels.min);
  pixels.max = ApplyAncestorScales(GetObject(), pixels.max);
  // A negative scale mirrors the corners; swapping them back keeps min below max for hit tests.
  if (pixels.min.x > pixels.max.x) std::swap(pixels.min.x, pixels.max.x);
  if (pixels.min.y > pixels.max.y) std::swap(pixels.min.y, pixels.max.y);
  return pixels;
}

// The pixel position of the pivot. The object's own scale can be left out, since scaling about the
// pivot does not move it.
Vec3 RectTransform::Position() const {
  const Rect units = CanvasRect();
  const Vec2 pivotUnits = units.min + pivot * units.Size();
  Canvas* canvas = GetCanvas();
  const Vec2 pixels = canvas ? canvas->UnitsToPixels(pivotUnits) : pivotUnits;
  const Vec2 placed = ApplyAncestorScales(GetObject(), pixels);
  return Vec3(placed, 0.0f);
}

void RectTransform::SetPosition(const Vec3& pixels) {
  const Vec3 now = Position();
  Canvas* canvas = GetCanvas();
  const float unitScale = canvas ? canvas->Scale() : 1.0f;
  // Turns a pixel move back into layout units: with canvas scale 2 and ancestor scale 1.5, 30
  // pixels are 10 units. A zero scale has no inverse, so the call then leaves the object where it
  // is.
  const Vec2 scale = AncestorScale(GetObject()) * unitScale;
  if (scale.x == 0.0f || scale.y == 0.0f) return;
  const Vec2 delta = (Vec2(pixels) - Vec2(now)) / scale;
  // Both offsets shift alike, which keeps the size and the anchors.
  offsetMin += delta;
  offsetMax += delta;
}

// --- buttons ---

void ClickEvent::Invoke() const {
  const std::vector<std::function<void()>> snapshot = listeners_;  // listeners may change the list
  for (const auto& listener : snapshot) listener();
}

bool Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return false;
  pop_ = kPopSeconds;
  onClick_.Invoke();
  return true;
}

// The counterpart of Click for a button that is active but not interactable. UiPointer tries Click
// first and calls this when it returns false.
bool Button::Refuse() {
  if (interactable || !IsActiveAndEnabled()) return false;
  onRefused_.Invoke();
  return true;
}

void Button::SetHeld(bool held) {
  held_ = held;
  // The first frame of a press already shows it.
  if (held) press_ = std::max(press_, 0.5f);
}

float Button::VisualScale() const {
  float scale = 1.0f - (1.0f - pressedScale) * press_;
  // Half a sine wave: no growth when the pop starts, the full kPopGrowth halfway, and none again
  // at the end, so the scale does not jump.
  if (pop_ > 0.0f) scale += kPopGrowth * std::sin(std::numbers::pi_v<float> * (1.0f - pop_ / kPopSeconds));
  return scale;
}

float Button::Shade() const { return 1.0f - (1.0f - pressedShade) * press_; }

void Button::Update() {
  const float dt = Time::DeltaTime();
  if (held_) {
    press_ = std::min(1.0f, press_ + dt / kPressSeconds);
  } else {
    press_ = std::max(0.0f, press_ - dt / kReleaseSeconds);
  }
  pop_ = std::max(0.0f, pop_ - dt);
}

// Clears the press and the pop, so a button enabled again starts at rest.
void Button::OnDisable() {
  held_ = false;
  press_ = 0.0f;
  pop_ = 0.0f;
}

// --- animation ---

float AnimationClip::Curve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      const float span = b.time - a.time;
      return span <= 0.0f ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
    }
  }
  return keys.back().value;
}

AnimationClip& AnimationClip::AddCurve(std::vector<Key> keys, std::function<void(float)> apply) {
  // Must run before the keys are moved into the curve below. The duration only grows, so it covers
  // the latest key or event added.
  for (const Key& key : keys) duration = std::max(duration, key.time);
  curves.push_back({std::move(keys), std::move(apply)});
  return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::function<void()> fire) {
  duration = std::max(duration, time);
  events.push_back({time, std::move(fire)});
  return *this;
}

void Animator::Play(const std::string& state) {
  auto it = states.find(state);
  if (it == states.end()) {
    Log("Animator on '" + GetObject().Name() + "' has no state \"" + state + "\"");
    return;
  }
  current_ = state;
  time_ = 0.0f;
  playing_ = true;
  started_ = false;
  // Shows the first pose at once instead of waiting for the next Update.
  for (const auto& curve : it->second.curves) curve.apply(curve.Evaluate(0.0f));
}

void Animator::OnEnable() {
  if (!defaultState.empty()) Play(defaultState);
}

void Animator::Update() {
  if (!playing_) return;
  auto it = states.find(current_);
  if (it == states.end()) {
    playing_ = false;
    return;
  }
  const AnimationClip& clip = it->second;
  // Events at time 0 fire in the first update after Play.
  const float from = started_ ? time_ : -1.0f;
  started_ = true;
  time_ += Time::DeltaTime();
  float to = time_;
  if (clip.loop && clip.duration > 0.0f && time_ > clip.duration) {
    // A wrap is played in two parts. With duration 1, a step from 0.9 to 1.2 covers 0.9 to 1, then
    // the start up to 0.2, so events at the end and at time 0 both fire.
    Apply(from, clip.duration);
    time_ = std::fmod(time_, clip.duration);
    to = time_;
    Apply(-1.0f, to);
    return;
  }
  if (!clip.loop && time_ >= clip.duration) {
    time_ = clip.duration;
    to = time_;
    // Cleared before Apply, so that an event which calls Play at the end of the clip leaves the
    // animator playing.
    playing_ = false;
  }
  Apply(from, to);
}

void Animator::Apply(float from, float to) {
  const AnimationClip& clip = states.at(current_);
  // A copy, because an event may call Play and change current_. Curves run before events, so a
  // handler sees this frame's pose.
  const std::string state = current_;
  for (const auto& curve : clip.curves) curve.apply(curve.Evaluate(to));
  for (const auto& event : clip.events) {
    if (event.time > from && event.time <= to) {
      event.fire();
      if (current_ != state) return;  // the event started another state
    }
  }
}

// --- pointers ---

namespace {
// Parents come before their children and siblings in order, so whatever comes later lies on top.
// An inactive object takes its whole subtree out.
void CollectDrawOrder(Object& object, std::vector<Object*>& out) {
  if (!object.ActiveInHierarchy()) return;
  out.push_back(&object);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectDrawOrder(object.Child(i), out);
}

// Lets a hit on a label or icon count for the button around it. Buttons that are not interactable
// are still returned, so that they can refuse.
Button* ButtonOf(Object* object) {
  for (Object* o = object; o != nullptr; o = o->Parent()) {
    if (auto* button = o->GetComponent<Button>(); button && button->Enabled()) return button;
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}
}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine) {
  std::vector<Canvas*> canvases = engine.FindComponents<Canvas>();
  canvases.erase(
      std::remove_if(canvases.begin(), canvases.end(), [](Canvas* c) { return !c->IsActiveAndEnabled(); }),
      canvases.end());
  // Stable, so canvases with equal sortOrder keep the order in which the engine found them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return canvases;
}

Object* UiPointer::Pick(const Engine& engine, Vec2 pixels) {
  std::vector<Canvas*> canvases = CanvasesInDrawOrder(engine);
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    std::vector<Object*> order;
    CollectDrawOrder((*c)->GetObject(), order);
    for (auto o = order.rbegin(); o != order.rend(); ++o) {
      Object* object = *o;
      auto* rect = object->GetComponent<RectTransform>();
      if (!rect) continue;
      bool target = false;
      for (const auto& component : object->Components()) {
        if (auto* graphic = dynamic_cast<Graphic*>(component.get())) {
          target = target || (graphic->Enabled() && graphic->raycastTarget);
        }
      }
      if (auto* button = object->GetComponent<Button>()) target = target || button->Enabled();
      // The topmost target wins even when it belongs to no button, so a plain graphic with
      // raycastTarget blocks the buttons beneath it.
      if (target && rect->ScreenRect().Contains(pixels)) return object;
    }
  }
  return nullptr;
}

void UiPointer::Let() {
  if (Button* button = pressed_.Get()) button->SetHeld(false);
  pressed_ = nullptr;
  pressing_ = false;
}

void UiPointer::Process(Engine& engine) {
  const Input& input = engine.GetInput();
  for (const Touch& touch : input.Touches()) {
    // One finger presses at a time. A touch that hits no button leaves pressing_ false, so the
    // next finger can still start a press.
    if (touch.phase == TouchPhase::Began && !pressing_) {
      pressed_ = ButtonOf(Pick(engine, touch.position));
      pressing_ = static_cast<bool>(pressed_);
      pressedFinger_ = touch.fingerId;
      pressedAt_ = touch.position;
      if (Button* button = pressed_.Get()) button->SetHeld(true);
    } else if (pressing_ && touch.fingerId == pressedFinger_) {
      // A finger that travels is sliding, not tapping: it clicks nothing.
      const IVec2 screen = engine.ScreenSize();
      // Two percent of the shorter screen side, at least 10 pixels: 21.6 at 1080, 10 at 400.
      // Tested before the phase, so a finger that lifts too far away does not click.
      const float dragThreshold = std::max(10.0f, 0.02f * static_cast<float>(std::min(screen.x, screen.y)));
      if (glm::distance(touch.position, pressedAt_) > dragThreshold) {
        Let();
        continue;
      }
      if (touch.phase == TouchPhase::Ended) {
        Button* released = ButtonOf(Pick(engine, touch.position));
        // Fetched before Let clears pressed_. The press is thus over before any listener runs, and
        // only a release over the same button counts.
        Button* pressed = pressed_.Get();
        Let();
        if (pressed && released == pressed && !pressed->Click()) pressed->Refuse();
      } else if (touch.phase == TouchPhase::Canceled) {
        Let();
      }
    }
  }
  // Ends a press whose finger is gone without an end or cancel having been handled, so the button
  // does not stay held.
  if (pressing_ && input.TouchCount() == 0) Let();
}

}  // namespace engine
