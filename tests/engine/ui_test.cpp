#include "engine/ui.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/frame_digest.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::Button;
using engine::Canvas;
using engine::Object;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

void ExpectNear(Vec2 a, Vec2 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

class UiTest : public test::HeadlessEngine {
 protected:
  // A canvas with a reference size of 1080 x 1920.
  Object& MakeCanvas() {
    Object* root = nullptr;
    Open([&](engine::Scene& scene) {
      root = &scene.CreateObject("canvas");
      root->AddComponent<Canvas>();
    });
    return *root;
  }
  static RectTransform& AddRect(Object& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 at) {
    Object& object = parent.GetScene().CreateObject(name, &parent);
    RectTransform& rect = object.AddComponent<RectTransform>();
    rect.Place(anchor, size, at);
    return rect;
  }
  static Button& AddButton(Object& parent, const std::string& name, Vec2 at, int& clicks) {
    // Anchored at the canvas origin, with the given point as the centre: a button at {100, 100}
    // covers x 0 to 200 and y 50 to 150.
    RectTransform& rect = AddRect(parent, name, {0, 0}, {200, 100}, at);
    rect.GetObject().AddComponent<engine::Image>();
    Button& button = rect.GetObject().AddComponent<Button>();
    button.OnClick().AddListener([&clicks] { ++clicks; });
    return button;
  }
  // Press and release fall in consecutive frames, so both must have run before click counts are
  // read.
  void Tap(Vec2 down, Vec2 up) {
    platform_.InputAt(0).TouchDown(0, down);
    platform_.InputAt(1).TouchUp(0, up);
    Frames(2);
  }
};

TEST_F(UiTest, TheCanvasFitsPortraitAndLandscapeScreens) {
  Canvas& canvas = *MakeCanvas().GetComponent<Canvas>();
  const struct {
    engine::IVec2 screen;
    float scale;
    Vec2 units;
    Vec2 originPixels;
  } cases[] = {
      {{1080, 1920}, 1.0f, {1080, 1920}, {0, 0}},
      {{540, 960}, 0.5f, {1080, 1920}, {0, 0}},
      {{390, 844},
       390.0f / 1080.0f,
       {1080, 844.0f * 1080.0f / 390.0f},
       {0, 0}},                                                         // a tall phone: taller canvas
      {{1920, 1080}, 0.5625f, {1080, 1920}, {(1920 - 607.5f) / 2, 0}},  // landscape: centred portrait
  };
  for (const auto& c : cases) {
    platform_.SetScreenSize(c.screen);
    EXPECT_NEAR(canvas.Scale(), c.scale, 1e-5f);
    ExpectNear(canvas.UnitRect().Size(), c.units, 0.05f);
    ExpectNear(canvas.UnitsToPixels({0, 0}), c.originPixels);
    ExpectNear(canvas.PixelsToUnits(canvas.UnitsToPixels({100, 200})), {100, 200});
  }
}

TEST_F(UiTest, RectanglesFollowTheirAnchorsOffsetsAndScale) {
  platform_.SetScreenSize({540, 960});
  Object& root = MakeCanvas();
  RectTransform& panel = AddRect(root, "panel", {0, 0}, {0, 0}, {0, 0});
  panel.Stretch({0, 200}, {0, 100});
  EXPECT_EQ(panel.CanvasRect().min, Vec2(0, 200));
  EXPECT_EQ(panel.CanvasRect().max, Vec2(1080, 1820));
  // Moved one layout width to the left, the panel lies just outside the screen.
  panel.offsetMin += Vec2(-1080, 0);
  panel.offsetMax += Vec2(-1080, 0);
  EXPECT_LE(panel.ScreenRect().max.x, 0.0f);

  RectTransform& sign = AddRect(root, "sign", {0.5f, 0.5f}, {100, 100}, {0, 0});
  ExpectNear(Vec2(sign.Position()), {270, 480});
  sign.SetPosition({300, 500, 7});
  ExpectNear(Vec2(sign.Position()), {300, 500});
  EXPECT_EQ(sign.Position().z, 0.0f);
  sign.GetObject().SetLocalScale({0.5f, 0.5f, 0.5f});
  ExpectNear(sign.ScreenRect().Size(), {25, 25});  // 100 units at 0.5 pixels a unit, halved
  ExpectNear(Vec2(sign.Position()), {300, 500});   // scaling keeps the pivot in place
}

TEST_F(UiTest, ATapClicksTheTopmostButtonUnderTheFinger) {
  platform_.SetScreenSize({1080, 1920});
  Object& root = MakeCanvas();
  int below = 0;
  int above = 0;
  int other = 0;
  AddButton(root, "below", {100, 100}, below);
  Button& top = AddButton(root, "above", {150, 100}, above);  // overlaps the right half of "below"
  AddButton(root, "other", {700, 100}, other);
  Frames(1);

  Tap({20, 130}, {20, 130});    // only "below" is there
  Tap({190, 130}, {190, 130});  // both: the later one is on top
  Tap({190, 130}, {700, 130});  // pressed on one button, released on another: no click
  // A slide that starts and ends on the same button is a slide, not a tap.
  platform_.InputAt(0).TouchDown(0, {20, 130});
  platform_.InputAt(1).TouchMove(0, {180, 130});
  platform_.InputAt(2).TouchUp(0, {30, 130});
  Frames(3);
  // A touch the system takes back clicks nothing, even one that went down and
  // was taken back between two frames.
  platform_.InputAt(0).TouchDown(0, {20, 130});
  platform_.InputAt(0).TouchCancel(0);
  Frames(2);
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 1);
  EXPECT_EQ(other, 0);

  top.interactable = false;  // shown, refuses clicks, still covers what lies below
  Tap({190, 130}, {190, 130});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 1);
  EXPECT_FALSE(top.Click());
  top.interactable = true;
  top.OnClick().RemoveAllListeners();
  EXPECT_TRUE(top.Click());
  EXPECT_EQ(above, 1);
}

