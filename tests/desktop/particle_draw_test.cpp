// Particles as the desktop renderer draws them, read back from a capture of
// a small offscreen window.
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"
#include "engine/render.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::Object;
using engine::Vec3;
using engine::Vec4;

struct Rgb {
  int r, g, b;
};

// Each test gets its own window and engine. Tests build a scene with the static helpers, start
// particle systems by hand, then call Shoot for the pixels of the next frame.
class ParticleDrawTest : public ::testing::Test {
 protected:
  // The camera sees two units of height, so one unit is 32 pixels and a size of 0.5 is 16. A dot
  // in the middle therefore stays far from the corner pixel at (2, 2).
  static constexpr int kSide = 64;

  void SetUp() override {
    // With no display, SDL draws into memory.
    if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::SetLogEcho(false);
    std::string error;
    engine::SdlConfig config;
    config.size = {kSide, kSide};
    platform_ = engine::SdlPlatform::Create(config, error);
    // Skipping here leaves engine_ null. The test body is then not run, but TearDown still is, and
    // resetting empty pointers does nothing.
    if (!platform_) GTEST_SKIP() << "no GL here: " << error;
    engine_ = std::make_unique<engine::Engine>(*platform_);
  }
  void TearDown() override {
    // The engine was built on a reference to the platform, so it has to go first.
    engine_.reset();
    platform_.reset();
  }

  // A camera at the origin looking along +z, two scene units high.
  static void AddCamera(engine::Scene& scene, Vec4 background) {
    auto& camera = scene.CreateObject("Camera").AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 1.0f;
    camera.background = background;
  }
  static engine::ParticleSystem& AddDot(engine::Scene& scene, float z, Vec4 colour) {
    Object& object = scene.CreateObject("Dot");
    object.SetPosition({0.0f, 0.0f, z});
    auto& system = object.AddComponent<engine::ParticleSystem>();
    // One particle without speed stays at the object's position, its ten seconds outlast the few
    // frames drawn, and equal start and end colours keep its age from mattering.
    system.burstCount = 1;
    system.startSpeed = 0.0f;
    system.startSize = 0.5f;
    system.lifetime = 10.0f;
    system.startColour = colour;
    system.endColour = colour;
    return system;
  }
  static void AddWall(engine::Scene& scene, float z) {
    Object& wall = scene.CreateObject("Wall");
    wall.SetPosition({0.0f, 0.0f, z});
    auto& renderer = wall.AddComponent<engine::MeshRenderer>();
    // Four units each way more than fill the two-unit view, and being unlit keeps the wall plain
    // white.
    renderer.mesh = engine::Mesh::Box({4.0f, 4.0f, 0.1f});
    renderer.material.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer.material.lit = false;
  }

  // Draws one frame and returns the centre pixel and a corner pixel.
  std::pair<Rgb, Rgb> Shoot() {
    const std::string path = folder_.File("frame.png");
    // Asked for before the step, because the step draws the frame that is saved.
    engine_->CaptureScreenshot(path);
    engine_->Step();
    int w = 0, h = 0, n = 0;
    // The final 3 forces three bytes a pixel whatever the file holds, which the offsets below rely
    // on.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    EXPECT_TRUE(pixels) << "no capture";
    // EXPECT_TRUE does not return, so this guards the reads below; the test has already failed.
    if (!pixels) return {};
    const auto at = [&](int x, int y) {
      const unsigned char* p = pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 3;
      return Rgb{p[0], p[1], p[2]};
    };
    const std::pair<Rgb, Rgb> result{at(w / 2, h / 2), at(2, 2)};
    stbi_image_free(pixels);
    return result;
  }

  test::TempFolder folder_;
  std::unique_ptr<engine::SdlPlatform> platform_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ParticleDrawTest, AParticleShowsInItsColourWhereItIs) {
  engine::ParticleSystem* dot = nullptr;
  engine_->OpenScene("dot", [&](engine::Scene& scene) {
    AddCamera(scene, {0.0f, 0.0f, 0.0f, 1.0f});
    dot = &AddDot(scene, 5.0f, {1.0f, 0.0f, 0.0f, 1.0f});
  });
  dot->Play();
  const auto [centre, corner] = Shoot();
  EXPECT_GT(centre.r, 240);
  EXPECT_LT(centre.g + centre.b, 20);
  EXPECT_LT(corner.r + corner.g + corner.b, 20) << "the dot is small";

  dot->Stop();
  const auto [after, unused] = Shoot();
  EXPECT_LT(after.r, 20) << "a stopped system draws nothing";
}

TEST_F(ParticleDrawTest, ParticlesBlendByTheirAlphaAndHideBehindNearerThings) {
  engine::ParticleSystem* behind = nullptr;
  engine::ParticleSystem* before = nullptr;
  engine_->OpenScene("walls", [&](engine::Scene& scene) {
    AddCamera(scene, {0.0f, 0.0f, 0.0f, 1.0f});
    AddWall(scene, 6.0f);
    before = &AddDot(scene, 5.0f, {1.0f, 0.0f, 0.0f, 0.5f});  // in front of the wall, half see-through
    behind = &AddDot(scene, 8.0f, {0.0f, 0.0f, 1.0f, 1.0f});  // behind it
  });
  behind->Play();
  const auto [hidden, unused1] = Shoot();
  // White sums to 765, while the blue dot alone would give 255.
  EXPECT_GT(hidden.r + hidden.g + hidden.b, 3 * 240) << "the wall hides the particle behind it";

  before->Play();
  const auto [pink, unused2] = Shoot();
  // Half red plus half white gives red 255 and green and blue about 128. Over the black background
  // red would reach only 128.
  EXPECT_GT(pink.r, 240);
  EXPECT_NEAR(pink.g, 128, 12) << "half red over white";
  EXPECT_NEAR(pink.b, 128, 12);
}

}  // namespace
