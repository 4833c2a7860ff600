/*
 * Drives a scene-changing component through a headless engine, one frame per Step call, and checks
 * when the screen is covered, when the scene switches and when the cover goes away. The fixture
 * registers two scenes, each with its own transitor, and opens the first. Tests then start a
 * change on the shared instance and step the engine, reading opacity, active scene index and
 * shader preparation count between frames. Expected timings follow from the blackout speed set
 * here and 60 frames a second.
 */
#include "progress/scene_transitor.hpp"

#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "support/headless_engine.hpp"

namespace {

using tilepath::SceneTransitor;

// Every scene of the test game carries a transitor with its cover, as every
// scene of the game does; only the first one of the run stays.
void AddTransitor(engine::Scene& scene) {
  engine::Object& root = scene.CreateObject("transitor");
  root.AddComponent<engine::Canvas>().sortOrder = 100;
  engine::Object& cover = scene.CreateObject("cover", &root);
  cover.AddComponent<engine::RectTransform>().Stretch();
  auto& image = cover.AddComponent<engine::Image>();
  // Alpha 0 and a disabled image mean that a scene starts uncovered.
  image.colour = {0, 0, 0, 0};
  image.SetEnabled(false);
  auto& transitor = root.AddComponent<SceneTransitor>();
  transitor.blackoutSpeed = 2.0f;
  transitor.transitionImg = &image;
}

class TransitorTest : public ::testing::Test {
 protected:
  explicit TransitorTest(int loadFrames = 0)
      : engine_(platform_, engine::EngineConfig{.loadFrames = loadFrames}) {
    engine::SetLogEcho(false);
    // A scene's position in this list is the index the tests pass to LoadScene: 0 is the menu, 1
    // the level.
    engine_.SetSceneList({{"menu",
                           [](engine::Scene& s) {
                             AddTransitor(s);
                             s.CreateObject("menu-marker");
                           }},
                          {"level", [](engine::Scene& s) {
                             AddTransitor(s);
                             s.CreateObject("level-marker");
                           }}});
    engine_.OpenScene(0);
  }
  // Dereferences the instance unchecked, so a scene with a transitor must already be open.
  SceneTransitor& Transitor() { return *SceneTransitor::instance(); }
  float Opacity() { return Transitor().transitionImg->colour.a; }
  bool CoverShown() { return Transitor().transitionImg->Enabled(); }

  // Must stay declared before engine_, which is constructed from it and destroyed first.
  engine::HeadlessPlatform platform_;
  engine::Engine engine_;
};

TEST_F(TransitorTest, AFadingChangeCoversLoadsAndUncovers) {
  ASSERT_NE(SceneTransitor::instance(), nullptr);
  EXPECT_EQ(platform_.TargetFrameRate(), 60);
  Transitor().LoadScene(1);
  EXPECT_TRUE(Transitor().IsLoading()) << "loading from inside the call";
  EXPECT_TRUE(CoverShown());
  // -1 means not seen yet. An event that never happens within the 120 frames keeps it and fails
  // the range checks below.
  int coveredAt = -1;
  int activeAt = -1;
  int idleAt = -1;
  int shadersAt = -1;
  for (int frame = 0; frame < 120 && idleAt < 0; ++frame) {
    engine_.Step();
    if (shadersAt < 0 && platform_.ShaderPreparations() > 0) shadersAt = frame;
    if (coveredAt < 0 && Opacity() >= 1.0f) coveredAt = frame;
    if (activeAt < 0 && engine_.ActiveSceneIndex() == 1) {
      activeAt = frame;
      EXPECT_GE(Opacity(), 1.0f) << "the scene switches only under a full cover";
    }
    if (idleAt < 0 && !Transitor().IsLoading()) idleAt = frame;
  }
  // 2 opacity a second: about half a second in, half a second out.
  EXPECT_NEAR(coveredAt, 30, 2);
  EXPECT_NEAR(activeAt, 31, 2);
  EXPECT_NEAR(idleAt - activeAt, 30, 3);
  EXPECT_EQ(shadersAt, 1) << "the shaders are made under the cover, in a frame after the scene's build";
  EXPECT_EQ(platform_.ShaderPreparations(), 1);
  EXPECT_FALSE(CoverShown());
  EXPECT_EQ(engine_.FindComponents<SceneTransitor>(true).size(), 1u) << "the level's own copy removed itself";
}

TEST_F(TransitorTest, ARequestDuringAChangeIsIgnored) {
  Transitor().LoadScene(1);
  // Ten frames at 2 opacity a second give about 0.33, so the second request arrives while the
  // cover is still fading in.
  for (int i = 0; i < 10; ++i) engine_.Step();
  Transitor().LoadScene(0);
  for (int i = 0; i < 120; ++i) engine_.Step();
  EXPECT_EQ(engine_.ActiveSceneIndex(), 1);
}

TEST_F(TransitorTest, AnInstantChangeStopsAFadeAndBlacksOutAtOnce) {
  Transitor().LoadScene(1);
  for (int i = 0; i < 5; ++i) engine_.Step();
  // Unlike LoadScene, this call takes effect during a change. After five frames the fade has
  // reached only about 0.17, so full opacity must come from the call itself.
  Transitor().LoadSceneInstant(0);
  EXPECT_EQ(Opacity(), 1.0f);
  const int preparedBefore = platform_.ShaderPreparations();
  for (int i = 0; i < 3; ++i) engine_.Step();
  EXPECT_EQ(engine_.ActiveSceneIndex(), 0);
  EXPECT_EQ(platform_.ShaderPreparations(), preparedBefore + 1);
  EXPECT_LT(Opacity(), 1.0f) << "the fade out began with the shader preparation";
  for (int i = 0; i < 60; ++i) engine_.Step();
  EXPECT_FALSE(Transitor().IsLoading());
}

TEST_F(TransitorTest, AMissingSceneUncoversTheScreenAgain) {
  // Only indexes 0 and 1 are registered.
  Transitor().LoadScene(9);
  for (int i = 0; i < 120; ++i) engine_.Step();
  EXPECT_FALSE(Transitor().IsLoading());
  EXPECT_EQ(engine_.ActiveSceneIndex(), 0);
}

class SlowLoadTest : public TransitorTest {
 protected:
  SlowLoadTest() : TransitorTest(90) {}
};

TEST_F(SlowLoadTest, ASlowLoadKeepsTheCoverUntilItIsReady) {
  Transitor().LoadScene(1);
  // The cover is full after about 30 frames, but 80 steps are fewer than the 90 load frames. The
  // next 20 make 100, enough only if loading runs alongside the fade: one after the other would
  // take about 120.
  for (int i = 0; i < 80; ++i) engine_.Step();
  EXPECT_GE(Opacity(), 1.0f);
  EXPECT_EQ(engine_.ActiveSceneIndex(), 0);
  for (int i = 0; i < 20; ++i) engine_.Step();
  EXPECT_EQ(engine_.ActiveSceneIndex(), 1);
}

}  // namespace