// A held button shows its press at once and keeps it while held; a tap that
// is accepted springs it back past its size, then it rests; a finger that
// slides away lets it go without a click; a refused tap says so.
TEST_F(UiTest, AHeldButtonShowsItsPressAndItsRelease) {
  platform_.SetScreenSize({1080, 1920});
  Object& root = MakeCanvas();
  int clicks = 0;
  int refused = 0;
  Button& button = AddButton(root, "button", {100, 100}, clicks);
  button.OnRefused().AddListener([&refused] { ++refused; });
  Frames(1);
  engine::FrameDigest rest;
  rest.Take(engine_);

  platform_.InputAt(0).TouchDown(0, {150, 150});
  Frames(1);
  EXPECT_TRUE(button.Held());
  EXPECT_LT(button.VisualScale(), 1.0f);
  EXPECT_LT(button.Shade(), 1.0f);
  engine::FrameDigest pressed;
  pressed.Take(engine_);
  EXPECT_FALSE(pressed == rest) << "a held button changes what is drawn";
  Frames(10);  // held on
  EXPECT_FLOAT_EQ(button.PressLevel(), 1.0f);
  EXPECT_FLOAT_EQ(button.VisualScale(), button.pressedScale);
  EXPECT_FLOAT_EQ(button.Shade(), button.pressedShade);
  EXPECT_EQ(clicks, 0) << "a press is not a click";

  platform_.InputAt(0).TouchUp(0, {150, 150});
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button.Held());
  float largest = 0.0f;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    largest = std::max(largest, button.VisualScale());
  }
  EXPECT_GT(largest, 1.0f) << "the release springs back past the button's size";
  EXPECT_FLOAT_EQ(button.VisualScale(), 1.0f);
  EXPECT_FLOAT_EQ(button.Shade(), 1.0f);
  engine::FrameDigest after;
  after.Take(engine_);
  EXPECT_TRUE(after == rest) << "and then it looks as it did";

  // Pressed, then the finger slides off: let go, no click.
  platform_.InputAt(0).TouchDown(0, {150, 150});
  platform_.InputAt(1).TouchMove(0, {400, 150});
  platform_.InputAt(2).TouchUp(0, {400, 150});
  Frames(2);
  EXPECT_FALSE(button.Held());
  Frames(20);
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(button.VisualScale(), 1.0f);

  // A button that refuses clicks still answers the touch, and reports the
  // refused tap instead of clicking.
  button.interactable = false;
  platform_.InputAt(0).TouchDown(0, {150, 150});
  Frames(1);
  EXPECT_LT(button.VisualScale(), 1.0f);
  platform_.InputAt(0).TouchUp(0, {150, 150});
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(refused, 1);
}

TEST_F(UiTest, AnAnimatorPlaysANamedStateWithItsEvents) {
  Object& root = MakeCanvas();
  auto& animator = root.AddComponent<engine::Animator>();
  // A value the curve never produces, so reading 0 after Play proves the start pose was applied.
  float value = -1.0f;
  std::vector<long long> fired;
  engine::AnimationClip clip;
  clip.AddCurve({{0.0f, 0.0f}, {0.5f, 10.0f}}, [&](float v) { value = v; });
  clip.AddEvent(0.25f, [&] { fired.push_back(engine::Time::FrameCount()); });
  animator.states["Outro"] = clip;
  Frames(1);
  animator.Play("Outro");
  EXPECT_EQ(value, 0.0f) << "the start pose is applied at once";
  Frames(15);  // 0.25 s
  EXPECT_NEAR(value, 5.0f, 1e-3f);
  EXPECT_EQ(fired, std::vector<long long>{15});
  // 45 frames after Play, 0.75 s, lie past the 0.5 s end: the last value holds and the event does
  // not fire again.
  Frames(30);
  EXPECT_EQ(value, 10.0f);
  EXPECT_FALSE(animator.Playing());
  EXPECT_EQ(fired.size(), 1u);
  animator.Play("Missing");
  ASSERT_FALSE(engine::LoggedLines().empty());
  EXPECT_NE(engine::LoggedLines().back().find("Missing"), std::string::npos);
}

}  // namespace
