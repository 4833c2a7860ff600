// The frame digest tells frames that look alike from frames that do not: a
// frame is drawn only when its digest differs from the last drawn one.
#include "engine/frame_digest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/drawn.hpp"
#include "support/headless_engine.hpp"

namespace engine {
namespace {

std::shared_ptr<const Texture> Picture(int width, int height) {
  return std::make_shared<const Texture>(
      width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 4, 200));
}

class FrameDigestTest : public test::HeadlessEngine {
 protected:
  // A small scene with something of every kind the renderers draw.
  void SetUp() override {
    Open([this](Scene& scene) {
      Object& eye = scene.CreateObject("camera");
      camera = &eye.AddComponent<Camera>();
      Object& sun = scene.CreateObject("light");
      light = &sun.AddComponent<Light>();
      Object& stand = scene.CreateObject("stand");
      Object& box = scene.CreateObject("box", &stand);
      mesh = &box.AddComponent<MeshRenderer>();
      mesh->mesh = Mesh::Box(Vec3{1.0f});
      Object& sparks = scene.CreateObject("sparks");
      particles = &sparks.AddComponent<ParticleSystem>();
      Object& ui = scene.CreateObject("canvas");
      canvas = &ui.AddComponent<Canvas>();
      ui.AddComponent<RectTransform>().Stretch();
      Object& panel = scene.CreateObject("panel", &ui);
      rect = &panel.AddComponent<RectTransform>();
      image = &panel.AddComponent<Image>();
      Object& caption = scene.CreateObject("caption", &panel);
      caption.AddComponent<RectTransform>();
      text = &caption.AddComponent<Text>();
      text->text = "Level 1";
      button = &panel.AddComponent<Button>();
    });
    Frames(1);
  }

  // Reads the engine as it stands and runs no frame, so a change made just before the call must
  // already show in the digest.
  FrameDigest Take() const {
    FrameDigest digest;
    digest.Take(engine_);
    return digest;
  }

