// `tilepath shot`, the real binary: a level drawn in a window under a virtual
// X display, in the look of a chosen world, written as a PNG; and its bad
// arguments, each refused in one line before any window opens; and no
// display, refused in one line too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/picture.hpp"
#include "support/run_binary.hpp"

namespace {

namespace fs = std::filesystem;

using Outcome = test::BinaryRun;
using test::Picture;

// Gives each test a scratch folder of its own and two ways to run the command: Run in the
// environment as it is, or changed by a prefix, and RunWindowed for the tests that need a window.
class Shot : public ::testing::Test {
 protected:
  static std::vector<std::string> ShotArgs(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"shot"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // The prefix is shell text placed before the command, such as variable settings or an `env`
  // call, so values in it need quoting.
  Outcome Run(const std::vector<std::string>& args, const std::string& prefix = "") const {
    return test::RunTilepath(ShotArgs(args), prefix);
  }
  Outcome RunWindowed(const std::vector<std::string>& args) const {
    return test::RunTilepathInWindow(ShotArgs(args));
  }

  test::ScratchFolder scratch_{"tilepath_shot_"};
  // Must stay below scratch_: members are initialised in the order they are declared, and this one
  // asks the folder for its path.
  const fs::path dir_ = scratch_.Path();
};

// Not blank: many colours, none covering most of the picture.
void ExpectDrawn(const Picture& p) {
  std::map<int, long long> colours;
  // Widened before the multiplication, so that the product is not computed as an int.
  const long long total = static_cast<long long>(p.width) * p.height;
  // Packs each pixel's three channels into one number to use as the key: red 255, green 128, blue
  // 0 becomes 255 * 65536 + 128 * 256 = 16744448.
  for (long long i = 0; i < total; ++i)
    ++colours[(p.rgb[i * 3] << 16) | (p.rgb[i * 3 + 1] << 8) | p.rgb[i * 3 + 2]];
  long long mostCommon = 0;
  for (const auto& [colour, count] : colours) mostCommon = std::max(mostCommon, count);
  EXPECT_GE(colours.size(), 100u) << "a nearly flat picture";
  // For a picture of 270x480, or 129600 pixels, the commonest colour has to stay below 103680 of
  // them.
  EXPECT_LT(mostCommon, total * 80 / 100) << "mostly one colour";
}

TEST_F(Shot, DrawsALevelInTheLookOfTheChosenWorld) {
  const fs::path meadow = dir_ / "meadow.png";
  const fs::path harbour = dir_ / "harbour.png";
  // The level stays the same and only --biome changes, so what differs between the pictures is the
  // look and not the board.
  for (const auto& [biome, file] : {std::pair{"0", meadow}, std::pair{"5", harbour}}) {
    const Outcome outcome =
        RunWindowed({"--world", "0", "--level", "7", "--biome", biome, "--size", "270x480", file.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
  const Picture a = test::LoadPicture(meadow);
  const Picture b = test::LoadPicture(harbour);
  // These sizes are asserted, not just expected, because the loop below walks both pictures by the
  // length of the first.
  ASSERT_EQ(a.width, 270);
  ASSERT_EQ(a.height, 480);
  ASSERT_EQ(b.width, 270);
  ASSERT_EQ(b.height, 480);
  ExpectDrawn(a);
  ExpectDrawn(b);
  long long differing = 0;
  for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
    const int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                  std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
    // The three channel differences are added up, and a pixel counts from 31 on. A shift of 10 in
    // each channel gives 30 and is still taken as the same colour.
    differing += d > 30 ? 1 : 0;
  }
  EXPECT_GT(differing, 270LL * 480 / 2) << "two worlds look alike";
}

TEST_F(Shot, DrawsALevelFileLargerWhenAsked) {
  const fs::path file = dir_ / "bridge.png";
  const Outcome outcome =
      RunWindowed({std::string(TILEPATH_CONTENT_DIR) + "/levels/samples/bridge.json", "--world", "3",
                   "--board-only", "--size", "300x300", "--scale", "2", "--frames", "2", file.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const Picture p = test::LoadPicture(file);
  // The size asked for times the scale: 300 * 2 = 600 on each side.
  EXPECT_EQ(p.width, 600);
  EXPECT_EQ(p.height, 600);
  ExpectDrawn(p);
}

// A picture larger than may be drawn is drawn as large as may be, and the
// command says so in one line.
TEST_F(Shot, APictureTooLargeIsDrawnAsLargeAsMayBeAndSaysSo) {
  const fs::path file = dir_ / "wide.png";
  const Outcome outcome = RunWindowed({"--world", "0", "--level", "1", "--board-only", "--size", "4200x16",
                                       "--scale", "2", "--frames", "1", file.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  // The text is matched from its start up to the opening bracket, so the reason given inside the
  // brackets may change without breaking the test. At scale 2 the picture would be 8400x32; capped
  // to 1 it keeps the 4200x16 checked below.
  EXPECT_EQ(
      outcome.err.rfind("tilepath shot: Screenshot " + file.string() + ": multiplier 2 capped to 1 (", 0), 0u)
      << outcome.err;
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  const Picture p = test::LoadPicture(file);
  EXPECT_EQ(p.width, 4200);
  EXPECT_EQ(p.height, 16);
}

// A picture needs no display: without one it is drawn off-screen.
TEST_F(Shot, DrawsWithoutADisplay) {
  const fs::path out = dir_ / "offscreen.png";
  // The GL driver's allocations that live until exit are not leaks of ours.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The caller's ASAN_OPTIONS are kept and the leak setting goes last, because a later setting
  // overrides an earlier one. The `env -u` calls then remove the variables that could lead to a
  // display.
  const Outcome outcome =
      Run({"--world", "0", "--level", "1", "--size", "270x480", out.string()},
          "ASAN_OPTIONS=" + test::ShellQuote(std::string(asan ? asan : "") + ":detect_leaks=0") +
              " env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const Picture p = test::LoadPicture(out);
  ASSERT_EQ(p.width, 270);
  ExpectDrawn(p);
}

TEST_F(Shot, BadArgumentsGiveOneLineAndWriteNothing) {
  // Nearly all cases name this one file. That works because none may create it, which is checked
  // after each run.
  const std::string png = (dir_ / "out.png").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--world", "0", "--level", "1"},
      {png},
      {"--world", "0", "--level", "1", "--biome", "6", png},
      {"--world", "0", "--level", "1", "--biome", "meadow", png},
      {"--world", "0", "--level", "1", "--size", "tiny", png},
      {"--world", "0", "--level", "1", "--frames", "0", png},
      {"--world", "0", "--level", "1", "--scale"},
      {"--world", "0", "--level", "1", "--bogus", png},
      {"--world", "0", "--level", "1", png, (dir_ / "second.png").string()},
      {"--world", "0", "--level", "1", (dir_ / "no such folder" / "out.png").string()},
      {"--world", "99", "--level", "1", png},
      {(dir_ / "no such level.json").string(), png},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& arg : args) joined += arg + " ";
    // Run without the virtual display, so a case that got as far as opening a window would not
    // give the expected status and message.
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2) << joined << ": " << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << joined << ": " << outcome.err;
    EXPECT_EQ(outcome.err.rfind("tilepath shot: ", 0), 0u) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_FALSE(fs::exists(png)) << joined;
  }
  // No display at all: one line that says how to get one.
  const Outcome headless = Run({"--world", "0", "--level", "1", png}, "env -u DISPLAY SDL_VIDEODRIVER=x11");
  EXPECT_EQ(headless.exitCode, 1) << headless.err;
  EXPECT_EQ(std::count(headless.err.begin(), headless.err.end(), '\n'), 1) << headless.err;
  EXPECT_NE(headless.err.find("xvfb-run"), std::string::npos) << headless.err;
  EXPECT_FALSE(fs::exists(png));

  // Help that was asked for is no error: it goes to stdout with status 0.
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--biome B"), std::string::npos) << help.out;
}

}  // namespace
