// The game as a player sees it: the real binary in a window on a virtual
// display, every frame advanced by exactly 1/60 s (--fixed-step) so that a
// frame number always shows the same moment, in a portrait and a landscape
// window. Each picture is judged by what its pixels must show, not against a
// stored image: the menu's bar above its buttons, the whole board inside the
// frame under the level's display, blocks that move down the screen during a
// swipe, the end menu over a solved level, the cover of a scene change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "look/screen_layout.hpp"
#include "support/helpers.hpp"
#include "support/picture.hpp"
#include "support/run_binary.hpp"
#include "support/tiny_world.hpp"

namespace {

namespace fs = std::filesystem;
using test::Picture;
using test::Rgb;

// Level 1 of the test world: two loose pieces above two gaps; a swipe down
// solves it.
const std::vector<std::string> kFirstLevel = {"--level-scene", "1"};
// The swipe starts in frame 1 and the pieces slide for a few frames more.
constexpr int kMidSlideFrames = 7;
constexpr int kSlidDownFrames = 20;
// The end menu opens 2 s after the level is solved, then grows in.
constexpr int kEndMenuFrames = 300;
// The demo solves level 1 and taps the end menu's next button 1.2 s after the
// menu opens; the cover fades in over 1/3 s and is whole in this frame.
constexpr int kCoveredFrame = 291;

struct Window {
  const char* size;
  int width;
  int height;
  bool Sideways() const { return width > height; }
};

// The part of a window the level's display leaves to the board, in pixels
// from the top left.
struct Area {
  int left, top, right, bottom;
};
Area BoardArea(const Window& w) {
  const engine::Rect share = tilepath::BoardArea({w.width, w.height});
  return {static_cast<int>(share.min.x * static_cast<float>(w.width)),
          static_cast<int>((1.0f - share.max.y) * static_cast<float>(w.height)),
          static_cast<int>(share.max.x * static_cast<float>(w.width)),
          static_cast<int>((1.0f - share.min.y) * static_cast<float>(w.height))};
}
constexpr Window kWindows[] = {{"540x960", 540, 960}, {"960x540", 960, 540}};

// Where the pixels of one kind are.
struct Found {
  long long count = 0;
  double centreX = 0.0;
  double centreY = 0.0;  // from the top
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
};

Found Find(const Picture& p, const std::function<bool(Rgb)>& kind, int fromY = 0, int toY = -1, int fromX = 0,
           int toX = -1) {
  Found found;
  if (toY < 0) toY = p.height;
  if (toX < 0) toX = p.width;
  found.minX = p.width;
  found.minY = p.height;
  for (int y = fromY; y < toY; ++y) {
    for (int x = fromX; x < toX; ++x) {
      if (!kind(p.At(x, y))) continue;
      ++found.count;
      found.centreX += x;
      found.centreY += y;
      found.minX = std::min(found.minX, x);
      found.maxX = std::max(found.maxX, x);
      found.minY = std::min(found.minY, y);
      found.maxY = std::max(found.maxY, y);
    }
  }
  if (found.count > 0) {
    found.centreX /= static_cast<double>(found.count);
    found.centreY /= static_cast<double>(found.count);
  }
  return found;
}

// The loose pieces' warm tops (the display's point signs are a purer yellow
// and live in the display).
bool PieceTop(Rgb c) { return c.r > 230 && c.g > 180 && c.g < 225 && c.b > 80 && c.b < 140; }
bool NearBlack(Rgb c) { return std::max({c.r, c.g, c.b}) < 12; }

// The median brightness (0 to 255) of a rectangle of the picture: what
// most of it shows, whatever text or buttons lie over a part.
double MedianLight(const Picture& p, int x0, int y0, int x1, int y1) {
  std::vector<int> lights;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgb c = p.At(x, y);
      lights.push_back(c.r + c.g + c.b);
    }
  }
  if (lights.empty()) return 0.0;
  std::nth_element(lights.begin(), lights.begin() + static_cast<std::ptrdiff_t>(lights.size() / 2),
                   lights.end());
  return lights[lights.size() / 2] / 3.0;
}
// The buttons' orange yellow (the point signs are a lighter yellow).
bool ButtonYellow(Rgb c) { return c.r > 220 && c.g > 165 && c.g < 200 && c.b > 40 && c.b < 100; }
bool LevelButtonBlue(Rgb c) { return c.b > 180 && c.r < 120 && c.g > 100 && c.g < 190; }
// The completion bar's own green, not the grass of a world's look behind
// the buttons.
bool BarGreen(Rgb c) { return c.g > 185 && c.r < 120 && c.b > 95 && c.b < 140; }

