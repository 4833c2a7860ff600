/*
 * Checks the frame statistics and the platform wrapper that steers a game from outside. The first
 * tests fill the statistics by hand and pin the exact text of the reports. The others put a
 * SteeredPlatform between a headless platform and an engine, act on either side of it, and look at
 * what comes through: frame times, the frame rate asked for, and key presses and taps. Time passes
 * only when a test calls Step, so each expectation belongs to a definite frame.
 */
#include "app/steered_platform.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"

namespace app {
namespace {

// The nearest rank is the fraction times the count, rounded up, and the result is a time that was
// really measured, not a mean of two. Half of three frames is 1.5, so rank 2; half of four is also
// rank 2, which gives 0.02 in both cases.
TEST(FrameTimes, PercentilesAreNearestRanks) {
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i / 1000.0);  // 1 ms to 100 ms, unsorted
  const struct {
    std::vector<double> seconds;
    double fraction;
    double expected;
  } cases[] = {
      {{}, 0.5, 0.0},                   // no frames
      {{0.02}, 0.5, 0.02},              // one frame is every percentile
      {{0.02}, 0.99, 0.02},             //
      {{0.03, 0.01, 0.02}, 0.5, 0.02},  // the middle one
      {{0.04, 0.01, 0.03, 0.02}, 0.5, 0.02},
      {hundred, 0.5, 0.050},
      {hundred, 0.99, 0.099},  // the one slow frame in a hundred is above it
      {hundred, 1.0, 0.100},
      {hundred, 0.0, 0.001},
      {hundred, 2.0, 0.100},  // out of range: clamped
  };
  for (const auto& c : cases) {
    FrameTimes times;
    for (const double s : c.seconds) times.Add(s);
    EXPECT_DOUBLE_EQ(times.Percentile(c.fraction), c.expected)
        << c.seconds.size() << " frames, fraction " << c.fraction;
  }
}

// The 99th percentile is where the reports differ. With 100 frames it is rank 99, still a fast
// one. A second slow frame makes 101, where 99.99 rounds up to rank 100, the first of the two slow
// ones.
TEST(FrameTimes, TheReportGivesMedianAndHighPercentilesInMilliseconds) {
  FrameTimes frames;
  FrameTimes busy;
  FrameTimes drawn;
  for (int i = 0; i < 99; ++i) frames.Add(0.0166);
  frames.Add(0.0402);
  // With no busy times the report ends after the frame count, without an empty section for them.
  EXPECT_EQ(FrameReport(frames, busy),
            "frame time: median 16.60 ms, 95th percentile 16.60 ms, 99th percentile 16.60 ms (100 frames)");
  frames.Add(0.0402);
  // Of 101 busy times 90 are short, so the median (rank 51) is 2 ms, while the 95th percentile
  // (rank 96) falls among the 11 long ones.
  for (int i = 0; i < 101; ++i) busy.Add(i < 90 ? 0.002 : 0.008);
  for (int i = 0; i < 11; ++i) drawn.Add(0.008);
  EXPECT_EQ(
      FrameReport(frames, busy, drawn),
      "frame time: median 16.60 ms, 95th percentile 16.60 ms, 99th percentile 40.20 ms (101 frames); busy: "
      "median 2.00 ms, 95th percentile 8.00 ms, 99th percentile 8.00 ms; busy when drawn: median 8.00 ms, "
      "95th percentile 8.00 ms, 99th percentile 8.00 ms (11 frames)");
}

// The steps are filled in out of order to show that the report sorts them. The step of 0.1 ms is
// not named but is still taken off the rest: 50 - 20 - 12 - 4 - 0.1 = 13.90 ms.
TEST(FrameTimes, TheLongestFrameSaysWhatHappenedInItAndItsStepsLongestFirst) {
  LongFrame frame;
  frame.seconds = 0.050;
  frame.profile.frame = 452;
  frame.profile.activated = "Meadow 2";
  frame.profile.seconds[engine::FrameProfile::Starts] = 0.004;
  frame.profile.seconds[engine::FrameProfile::Draw] = 0.012;
  frame.profile.seconds[engine::FrameProfile::Preparation] = 0.020;
  frame.profile.seconds[engine::FrameProfile::Updates] = 0.0001;  // too small to name
  EXPECT_EQ(LongFrameReport("longest frame", frame),
            "longest frame: 50.00 ms (frame 452, 'Meadow 2' activated): preparation 20.00, draw 12.00, "
            "starts 4.00, the rest 13.90 ms");
}

// The order of the members matters: the steered platform is built on the inner one and the engine
// on the steered one, so each must be declared after what it uses. They are destroyed in reverse.
class SteeredPlatformTest : public ::testing::Test {
 protected:
  SteeredPlatformTest() { engine::SetLogEcho(false); }

