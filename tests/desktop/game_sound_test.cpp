// What the game plays, heard through OpenAL's wave-file driver: the real
// binary in a window, with a configuration that makes OpenAL write everything
// it mixes into a WAV file. A swipe plays the slide sound; a level left alone
// plays nothing; with the "Volume" setting at 0 a swipe is silent too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/helpers.hpp"
#include "support/run_binary.hpp"
#include "support/tiny_world.hpp"

namespace {

namespace fs = std::filesystem;

struct Heard {
  long long samples = 0;
  int peak = 0;
};

// The mono 16-bit samples of a WAV file: how many, and the loudest.
Heard Listen(const fs::path& wav) {
  const std::string bytes = test::ReadFile(wav);
  Heard heard;
  const std::size_t data = bytes.find("data");
  if (bytes.compare(0, 4, "RIFF") != 0 || data == std::string::npos) return heard;
  for (std::size_t at = data + 8; at + 1 < bytes.size(); at += 2) {
    const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                             static_cast<unsigned char>(bytes[at + 1]) << 8);
    heard.peak = std::max(heard.peak, std::abs(static_cast<int>(v)));
    ++heard.samples;
  }
  return heard;
}

class GameSound : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / "alsoft.conf") << "[general]\ndrivers=wave\nsample-type=int16\nchannels=mono\n"
                                           "frequency=22050\n[wave]\nfile="
                                        << (dir_ / "heard.wav").string() << "\n";
  }

  // Level 1 of the test world for 40 frames with these moves; progress and
  // settings in `data`.
  Heard Play(const std::string& moves, const fs::path& data) {
    fs::remove(dir_ / "heard.wav");
    std::vector<std::string> args = {
        "--level-scene", "1",          "--fixed-step", "--frames",      "40",         "--size",
        "270x480",       "--data-dir", data.string(),  "--content-dir", world_.Path()};
    if (!moves.empty()) args.insert(args.end(), {"--moves", moves});
    // ALSOFT_DRIVERS would override the file's driver list.
    const test::BinaryRun run = test::RunTilepathInWindow(
        args, "env -u ALSOFT_DRIVERS ALSOFT_CONF=" + (dir_ / "alsoft.conf").string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Heard heard = Listen(dir_ / "heard.wav");
    EXPECT_GT(heard.samples, 22050 / 10) << "the wave driver wrote too little: " << run.err;
    return heard;
  }

  test::TinyWorld world_;
  test::ScratchFolder scratch_{"tilepath_sound_"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(GameSound, ASwipePlaysTheSlideSoundAndALevelLeftAlonePlaysNothing) {
  const fs::path data = dir_ / "data";
  // Left slides both pieces without solving the level: only the slide plays.
  const Heard swipe = Play("L", data);
  EXPECT_GT(swipe.peak, 3000) << "no slide sound";
  const Heard still = Play("", data);
  EXPECT_LE(still.peak, 4) << "sound without a swipe";
}

TEST_F(GameSound, WithTheVolumeSettingAtZeroASwipeIsSilent) {
  const fs::path data = dir_ / "muted";
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << R"({"floats": {"Volume": 0}, "ints": {}})";
  const Heard swipe = Play("L", data);
  EXPECT_LE(swipe.peak, 4) << "a muted game was heard";
}

}  // namespace
