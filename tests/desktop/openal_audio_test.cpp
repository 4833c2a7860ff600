// OpenAL reads its configuration once per process, so every case that opens
// a device runs in a fresh copy of this test binary (a "threadsafe" death
// test), with the configuration it needs. The wave-file driver writes what
// OpenAL mixes into a WAV file, which the child then listens to.
#include "engine/openal/openal_audio.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"

namespace {

using engine::AudioSource;
using engine::OpenAlAudio;

// The headless clock and input, with OpenAL for sound.
class OpenAlPlatform : public engine::HeadlessPlatform {
 public:
  engine::AudioBackend* Audio() override { return &audio; }
  OpenAlAudio audio;
};

[[noreturn]] void Finish(bool ok, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(ok ? 0 : 1);
}

// Points OpenAL at a configuration file with `body` (in this process only).
std::string Configure(const std::string& folder, const std::string& body) {
  const std::string path = folder + "/alsoft.conf";
  std::ofstream(path) << body;
  ::setenv("ALSOFT_CONF", path.c_str(), 1);
  ::unsetenv("ALSOFT_DRIVERS");  // it would override the file's driver list
  return path;
}

std::shared_ptr<const engine::AudioClip> Tone(double seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 22050));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / 22050.0));
  }
  return std::make_shared<const engine::AudioClip>("tone", 22050, std::move(samples));
}

void WaitWhilePlaying(const AudioSource& source) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (source.IsPlaying() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // let the mixer write the tail
}

// Plays a tone through the engine at `listenerVolume` into a WAV file and
// checks what the file holds: sound, or (at volume 0) silence.
[[noreturn]] void PlayIntoWaveFile(float listenerVolume) {
  const std::string folder =
      std::filesystem::temp_directory_path() / ("tilepath-wave-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string wav = folder + "/heard.wav";
  Configure(folder,
            "[general]\ndrivers=wave\nsample-type=int16\nchannels=mono\nfrequency=22050\n[wave]\nfile=" +
                wav + "\n");
  long long size = 0;
  int peak = 0;
  {
    OpenAlPlatform platform;
    engine::Engine engine(platform);
    if (!platform.audio.Open()) Finish(false, "the wave-file device did not open");
    AudioSource* source = nullptr;
    engine.OpenScene("tone", [&](engine::Scene& scene) {
      source = &scene.CreateObject("Tone").AddComponent<AudioSource>();
      source->clip = Tone(0.2);
    });
    engine::AudioListener::SetVolume(listenerVolume);
    engine.Step();
    source->Play();
    if (!source->IsPlaying()) Finish(false, "the source does not report playing");
    WaitWhilePlaying(*source);
    platform.audio.Close();  // the driver finishes the file

    const std::string bytes = test::ReadFile(wav);
    std::filesystem::remove_all(folder);
    const std::size_t data = bytes.find("data");
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || data == std::string::npos) {
      Finish(false, "no WAV written (" + std::to_string(bytes.size()) + " bytes)");
    }
    size = static_cast<long long>(bytes.size() - data - 8);
    for (std::size_t at = data + 8; at + 1 < bytes.size(); at += 2) {
      const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                               static_cast<unsigned char>(bytes[at + 1]) << 8);
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
  }
  const std::string seen = "data " + std::to_string(size) + " bytes, peak " + std::to_string(peak);
  if (size < 22050 * 2 / 10) Finish(false, "too little was mixed: " + seen);
  if (listenerVolume > 0.0f) {
    Finish(peak > 6000, (peak > 6000 ? "heard the tone: " : "expected the tone, heard only: ") + seen);
  }
  Finish(peak <= 4, (peak <= 4 ? "heard silence: " : "expected silence, heard: ") + seen);
}

class OpenAlAudioTest : public ::testing::Test {
 protected:
  OpenAlAudioTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OpenAlAudioTest, APlayedClipReachesTheDevice) {
  EXPECT_EXIT(PlayIntoWaveFile(1.0f), ::testing::ExitedWithCode(0), "heard the tone");
}

TEST_F(OpenAlAudioTest, ListenerVolumeZeroIsSilent) {
  EXPECT_EXIT(PlayIntoWaveFile(0.0f), ::testing::ExitedWithCode(0), "heard silence");
}