  engine::HeadlessPlatform inner_;
  SteeredPlatform platform_{inner_};
  engine::Engine engine_{platform_};
};

TEST_F(SteeredPlatformTest, AFixedStepHidesTheClockAndOtherwiseTheClockShows) {
  // One duration for each of the four steps below. The first, 0.25, passes before measuring is
  // switched on and so is not among the three counted at the end.
  inner_.QueueFrameDurations({0.25, 0.002, 0.05, 0.07});
  engine_.Step();
  EXPECT_EQ(platform_.Frames().Count(), 0u);  // nothing kept unless asked for
  platform_.MeasureFrames(true);
  engine_.Step();
  EXPECT_FLOAT_EQ(engine_.DeltaTime(), 0.002f);
  platform_.SetFixedStep(true);
  engine_.Step();
  EXPECT_FLOAT_EQ(engine_.DeltaTime(), static_cast<float>(SteeredPlatform::kFixedStep));
  engine_.Step();
  EXPECT_FLOAT_EQ(engine_.DeltaTime(), static_cast<float>(SteeredPlatform::kFixedStep));
  // Every frame since has a measured real time.
  EXPECT_EQ(platform_.Frames().Count(), 3u);
  EXPECT_EQ(platform_.Busy().Count(), 0u);  // the headless platform never waits
}

TEST_F(SteeredPlatformTest, TheCommandLinesFrameRateHoldsAgainstTheScenesRequests) {
  engine_.SetTargetFrameRate(30);
  EXPECT_EQ(inner_.TargetFrameRate(), 30);
  // The first request went through to the inner platform. From here on the locked rate stands, and
  // the 60 asked for next must not reach it.
  platform_.LockFrameRate(0);
  engine_.SetTargetFrameRate(60);  // as a scene does when it opens
  EXPECT_EQ(inner_.TargetFrameRate(), 0);
}

// Scripted presses reach the game as the player's own, in the frame after
// they were asked for (or after the ones that wait), alongside what the
// platform itself reports.
TEST_F(SteeredPlatformTest, PressesAndTapsArriveNextFrameBesideThePlatformsOwnInput) {
  using engine::Key;
  const engine::Input& input = engine_.GetInput();
  engine_.Step();
  // One key goes in through the wrapper and one through the platform beneath it. Both must be down
  // in the same frame, so scripted input is added to the platform's own and does not replace it.
  platform_.PressKey(Key::Left);
  inner_.PressKey(Key::Up);
  EXPECT_TRUE(platform_.InputPending());
  engine_.Step();
  EXPECT_TRUE(input.GetKeyDown(Key::Left));
  EXPECT_TRUE(input.GetKeyDown(Key::Up));
  EXPECT_TRUE(platform_.InputPending());  // the release is still to come
  engine_.Step();
  EXPECT_FALSE(input.GetKey(Key::Left));
  EXPECT_FALSE(input.GetKey(Key::Up));
  EXPECT_FALSE(platform_.InputPending());

  int clicks = 0;
  engine::Button* button = nullptr;
  engine_.OpenScene("button", [&](engine::Scene& scene) {
    engine::Object& canvas = scene.CreateObject("canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::Object& object = scene.CreateObject("button", &canvas);
    object.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {200, 100}, {0, 0});
    object.AddComponent<engine::Image>();
    button = &object.AddComponent<engine::Button>();
    button->OnClick().AddListener([&clicks] { ++clicks; });
  });
  engine_.Step();
  // The button is known only once the scene's function has run, and a frame is stepped before its
  // rectangle is read.
  const engine::Rect rect = button->GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
  // The corner plus 20 in both directions lies outside the button, so this tap must not click.
  platform_.Tap(rect.max + engine::Vec2(20.0f));  // beside it
  platform_.Tap(rect.Centre());                   // after the first one
  // A tap takes two frames, one for the press and one for the release. The first tap uses frames 1
  // and 2, the second is pressed in frame 3 and released in frame 4, and only that release makes
  // the click.
  for (int i = 0; i < 3; ++i) engine_.Step();
  EXPECT_EQ(clicks, 0);
  engine_.Step();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace app
