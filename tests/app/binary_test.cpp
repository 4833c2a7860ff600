// Runs the real tilepath binary: its command line, a headless run, and a
// windowed run under a virtual X display whose screenshot is checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/picture.hpp"
#include "support/run_binary.hpp"

namespace {

namespace fs = std::filesystem;

// Counts newline characters, plus one for a last line without its newline: "a\nb" gives 2, "a\n"
// gives 1 and empty text gives 0.
int LineCount(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

using Outcome = test::BinaryRun;

class Binary : public ::testing::Test {
 protected:
  Outcome Run(const std::vector<std::string>& args, const std::string& prefix = "") const {
    return test::RunTilepath(args, prefix);
  }

  Outcome RunWindowed(const std::vector<std::string>& args) const { return test::RunTilepathInWindow(args); }

  // Must stay declared before dir_: members are initialised in declaration order, and dir_ reads
  // the path from this one.
  test::ScratchFolder scratch_{"tilepath_"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(Binary, HelpAndVersionExitZero) {
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "tilepath 0.1.0\n");
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--screenshot FILE"), std::string::npos) << help.out;
  EXPECT_TRUE(help.err.empty()) << help.err;
}

TEST_F(Binary, BadArgumentsGiveOneLineAndExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--frames", "zero"},
      {"--size", "huge"},
      {"--headless", "--content-dir", (dir_ / "no such folder").string()},
      {"--headless", "--data-dir", "/proc/tilepath-cannot-be-made"},
      {"--headless", "--screenshot", (dir_ / "no such folder" / "shot.png").string()},
      // Nothing after --help or --version, no option twice.
      {"--version", "extra"},
      {"--help", "extra"},
      {"play", "--help", "extra"},
      {"--headless", "--headless"},
      {"--frames", "1", "--frames=2"},
      {"play", "--level", "1", "--level", "2"},
      // Bytes of the arguments are shown, never obeyed, and the message is one line.
      {"--headless", "--moves", "UD\x1b]0;title\x07\nR"},
      {"--headless", "--data-dir", "/proc/tilepath\ncannot\x1b[31mbe"},
  };
  for (const auto& args : cases) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2) << args.back() << ": " << outcome.err;
    EXPECT_EQ(LineCount(outcome.err), 1) << outcome.err;
    EXPECT_NE(outcome.err.find("tilepath"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find_first_of("\x1b\x07"), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
  EXPECT_NE(Run({"--bogus"}).err.find("see --help"), std::string::npos);
}

// Without a display the game does not run unseen: one line and status 1 at
// once, whatever else was asked; --headless needs none.
TEST_F(Binary, WithoutADisplayTheGameStopsAtOnceUnlessHeadless) {
  // The variables are unset for the child process, so a display on the machine running the tests
  // does not change the result. SDL_VIDEODRIVER goes too, since it could pick a driver that needs
  // no display.
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  // The first element spells out its type because a range-for over a braced list has to deduce one
  // element type, and the inner brace lists give none.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--frames", "5", "--level-scene", "1"}, {"--demo"}}) {
    const Outcome outcome = Run(args, noDisplay);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(outcome.err, "no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless\n");
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
  EXPECT_EQ(Run({"--headless", "--frames", "3"}, noDisplay).exitCode, 0);
}

// With no sound device the only line about it is the game's own: the sound
// libraries' noise is kept out, the game's errors are not.
TEST_F(Binary, WithoutASoundDeviceTheOnlyLineIsTheGamesOwn) {
  const Outcome outcome = test::RunTilepathInWindow(
      {"--frames", "3", "--size", "270x480", "--data-dir", (dir_ / "data").string()},
      "env -u ALSOFT_DRIVERS -u ALSOFT_LOGLEVEL ALSOFT_CONF=/dev/null");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err.find("ALSA lib"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("AL lib"), std::string::npos) << outcome.err;
  // A machine with a sound device may print nothing, so empty output passes. Otherwise the whole
  // error output must equal this one line, so one more line from anywhere fails the test.
  if (!outcome.err.empty()) {
    EXPECT_EQ(outcome.err, "No audio device; the game runs silently\n");
  }
}

TEST_F(Binary, HeadlessRunEndsByItselfAndMakesTheDataFolder) {
  // Neither "data" nor "nested" is made by the test, so the run has to create both levels.
  const fs::path data = dir_ / "data" / "nested";
  const Outcome outcome = Run({"--headless", "--frames", "30", "--data-dir", data.string()});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(fs::is_directory(data));
  // Without --frames a headless run must still stop by itself, or this call would not return.
  EXPECT_EQ(Run({"--headless"}).exitCode, 0);
}

using test::Picture;

// What the menu must show on a portrait screen: the bar's green completion
// fill near the top, the blue buttons of open levels in the middle, and more
// than one flat background.
void ExpectMenu(const Picture& p, int width, int height) {
  ASSERT_EQ(p.width, width);
  ASSERT_EQ(p.height, height);
  struct Hue {
    long long count = 0;
    double sumY = 0.0;  // from the top
  };
  std::map<std::string, Hue> hues;
  std::map<int, long long> colours;
  const long long total = static_cast<long long>(width) * height;
  for (long long i = 0; i < total; ++i) {
    const int r = p.rgb[i * 3], g = p.rgb[i * 3 + 1], b = p.rgb[i * 3 + 2];
    ++colours[(r << 16) | (g << 8) | b];
    const char* hue = nullptr;
    if (g > 185 && r < 120 && b > 95 && b < 140) hue = "green";  // the bar's, not a world's grass
    if (b > 180 && r < 120 && g > 100 && g < 190) hue = "blue";
    if (!hue) continue;
    hues[hue].count++;
    hues[hue].sumY += static_cast<double>(i / width);
  }
  EXPECT_GE(colours.size(), 12u) << "a nearly flat picture";
  long long mostCommon = 0;
  for (const auto& [colour, count] : colours) mostCommon = std::max(mostCommon, count);
  EXPECT_LT(mostCommon, total * 85 / 100) << "mostly one colour";
  for (const char* hue : {"green", "blue"}) {
    ASSERT_GE(hues[hue].count, total / 500) << hue << " is missing";
  }
  EXPECT_LT(hues["green"].sumY / hues["green"].count, height * 0.25) << "the completion bar is at the top";
  EXPECT_GT(hues["blue"].sumY / hues["blue"].count, height * 0.25) << "the level buttons are below the bar";
}

TEST_F(Binary, WindowedRunDrawsTheMenuAtTheWindowSizeTimesTheScale) {
  const struct {
    const char* size;
    const char* scale;
    int width, height;
  } cases[] = {{"540x960", "1", 540, 960}, {"270x480", "3", 810, 1440}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " at scale " + c.scale);
    // The scale is part of the file name, so the second case cannot pass on the picture left by
    // the first.
    const fs::path shot = dir_ / (std::string("shot-") + c.scale + ".png");
    const Outcome outcome = RunWindowed({"--frames", "10", "--size", c.size, "--screenshot", shot.string(),
                                         "--screenshot-scale", c.scale, "--data-dir", dir_.string()});
    // A failed run may leave no picture, so the test stops before loading it.
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    ExpectMenu(test::LoadPicture(shot), c.width, c.height);
  }
}

}  // namespace