// No device: one log line however often it is tried, and nothing plays.
[[noreturn]] void RunWithoutDevice() {
  const std::string folder =
      std::filesystem::temp_directory_path() / ("tilepath-nodev-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Configure(folder, "[general]\ndrivers=no-such-driver\n");
  OpenAlPlatform platform;
  engine::Engine engine(platform);
  engine::SetLogEcho(false);
  engine::ClearLog();
  const bool opened = platform.audio.Open() || platform.audio.Open();
  AudioSource* source = nullptr;
  engine.OpenScene("tone", [&](engine::Scene& scene) {
    source = &scene.CreateObject("Tone").AddComponent<AudioSource>();
    source->clip = Tone(0.1);
  });
  engine::AudioListener::SetVolume(0.5f);
  source->Play();
  const bool playing = source->IsPlaying();
  source->Stop();
  std::filesystem::remove_all(folder);
  const auto& log = engine::LoggedLines();
  if (opened) Finish(false, "a device opened");
  if (playing) Finish(false, "a source plays without a device");
  if (log.size() != 1) Finish(false, std::to_string(log.size()) + " log lines");
  Finish(true, log[0]);
}

TEST_F(OpenAlAudioTest, WithoutADeviceTheGameRunsSilently) {
  EXPECT_EXIT(RunWithoutDevice(), ::testing::ExitedWithCode(0), "No audio device; the game runs silently");
}

// Sources are made when first played and freed with their component; a
// buffer is freed once its clip is gone.
[[noreturn]] void FreeWhatIsGone() {
  const std::string folder =
      std::filesystem::temp_directory_path() / ("tilepath-free-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Configure(folder, "[general]\ndrivers=null\n");
  OpenAlPlatform platform;
  engine::Engine engine(platform);
  if (!platform.audio.Open()) Finish(false, "the null device did not open");
  AudioSource* a = nullptr;
  AudioSource* b = nullptr;
  engine.OpenScene("two", [&](engine::Scene& scene) {
    a = &scene.CreateObject("A").AddComponent<AudioSource>();
    b = &scene.CreateObject("B").AddComponent<AudioSource>();
    a->clip = Tone(0.5);
    b->clip = a->clip;
  });
  std::filesystem::remove_all(folder);
  a->Play();
  a->Play();
  b->Play();
  if (platform.audio.SourceCount() != 2 || platform.audio.BufferCount() != 1) {
    Finish(false, "two sources sharing one clip hold " + std::to_string(platform.audio.SourceCount()) +
                      " sources and " + std::to_string(platform.audio.BufferCount()) + " buffers");
  }
  b->GetObject().Destroy();
  engine.Step();
  if (platform.audio.SourceCount() != 1) Finish(false, "a removed component kept its source");
  a->clip = Tone(0.1);  // the old clip is gone now
  a->Play();
  if (platform.audio.BufferCount() != 1) Finish(false, "the old clip's buffer was kept");
  if (!a->IsPlaying()) Finish(false, "the new clip does not play");
  Finish(true, "freed");
}

TEST_F(OpenAlAudioTest, SourcesAndBuffersAreFreedWithWhatTheyServe) {
  EXPECT_EXIT(FreeWhatIsGone(), ::testing::ExitedWithCode(0), "freed");
}

TEST(OpenAlAudioClosedTest, ABackendThatWasNeverOpenedPlaysNothing) {
  engine::HeadlessPlatform platform;
  engine::Engine engine(platform);
  AudioSource* source = nullptr;
  engine.OpenScene("tone", [&](engine::Scene& scene) {
    source = &scene.CreateObject("Tone").AddComponent<AudioSource>();
    source->clip = Tone(0.1);
  });
  OpenAlAudio audio;  // not opened: no OpenAL call is made at all
  EXPECT_FALSE(audio.IsOpen());
  audio.SetListenerVolume(0.5f);
  audio.Play(*source);
  EXPECT_FALSE(audio.IsPlaying(*source));
  audio.Stop(*source);
  audio.Release(*source);
  EXPECT_EQ(audio.SourceCount(), 0u);
}

}  // namespace
