// The backdrop (MeshRenderer::backdrop) as the desktop renderer draws it,
// read back from captures of a small offscreen window: its still renderers
// drawn once into a picture, what moves amid it hidden behind them.
#include <stb_image.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "engine/ui.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::MeshRenderer;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

struct Rgb {
  int r, g, b;
};

const Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const Vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};

bool Near(Rgb seen, Vec4 colour) {
  const auto close = [](int value, float wanted) {
    return std::abs(value - static_cast<int>(wanted * 255.0f)) < 24;
  };
  return close(seen.r, colour.r) && close(seen.g, colour.g) && close(seen.b, colour.b);
}

class BackdropDrawTest : public ::testing::Test {
 protected:
  // Phone-shaped, so that a cover of the interface's whole canvas covers the
  // whole frame.
  static constexpr int kWidth = 54;
  static constexpr int kHeight = 96;

  void SetUp() override {
    if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::SetLogEcho(false);
    std::string error;
    engine::SdlConfig config;
    config.size = {kWidth, kHeight};
    platform_ = engine::SdlPlatform::Create(config, error);
    if (!platform_) GTEST_SKIP() << "no GL here: " << error;
    engine_ = std::make_unique<engine::Engine>(*platform_);
  }
  void TearDown() override {
    engine_.reset();
    platform_.reset();
  }

  // A camera at the origin looking along +z, two scene units high; a red
  // backdrop wall across the view at z 6, a green box in the middle at z 8
  // (behind the wall, but not part of the backdrop) and a blue one that moves
  // amid the backdrop in the top left corner, behind the wall at z 7.
  void Build() {
    engine_->OpenScene("backdrop", [&](engine::Scene& scene) {
      camera_ = &scene.CreateObject("Camera");
      auto& camera = camera_->AddComponent<engine::Camera>();
      camera.orthographic = true;
      camera.orthographicSize = 1.0f;
      camera.background = {0.0f, 0.0f, 0.0f, 1.0f};
      wall_ = &Add(scene, {0.0f, 0.0f, 6.0f}, {4.0f, 4.0f, 0.1f}, kRed);
      wall_->backdrop = true;
      Add(scene, {0.0f, 0.0f, 8.0f}, {0.5f, 0.5f, 0.1f}, kGreen);
      amid_ = &Add(scene, {-0.4f, 0.85f, 7.0f}, {0.3f, 0.3f, 0.1f}, kBlue);
      amid_->backdrop = true;
      amid_->ambientMotion = true;
    });
  }
  static MeshRenderer& Add(engine::Scene& scene, Vec3 at, Vec3 size, Vec4 colour) {
    Object& object = scene.CreateObject("Box");
    object.SetPosition(at);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = engine::Mesh::Box(size);
    renderer.material.colour = colour;
    renderer.material.lit = false;
    return renderer;
  }

  // Draws one frame (`multiplier` times larger) and returns the middle pixel
  // and one in the top left corner; `above` is set to one over the middle,
  // on the wall.
  std::pair<Rgb, Rgb> Shoot(int multiplier = 1, Rgb* above = nullptr) {
    const std::string path = folder_.File("frame.png");
    engine_->CaptureScreenshot(path, multiplier);
    engine_->Step();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    EXPECT_TRUE(pixels) << "no capture";
    if (!pixels) return {};
    EXPECT_EQ(w, kWidth * multiplier);
    const auto at = [&](int x, int y) {
      const unsigned char* p = pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 3;
      return Rgb{p[0], p[1], p[2]};
    };
    const std::pair<Rgb, Rgb> result{at(w / 2, h / 2), at(w / 32, h / 32)};
    if (above) *above = at(w / 2, h / 6);
    stbi_image_free(pixels);
    return result;
  }

  test::TempFolder folder_;
  std::unique_ptr<engine::SdlPlatform> platform_;
  std::unique_ptr<engine::Engine> engine_;
  Object* camera_ = nullptr;
  MeshRenderer* wall_ = nullptr;
  MeshRenderer* amid_ = nullptr;
};

TEST_F(BackdropDrawTest, TheRestStandsInFrontAndWhatMovesAmidItHidesBehindItsStillParts) {
  Build();
  auto [middle, corner] = Shoot();
  EXPECT_TRUE(Near(middle, kGreen)) << "what is not backdrop stands in front of it: " << middle.r;
  EXPECT_TRUE(Near(corner, kRed)) << "the wall hides what moves behind it: " << corner.b;

  amid_->GetObject().SetPosition({-0.4f, 0.85f, 5.0f});
  std::tie(middle, corner) = Shoot();
  EXPECT_TRUE(Near(corner, kBlue)) << "in front of the wall: " << corner.r;

  // A capture larger than the screen draws a picture of its own size, and
  // the screen's is drawn again afterwards.
  std::tie(middle, corner) = Shoot(2);
  EXPECT_TRUE(Near(middle, kGreen));
  EXPECT_TRUE(Near(corner, kBlue));
  amid_->GetObject().SetPosition({-0.4f, 0.85f, 7.0f});
  std::tie(middle, corner) = Shoot();
  EXPECT_TRUE(Near(corner, kRed));

  // A scene change's half black cover darkens the picture with the rest.
  Object& canvas = wall_->GetObject().GetScene().CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  auto& cover = canvas.GetScene().CreateObject("Cover", &canvas).AddComponent<engine::RectTransform>();
  cover.anchorMin = Vec2{0.0f};
  cover.anchorMax = Vec2{1.0f};
  cover.GetObject().AddComponent<engine::Image>().colour = {0.0f, 0.0f, 0.0f, 0.5f};
  Rgb above{};
  std::tie(middle, corner) = Shoot(1, &above);
  EXPECT_TRUE(Near(above, kRed * 0.5f)) << above.r;
  EXPECT_TRUE(Near(middle, kGreen * 0.5f)) << middle.g;
}

TEST_F(BackdropDrawTest, ThePictureIsDrawnAgainOnlyWhenWhatItShowsChanges) {
  struct Case {
    const char* change;
    std::function<void()> make;
    bool drawnAgain;
    Vec4 corner;  // seen afterwards
  };
  const Case cases[] = {
      {"nothing", [] {}, false, kRed},
      {"what moves amid it",
       [&] {
         amid_->GetObject().SetPosition({-0.35f, 0.85f, 6.5f});
       },
       false, kRed},
      {"the wall's colour", [&] { wall_->material.colour = kGreen; }, true, kGreen},
      // No longer hiding what moves behind it.
      {"the wall's place",
       [&] {
         wall_->GetObject().SetPosition({1.5f, 0.0f, 6.0f});
       },
       true, kBlue},
      {"the view",
       [&] {
         camera_->SetPosition({1.0f, 0.0f, 0.0f});
       },
       true, kRed},
      {"a renderer leaving it", [&] { wall_->backdrop = false; }, true, kRed},
  };
  for (const Case& c : cases) {
    Build();
    Shoot();
    const int before = platform_->BackdropDraws();
    c.make();
    const auto [middle, corner] = Shoot();
    EXPECT_EQ(platform_->BackdropDraws() - before, c.drawnAgain ? 1 : 0) << c.change;
    EXPECT_TRUE(Near(corner, c.corner)) << c.change << ": " << corner.r << " " << corner.g << " " << corner.b;
  }
}

}  // namespace