  // One drawn property of one kind changed, from a picture `prepare` sets up.
  struct Change {
    std::type_index kind;  // void: not a component's
    std::string name;
    std::function<void()> change;
    std::function<void()> prepare = [] {};
  };
  std::vector<Change> Changes() {
    const std::type_index screen = typeid(void);
    return {
        {typeid(Camera), "camera moved",
         [&] {
           camera->GetObject().SetLocalPosition({0, 0, -1});
         }},
        {typeid(Camera), "camera turned",
         [&] {
           camera->GetObject().SetLocalRotation(Quat(Vec3{0.2f, 0, 0}));
         }},
        {typeid(Camera), "field of view", [&] { camera->fieldOfView = 40.0f; }},
        {typeid(Camera), "near clip", [&] { camera->nearClip = 1.0f; }},
        {typeid(Camera), "far clip", [&] { camera->farClip = 20.0f; }},
        {typeid(Camera), "orthographic", [&] { camera->orthographic = true; }},
        {typeid(Camera), "orthographic size", [&] { camera->orthographicSize = 2.0f; },
         [&] { camera->orthographic = true; }},
        {typeid(Camera), "background", [&] { camera->background = Vec4{1.0f}; }},
        {typeid(Light), "light turned",
         [&] {
           light->GetObject().SetLocalRotation(Quat(Vec3{0.5f, 0, 0}));
         }},
        {typeid(Light), "light colour",
         [&] {
           light->colour = Vec3{1.0f, 0.5f, 0.5f};
         }},
        {typeid(Light), "intensity", [&] { light->intensity = 0.5f; }},
        {typeid(Light), "ambient", [&] { light->ambient = 0.8f; }},
        {typeid(MeshRenderer), "mesh moved",
         [&] {
           mesh->GetObject().SetLocalPosition({1, 0, 0});
         }},
        {typeid(MeshRenderer), "mesh turned",
         [&] {
           mesh->GetObject().SetLocalRotation(Quat(Vec3{0, 0.3f, 0}));
         }},
        {typeid(MeshRenderer), "mesh scaled", [&] { mesh->GetObject().SetLocalScale(Vec3{2.0f}); }},
        {typeid(MeshRenderer), "the mesh's parent moved",
         [&] {
           mesh->GetObject().Parent()->SetLocalPosition({0, 1, 0});
         }},
        {typeid(MeshRenderer), "another mesh", [&] { mesh->mesh = Mesh::Box(Vec3{2.0f}); }},
        {typeid(MeshRenderer), "material colour",
         [&] {
           mesh->material.colour = Vec4{1, 0, 0, 1};
         }},
        {typeid(MeshRenderer), "material texture", [&] { mesh->material.texture = Picture(1, 1); }},
        {typeid(MeshRenderer), "unlit", [&] { mesh->material.lit = false; }},
        {typeid(MeshRenderer), "in the backdrop", [&] { mesh->backdrop = true; }},
        {typeid(MeshRenderer), "texture offset",
         [&] {
           mesh->material.SetTextureOffset("_BaseMap", {0.5f, 0.0f});
         }},
        {typeid(MeshRenderer), "mesh renderer off", [&] { mesh->SetEnabled(false); }},
        {typeid(MeshRenderer), "object hidden", [&] { mesh->GetObject().SetActive(false); }},
        {typeid(ParticleSystem), "burst started", [&] { particles->Play(); }},
        // Only the particles' places change from one frame to the next here...
        {typeid(ParticleSystem), "burst moves on", [&] { Frames(1); },
         [&] {
           particles->endColour = particles->startColour;
           particles->Play();
         }},
        // ...and here only their colours.
        {typeid(ParticleSystem), "burst fades", [&] { Frames(1); },
         [&] {
           particles->startSpeed = 0.0f;
           particles->Play();
         }},
        {typeid(ParticleSystem), "particle size", [&] { particles->startSize = 0.2f; },
         [&] { particles->Play(); }},
        {typeid(ParticleSystem), "burst colour",
         [&] {
           particles->startColour = Vec4{1, 0, 0, 1};
         },
         [&] { particles->Play(); }},
        {typeid(Canvas), "reference size",
         [&] {
           canvas->referenceSize = {540.0f, 960.0f};
         }},
        {typeid(Canvas), "canvas order", [&] { canvas->sortOrder = 1; }},
        {typeid(RectTransform), "rectangle moved", [&] { rect->offsetMin.x += 10.0f; }},
        {typeid(RectTransform), "anchors", [&] { rect->anchorMax = Vec2{1.0f}; }},
        {typeid(RectTransform), "rectangle scaled", [&] { rect->GetObject().SetLocalScale(Vec3{0.5f}); }},
        {typeid(Image), "image colour", [&] { image->colour.a = 0.5f; }},
        {typeid(Image), "picture", [&] { image->picture = Picture(1, 1); }},
        {typeid(Image), "fill", [&] { image->fill = Image::Fill::Horizontal; },
         [&] { image->fillAmount = 0.5f; }},
        {typeid(Image), "fill amount", [&] { image->fillAmount = 0.5f; },
         [&] { image->fill = Image::Fill::Horizontal; }},
        {typeid(Image), "aspect kept", [&] { image->preserveAspect = true; },
         [&] { image->picture = Picture(2, 1); }},
        {typeid(Image), "corner radius", [&] { image->cornerRadius = 20.0f; }},
        {typeid(Text), "text", [&] { text->text = "Level 2"; }},
        // A fade changes nothing but the colour.
        {typeid(Text), "text colour", [&] { text->colour.a = 0.5f; }},
        {typeid(Text), "font size", [&] { text->fontSize = 60.0f; }},
        {typeid(Text), "alignment", [&] { text->alignment = Text::Align::Left; }},
        {typeid(Button), "button refuses clicks", [&] { button->interactable = false; }},
        {typeid(Button), "disabled tint", [&] { button->disabledTint = Vec4{0.2f}; },
         [&] { button->interactable = false; }},
        {screen, "screen size",
         [&] {
           platform_.SetScreenSize({600, 960});
         }},
    };
  }