class Screens : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_ / "data"); }

  // The picture of frame `frames` (counted from 1) of a run with `args`.
  Picture Shot(const Window& window, std::vector<std::string> args, int frames, const std::string& name) {
    const fs::path shot = dir_ / (name + "-" + window.size + ".png");
    args.insert(args.end(),
                {"--size", window.size, "--fixed-step", "--frames", std::to_string(frames), "--screenshot",
                 shot.string(), "--data-dir", (dir_ / "data").string(), "--content-dir", world_.Path()});
    const test::BinaryRun run = test::RunTilepathInWindow(args);
    EXPECT_EQ(run.exitCode, 0) << name << " " << window.size << ": " << run.err;
    Picture picture = test::LoadPicture(shot);
    EXPECT_EQ(picture.width, window.width) << name;
    EXPECT_EQ(picture.height, window.height) << name;
    return picture;
  }

  static std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  test::TinyWorld world_;
  test::ScratchFolder scratch_{"tilepath_screens_"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(Screens, TheMenuShowsItsCompletionBarAboveTheLevelButtons) {
  for (const Window& w : kWindows) {
    const Picture p = Shot(w, {}, 10, "menu");
    if (p.Empty()) continue;
    const long long total = static_cast<long long>(w.width) * w.height;
    const Found green = Find(p, BarGreen);
    const Found blue = Find(p, LevelButtonBlue);
    ASSERT_GE(green.count, total / 800) << w.size << ": no completion bar";
    ASSERT_GE(blue.count, total / 100) << w.size << ": no open level buttons";
    if (w.Sideways()) {
      // The bar is a column on the left, the buttons beside it.
      EXPECT_LT(green.centreX, w.width * 0.4) << w.size;
      EXPECT_GT(blue.minX, green.maxX) << w.size << ": the buttons overlap the bar";
      EXPECT_GT(blue.maxY - blue.minY, w.height / 2) << w.size << ": the buttons use the height";
    } else {
      EXPECT_LT(green.centreY, w.height * 0.25) << w.size;
      EXPECT_GT(blue.centreY, w.height * 0.25) << w.size;
      EXPECT_GT(blue.minY, green.maxY) << w.size << ": the buttons overlap the bar";
    }
  }
}

// At rest the menu is drawn once and then left on the screen; the screenshot
// of the 300th frame still shows it, drawn again for the capture.
TEST_F(Screens, AnIdleMenuIsDrawnAHandfulOfTimesAndItsLastFrameCaptured) {
  const Window& w = kWindows[0];
  const fs::path shot = dir_ / "idle.png";
  const test::BinaryRun run = test::RunTilepathInWindow(
      {"--size", w.size, "--frames", "300", "--fps", "0", "--frame-report", "--screenshot", shot.string(),
       "--data-dir", (dir_ / "data").string(), "--content-dir", world_.Path()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int drawn = -1;
  int skipped = -1;
  const std::size_t at = run.out.find("frames drawn: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  ASSERT_EQ(std::sscanf(run.out.c_str() + at, "frames drawn: %d, skipped: %d", &drawn, &skipped), 2)
      << run.out;
  EXPECT_EQ(drawn + skipped, 300);
  EXPECT_LE(drawn, 5) << run.out;
  const Picture p = test::LoadPicture(shot);
  ASSERT_EQ(p.width, w.width);
  EXPECT_GE(Find(p, LevelButtonBlue).count, static_cast<long long>(w.width) * w.height / 100)
      << "the capture does not show the menu";
}

TEST_F(Screens, ALevelAtStartShowsTheWholeBoardUnderItsDisplay) {
  for (const Window& w : kWindows) {
    const Picture p = Shot(w, kFirstLevel, 30, "level");
    if (p.Empty()) continue;
    const Area free = BoardArea(w);
    const int displayBottom = free.top;
    // The display: a band along the top (upright) or columns at the sides
    // (sideways), a dark shade over the world's setting showing through
    // them: most of it (all but its texts and buttons) darker than any
    // lit part of the setting (sky, fields) left unshaded.
    constexpr double kShaded = 135.0;
    if (w.Sideways()) {
      const int column = w.width / 20;
      EXPECT_LT(MedianLight(p, 0, 0, column, w.height), kShaded) << w.size;
      EXPECT_LT(MedianLight(p, w.width - column, 0, w.width, w.height), kShaded) << w.size;
    } else {
      EXPECT_LT(MedianLight(p, 0, 0, w.width, w.height / 20), kShaded) << w.size;
    }
    // The board: the pieces' tops well inside the part the display leaves
    // it, around its middle (the setting fills the rest of the screen).
    const Found pieces = Find(p, PieceTop);
    ASSERT_GE(pieces.count, static_cast<long long>(w.width) * w.height / 1000) << w.size;
    EXPECT_GE(pieces.minX, free.left + w.width / 100) << w.size;
    EXPECT_LE(pieces.maxX, free.right - w.width / 100) << w.size;
    EXPECT_GT(pieces.minY, displayBottom) << w.size;
    EXPECT_LE(pieces.maxY, w.height - w.height / 100) << w.size;
    EXPECT_NEAR(pieces.centreX, w.width / 2.0, w.width * 0.05) << w.size;
    // The two pieces' tops.
    EXPECT_GE(Find(p, PieceTop, displayBottom).count, static_cast<long long>(w.width) * w.height / 1000)
        << w.size;
  }
}

TEST_F(Screens, ASwipeDownSlidesThePiecesDownTheScreenFrameByFrame) {
  for (const Window& w : kWindows) {
    const int displayBottom = w.height * 16 / 100;
    const Picture start = Shot(w, kFirstLevel, 30, "start");
    const Picture mid = Shot(w, With(kFirstLevel, {"--moves", "D"}), kMidSlideFrames, "mid");
    const Picture end = Shot(w, With(kFirstLevel, {"--moves", "D"}), kSlidDownFrames, "end");
    if (start.Empty() || mid.Empty() || end.Empty()) continue;
    const Found a = Find(start, PieceTop, displayBottom);
    const Found b = Find(mid, PieceTop, displayBottom);
    const Found c = Find(end, PieceTop, displayBottom);
    ASSERT_GT(a.count, 0) << w.size;
    ASSERT_GT(b.count, 0) << w.size;
    ASSERT_GT(c.count, 0) << w.size;
    const double step = w.height / 200.0;
    EXPECT_GT(b.centreY, a.centreY + step) << w.size << ": the pieces have not started down";
    EXPECT_GT(c.centreY, b.centreY + step) << w.size << ": the pieces were not mid-slide";
    EXPECT_NEAR(b.centreX, a.centreX, w.width / 100.0) << w.size << ": a swipe down moved them sideways";
  }
}

TEST_F(Screens, ASolvedLevelShowsTheEndMenuInsteadOfTheDisplay) {
  for (const Window& w : kWindows) {
    const Picture p = Shot(w, With(kFirstLevel, {"--moves", "D"}), kEndMenuFrames, "solved");
    if (p.Empty()) continue;
    // The panel: dark in the middle of the screen.
    const int x0 = w.width / 2 - w.height / 10, x1 = w.width / 2 + w.height / 10;
    long long dark = 0;
    long long box = 0;
    for (int y = w.height * 40 / 100; y < w.height * 60 / 100; ++y) {
      for (int x = x0; x < x1; ++x) {
        ++box;
        const Rgb c = p.At(x, y);
        dark += (std::max({c.r, c.g, c.b}) < 110 && c.b >= c.r) ? 1 : 0;
      }
    }
    EXPECT_GE(dark, box * 6 / 10) << w.size << ": no end menu in the middle";
    // Below the point signs, Next: the one main (yellow) button, in the
    // middle, wider than tall.
    const Found buttons = Find(p, ButtonYellow, w.height * 60 / 100);
    EXPECT_GE(buttons.count, static_cast<long long>(w.width) * w.height / 400) << w.size;
    EXPECT_GT(buttons.maxX - buttons.minX, (buttons.maxY - buttons.minY) * 2) << w.size << ": not a button";
    EXPECT_NEAR((buttons.minX + buttons.maxX) / 2.0, w.width / 2.0, w.width / 50.0)
        << w.size << ": not in the middle";
    // The level's display has gone up and out: the top is no longer darkened
    // against the setting below it.
    const int strip = w.height / 20;
    EXPECT_GT(MedianLight(p, 0, 0, w.width, strip), 0.85 * MedianLight(p, 0, strip, w.width, 2 * strip))
        << w.size;
  }
}

TEST_F(Screens, TheSceneChangeCoversTheWholeScreen) {
  for (const Window& w : kWindows) {
    const Picture p = Shot(w, {"--demo"}, kCoveredFrame, "covered");
    if (p.Empty()) continue;
    const long long total = static_cast<long long>(w.width) * w.height;
    EXPECT_GE(Find(p, NearBlack).count, total * 99 / 100) << w.size;
  }
}

// The point of the fixed step: frame N of a run is the same picture however
// fast the machine draws. At 10 frames a second on the real clock, frame 7
// shows the slide long over; with the fixed step it shows the same moment as
// at 60.
TEST_F(Screens, AFixedStepFrameIsTheSameMomentWhateverTheFrameRate) {
  const Window& w = kWindows[0];
  const std::vector<std::string> swipe = With(kFirstLevel, {"--moves", "D"});
  const Picture fast = Shot(w, swipe, kMidSlideFrames, "fast");
  const Picture slow = Shot(w, With(swipe, {"--fps", "10"}), kMidSlideFrames, "slow");
  ASSERT_FALSE(fast.Empty());
  ASSERT_EQ(fast.rgb.size(), slow.rgb.size());
  long long differing = 0;
  for (std::size_t i = 0; i < fast.rgb.size(); ++i) differing += fast.rgb[i] != slow.rgb[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);

  // The same run on the real clock.
  const fs::path shot = dir_ / "clock.png";
  const test::BinaryRun run = test::RunTilepathInWindow(With(
      swipe, {"--fps", "10", "--frames", std::to_string(kMidSlideFrames), "--size", w.size, "--screenshot",
              shot.string(), "--data-dir", (dir_ / "data").string(), "--content-dir", world_.Path()}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture clock = test::LoadPicture(shot);
  const int displayBottom = w.height * 16 / 100;
  EXPECT_GT(Find(clock, PieceTop, displayBottom).centreY,
            Find(fast, PieceTop, displayBottom).centreY + w.height / 100.0)
      << "the real clock did not show later";
}

// A level opened from the command line plays with fresh progress: the
// player's save file is not touched even when the level is solved, and their
// settings stay as they were. What is asked for and cannot be shown gets one
// line and exit status 2.
TEST_F(Screens, ALevelOpenedFromTheCommandLineLeavesThePlayersProgressAlone) {
  const fs::path data = dir_ / "player";
  fs::create_directories(data);
  const std::string save = "not a progress record, but the player's own file";
  const std::string prefs = R"({"floats": {"Volume": 0.5}, "ints": {}})";
  std::ofstream(data / "save1.dqx") << save;
  std::ofstream(data / "prefs.json") << prefs;
  const test::BinaryRun run = test::RunTilepathInWindow(
      {"--level-scene", "1", "--moves", "D", "--fixed-step", "--frames", "200", "--size", "270x480",
       "--frame-report", "--data-dir", data.string(), "--content-dir", world_.Path()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::ReadFile(data / "save1.dqx"), save);
  EXPECT_EQ(test::ReadFile(data / "prefs.json"), prefs);
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2) << "files were added";
  // 200 frames: 199 times from one frame's start to the next.
  EXPECT_NE(run.out.find("frame time: median "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" ms (199 frames)"), std::string::npos) << run.out;

  // Scene 13, after the twelve levels, is the daily puzzle; 14 is none.
  const test::BinaryRun bad =
      test::RunTilepathInWindow({"--level-scene", "14", "--frames", "2", "--size", "270x480", "--data-dir",
                                 data.string(), "--content-dir", world_.Path()});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--level-scene 14 is not a scene: the game has scenes 0 to 13"), std::string::npos)
      << bad.err;
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
}

}  // namespace
