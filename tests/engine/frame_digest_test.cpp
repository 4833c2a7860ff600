// The frame digest tells frames that look alike from frames that do not: a
// frame is drawn only when its digest differs from the last drawn one.
#include "engine/frame_digest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/particles.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "support/headless_engine.hpp"

namespace engine {
namespace {

class FrameDigestTest : public test::HeadlessEngine {
 protected:
  // A small scene with something of every kind the renderers draw.
  void SetUp() override {
    Open([this](Scene& scene) {
      Object& eye = scene.CreateObject("camera");
      camera = &eye.AddComponent<Camera>();
      Object& sun = scene.CreateObject("light");
      light = &sun.AddComponent<Light>();
      Object& box = scene.CreateObject("box");
      mesh = &box.AddComponent<MeshRenderer>();
      mesh->mesh = Mesh::Box(Vec3{1.0f});
      Object& sparks = scene.CreateObject("sparks");
      particles = &sparks.AddComponent<ParticleSystem>();
      Object& ui = scene.CreateObject("canvas");
      ui.AddComponent<Canvas>();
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

  FrameDigest Take() const {
    FrameDigest digest;
    digest.Take(engine_);
    return digest;
  }

  Camera* camera = nullptr;
  Light* light = nullptr;
  MeshRenderer* mesh = nullptr;
  ParticleSystem* particles = nullptr;
  RectTransform* rect = nullptr;
  Image* image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
};

TEST_F(FrameDigestTest, AFrameLikeTheLastHasTheSameDigest) {
  const FrameDigest first = Take();
  Frames(3);
  EXPECT_TRUE(Take() == first);
  EXPECT_GT(first.Size(), 0u);
}

TEST_F(FrameDigestTest, AnythingThatChangesThePictureChangesTheDigest) {
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"camera moved",
       [&] {
         camera->GetObject().SetLocalPosition({0, 0, -1});
       }},
      {"background", [&] { camera->background = Vec4{1.0f}; }},
      {"light turned",
       [&] {
         light->GetObject().SetLocalRotation(Quat(Vec3{0.5f, 0.0f, 0.0f}));
       }},
      {"mesh moved",
       [&] {
         mesh->GetObject().SetLocalPosition({1, 0, 0});
       }},
      {"mesh scaled", [&] { mesh->GetObject().SetLocalScale(Vec3{2.0f}); }},
      {"material colour",
       [&] {
         mesh->material.colour = Vec4{1, 0, 0, 1};
       }},
      {"texture offset",
       [&] {
         mesh->material.SetTextureOffset("_BaseMap", {0.5f, 0.0f});
       }},
      {"mesh renderer off", [&] { mesh->SetEnabled(false); }},
      {"object hidden", [&] { mesh->GetObject().SetActive(false); }},
      {"particles playing", [&] { particles->Play(); }},
      {"rectangle moved", [&] { rect->offsetMin.x += 10.0f; }},
      {"image colour", [&] { image->colour.a = 0.5f; }},
      {"fill", [&] { image->fillAmount = 0.5f; }},
      {"text", [&] { text->text = "Level 2"; }},
      {"button refuses clicks", [&] { button->interactable = false; }},
      {"screen size",
       [&] {
         platform_.SetScreenSize({600, 960});
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const FrameDigest before = Take();
    change();
    EXPECT_FALSE(Take() == before);
    // Put back as it was: the next case starts from the same picture.
    SetUp();
  }
}

// Only a frame that differs from the last drawn one is drawn, on a screen that
// keeps its picture; a capture is always drawn.
TEST_F(FrameDigestTest, TheEngineDrawsOnlyChangedFramesAndCaptures) {
  platform_.SetKeepsUndrawnFrames(true);
  const long long drawn = engine_.FramesDrawn();
  Frames(10);
  EXPECT_EQ(engine_.FramesDrawn(), drawn + 1) << "the first frame on such a screen is drawn";
  EXPECT_EQ(engine_.FramesSkipped(), 9);
  for (int i = 0; i < 5; ++i) {
    text->text = "moves " + std::to_string(i);
    Frames(1);
  }
  EXPECT_EQ(engine_.FramesDrawn(), drawn + 6);
  engine_.CaptureScreenshot("unused.png");
  Frames(1);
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