  Camera* camera = nullptr;
  Light* light = nullptr;
  MeshRenderer* mesh = nullptr;
  ParticleSystem* particles = nullptr;
  Canvas* canvas = nullptr;
  RectTransform* rect = nullptr;
  Image* image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
};

template <class... Kinds>
std::vector<std::type_index> KindsOf(KindList<Kinds...>) {
  return {typeid(Kinds)...};
}

// The scene is left alone for three frames, so the digest must not depend on the time or on the
// number of frames run.
TEST_F(FrameDigestTest, AFrameLikeTheLastHasTheSameDigest) {
  const FrameDigest first = Take();
  Frames(3);
  EXPECT_TRUE(Take() == first);
  // Two empty digests would be equal as well; this shows that something was taken in.
  EXPECT_GT(first.Size(), 0u);
}

TEST_F(FrameDigestTest, AnythingThatChangesThePictureChangesTheDigest) {
  for (const Change& c : Changes()) {
    SCOPED_TRACE(c.name);
    SetUp();  // every case starts from the same picture
    c.prepare();
    const FrameDigest before = Take();
    c.change();
    EXPECT_FALSE(Take() == before);
  }
}

// Every kind the renderers draw (each has its entry in the digest, or the
// digest does not compile) has its drawn properties in the table above.
TEST_F(FrameDigestTest, EveryDrawnKindHasItsPropertiesInTheTable) {
  const std::vector<Change> changes = Changes();
  for (const std::type_index kind : KindsOf(DrawnKinds{})) {
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [&](const Change& c) { return c.kind == kind; }))
        << kind.name() << " is drawn, and no change of it is tried";
  }
}

// Only a frame that differs from the last drawn one is drawn, on a screen that
// keeps its picture; a capture is always drawn.
TEST_F(FrameDigestTest, TheEngineDrawsOnlyChangedFramesAndCaptures) {
  platform_.SetKeepsUndrawnFrames(true);
  // Frames were run in SetUp, so the draws are counted from here.
  const long long drawn = engine_.FramesDrawn();
  Frames(10);
  EXPECT_EQ(engine_.FramesDrawn(), drawn + 1) << "the first frame on such a screen is drawn";
  // Nothing changes in these ten frames: one is drawn and the other nine are skipped.
  EXPECT_EQ(engine_.FramesSkipped(), 9);
  for (int i = 0; i < 5; ++i) {
    // Each text differs from the one before, so all five frames are drawn: 1 + 5 = 6.
    text->text = "moves " + std::to_string(i);
    Frames(1);
  }
  EXPECT_EQ(engine_.FramesDrawn(), drawn + 6);
  engine_.CaptureScreenshot("unused.png");
  Frames(1);
  // The picture is the same as in the last frame, so only the capture can have caused this draw.
  EXPECT_EQ(engine_.FramesDrawn(), drawn + 7);
  platform_.SetKeepsUndrawnFrames(false);
  Frames(2);
  EXPECT_EQ(engine_.FramesDrawn(), drawn + 9) << "a screen that does not keep its picture draws every frame";
}

// Ambient motion alone (a belt's scroll) is drawn at the lower rate, and not
// at all on a hidden screen; anything else that changes is drawn in its
// frame, and so is a screen that lost its picture. 60 frames a second of the
// scripted clock.
TEST_F(FrameDigestTest, AmbientMotionAloneIsDrawnAtItsLowerRate) {
  platform_.SetKeepsUndrawnFrames(true);
  mesh->ambientMotion = true;
  float scroll = 0.0f;
  const auto drawnIn = [&](int frames, const std::function<void()>& each) {
    const long long before = engine_.FramesDrawn();
    for (int i = 0; i < frames; ++i) {
      scroll += 0.01f;
      mesh->material.SetTextureOffset("_BaseMap", {0.0f, scroll});
      if (each) each();
      Frames(1);
    }
    return engine_.FramesDrawn() - before;
  };
  Frames(2);
  // 1/24 s apart at least: every third frame, 20 a second.
  EXPECT_EQ(drawnIn(60, nullptr), 20);
  // Something else moves: every frame, the scroll with it.
  EXPECT_EQ(drawnIn(30, [&] { text->text = std::to_string(scroll); }), 30);
  // A hidden screen draws none of it; once shown again (the platform asks
  // for a redraw), the next frame is drawn at once.
  platform_.SetScreenHidden(true);
  EXPECT_EQ(drawnIn(60, nullptr), 0);
  EXPECT_EQ(drawnIn(10, [&] { text->text = "hidden " + std::to_string(scroll); }), 0);
  platform_.SetScreenHidden(false);
  platform_.RequestRedraw();
  EXPECT_EQ(drawnIn(1, nullptr), 1);
  // A screen that lost its picture is drawn in the next frame, even at rest.
  mesh->ambientMotion = false;
  Frames(2);
  platform_.RequestRedraw();
  const long long before = engine_.FramesDrawn();
  Frames(3);
  EXPECT_EQ(engine_.FramesDrawn(), before + 1);
}

}  // namespace
}  // namespace engine
