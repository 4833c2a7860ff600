// What the game plays, heard through OpenAL's wave-file driver: the real
// binary in a window, with a configuration that makes OpenAL write everything
// it mixes into a WAV file. A swipe plays the slide sound; a level left alone
// plays nothing; with the "Volume" setting at 0 a swipe is silent too; and
// what a solved level plays (slide, connections, the barriers' blast, the
// end menu's sounds) keeps its noise far under the hiss band: the energy
// above 8 kHz against that under 2 kHz is printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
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
  std::vector<float> wave;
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
    heard.wave.push_back(static_cast<float>(v));
    ++heard.samples;
  }
  return heard;
}

// In-place radix-2 FFT of `re` + i `im` (a power of two long).
void Fft(std::vector<double>& re, std::vector<double>& im) {
  const std::size_t n = re.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    for (std::size_t i = 0; i < n; i += len) {
      for (std::size_t k = 0; k < len / 2; ++k) {
        const double c = std::cos(angle * static_cast<double>(k));
        const double sn = std::sin(angle * static_cast<double>(k));
        const std::size_t a = i + k;
        const std::size_t b = a + len / 2;
        const double tr = re[b] * c - im[b] * sn;
        const double ti = re[b] * sn + im[b] * c;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

// The energy above `highHz` against that below `lowHz`, in dB, over Hann
// windows of 2048 samples, half overlapping.
double BandRatioDb(const std::vector<float>& wave, int rate, double lowHz, double highHz) {
  constexpr std::size_t kWindow = 2048;
  double low = 0.0;
  double high = 0.0;
  for (std::size_t start = 0; start + kWindow <= wave.size(); start += kWindow / 2) {
    std::vector<double> re(kWindow), im(kWindow, 0.0);
    for (std::size_t i = 0; i < kWindow; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kWindow);
      re[i] = wave[start + i] * hann;
    }
    Fft(re, im);
    for (std::size_t k = 1; k < kWindow / 2; ++k) {
      const double hz = static_cast<double>(k) * rate / kWindow;
      const double power = re[k] * re[k] + im[k] * im[k];
      if (hz < lowHz) low += power;
      if (hz > highHz) high += power;
    }
  }
  return low > 0.0 && high > 0.0 ? 10.0 * std::log10(high / low) : -200.0;
}

class GameSound : public ::testing::Test {
 protected:
  // Level 1 of the test world for `frames` frames with these moves,
  // mixed at `rate` samples a second; progress and settings in `data`.
  Heard Play(const std::string& moves, const fs::path& data, int frames = 40, int rate = 22050) {
    std::ofstream(dir_ / "alsoft.conf") << "[general]\ndrivers=wave\nsample-type=int16\nchannels=mono\n"
                                           "frequency="
                                        << rate << "\n[wave]\nfile=" << (dir_ / "heard.wav").string() << "\n";
    fs::remove(dir_ / "heard.wav");
    std::vector<std::string> args = {
        "--level-scene", "1",          "--fixed-step", "--frames",      std::to_string(frames), "--size",
        "270x480",       "--data-dir", data.string(),  "--content-dir", world_.Path()};
    if (!moves.empty()) args.insert(args.end(), {"--moves", moves});
    // ALSOFT_DRIVERS would override the file's driver list.
    const test::BinaryRun run = test::RunTilepathInWindow(
        args, "env -u ALSOFT_DRIVERS ALSOFT_CONF=" + (dir_ / "alsoft.conf").string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Heard heard = Listen(dir_ / "heard.wav");
    EXPECT_GT(heard.samples, rate / 10) << "the wave driver wrote too little: " << run.err;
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
  // With the music switched off: a level left alone is silent.
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << R"({"floats": {"Music": 0}, "ints": {}})";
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

// Broadband noise (a hiss) has its band above 8 kHz only about 10 dB under
// the band below 2 kHz; the game's sounds keep it more than 30 dB under.
// The music plays on a level left alone, softly.
TEST_F(GameSound, ALevelLeftAlonePlaysItsMusic) {
  const Heard music = Play("", dir_ / "music", 240);
  EXPECT_GT(music.peak, 1000) << "no music";
  EXPECT_LT(music.peak, 16000) << "the music is not soft";
}

TEST_F(GameSound, ASolvedLevelsSoundsKeepFarUnderTheHissBand) {
  const Heard solved = Play("D", dir_ / "solved", 420, 44100);
  ASSERT_GT(solved.peak, 3000) << "nothing heard";
  const double ratio = BandRatioDb(solved.wave, 44100, 2000.0, 8000.0);
  std::printf("a solved level's sounds: above 8 kHz vs below 2 kHz %.1f dB\n", ratio);
  EXPECT_LT(ratio, -30.0);
}

}  // namespace
