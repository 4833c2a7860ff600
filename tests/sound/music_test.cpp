// The music: a seamless loop per world, on at first run, fading in, dipping
// under every game sound and coming back, and its own switch, remembered
// across a restart.
#include "sound/music.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "sound/sound_clips.hpp"
#include "sound/sound_manager.hpp"
#include "support/headless_engine.hpp"

namespace {

using tilepath::MusicPlayer;
using tilepath::SoundManager;
using tilepath::SoundType;

engine::EngineConfig Over(const std::string& dataFolder) {
  engine::EngineConfig config;
  config.dataFolder = dataFolder;
  return config;
}

// The fixture lists this as its first base, so the folder is made before the engine that uses it
// and removed only after that engine is gone.
struct DataFolder {
  test::TempFolder folder;
};

class MusicTest : public DataFolder, public test::HeadlessEngine {
 protected:
  MusicTest() : test::HeadlessEngine(Over(folder.Path())) {}

  // OpenScene must have run the builder by the time it returns, since the pointer the lambda fills
  // is dereferenced right after. The engine is a parameter so that the restart test can open the
  // same scene on a second one.
  SoundManager& OpenSoundScene(engine::Engine& on, int world = 0) {
    SoundManager* manager = nullptr;
    on.OpenScene("sounds", [&](engine::Scene& scene) {
      manager = &tilepath::AddSoundManager(scene.CreateObject("Sound"), world);
    });
    return *manager;
  }
  // Tells the music apart by the name of the object that played, so game sounds in the same
  // recording don't count.
  long long MusicPlays(engine::HeadlessPlatform& on) {
    long long plays = 0;
    for (const auto& play : on.Recorder().Plays()) plays += play.object == "MusicSound" ? 1 : 0;
    return plays;
  }
};

TEST(MusicClips, EachWorldHasItsOwnSeamlessLoop) {
  std::set<std::vector<std::int16_t>> seen;
  for (int world = 0; world < 6; ++world) {
    SCOPED_TRACE("world " + std::to_string(world));
    const engine::AudioClip clip = tilepath::MakeMusicClip(world);
    const auto& s = clip.Samples();
    ASSERT_FALSE(s.empty());
    EXPECT_GE(clip.Seconds(), 10.0) << "long enough not to tire";
    EXPECT_LE(clip.Seconds(), 40.0);
    int peak = 0;
    for (const std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 16000);
    EXPECT_LT(peak, 32000);
    // The end runs into the start: no jump bigger than the loop's own steps.
    int steepest = 0;
    // The seam is held to the loop's own largest step between neighbours: if that is 900, a last
    // sample of 400 and a first of -300 differ by 700 and pass. The subtraction is done in int, so
    // even opposite extremes do not overflow.
    for (std::size_t i = 1; i < s.size(); ++i) steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), steepest) << "a click where it loops";
    EXPECT_TRUE(seen.insert(s).second) << "the same as another world's";
    EXPECT_EQ(tilepath::MakeMusicClip(world + 6).Samples(), s) << "worlds past the sixth reuse the loops";
  }
}

// Made a slice at a time (as a scene prepares it behind the cover) or all at
// once, the loop is the same, whatever the slices' size.
TEST(MusicClips, ASlicedLoopIsTheLoopMadeAtOnce) {
  const std::vector<std::int16_t> whole = tilepath::MakeMusicClip(4).Samples();
  for (const std::size_t budget : {std::size_t{1'000}, std::size_t{7'777}, tilepath::kMusicSliceSamples}) {
    SCOPED_TRACE("slices of " + std::to_string(budget));
    tilepath::MusicComposer composer(4);
    // Starts at 1 because the call that finishes the loop returns true and skips the increment:
    // false, false, true counts as 3 slices.
    int slices = 1;
    while (!composer.Step(budget)) ++slices;
    EXPECT_GT(slices, 10);
    EXPECT_TRUE(composer.Done());
    EXPECT_EQ(composer.Take(), whole);
  }
}

TEST_F(MusicTest, OnAtFirstRunItFadesInAndDipsUnderEverySound) {
  SoundManager& manager = OpenSoundScene(engine_);
  MusicPlayer* music = MusicPlayer::Instance();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(MusicPlayer::On());
  Frames(2);
  ASSERT_TRUE(music->source->IsPlaying());
  EXPECT_TRUE(music->source->loop);
  EXPECT_LT(music->Level(), 0.1f) << "it fades in";
  // Six seconds on the scripted clock, by which time the fade must have reached its full level.
  Frames(6 * 60);
  EXPECT_FLOAT_EQ(music->Level(), 1.0f);
  EXPECT_FLOAT_EQ(music->source->volume, MusicPlayer::kVolume);
  manager.RequestSound(SoundType::Explosion);
  // No frame runs between the request and this check, so the dip has to show as soon as
  // RequestSound returns.
  EXPECT_LE(music->Level(), MusicPlayer::kDucked) << "under the blast";
  EXPECT_LT(music->source->volume, MusicPlayer::kVolume);
  Frames(3 * 60);
  EXPECT_FLOAT_EQ(music->Level(), 1.0f) << "back up once the sound is over";
  EXPECT_TRUE(music->source->IsPlaying()) << "a loop plays on past its length";
}

TEST_F(MusicTest, ItsSwitchStopsItAndIsRememberedAcrossARestart) {
  OpenSoundScene(engine_);
  Frames(2);
  MusicPlayer* music = MusicPlayer::Instance();
  ASSERT_NE(music, nullptr);
  music->SwitchMusic();
  EXPECT_FALSE(MusicPlayer::On());
  EXPECT_FALSE(music->source->IsPlaying());
  // The fallback of -1 keeps a missing key from passing as a stored 0.
  EXPECT_FLOAT_EQ(engine_.GetPrefs().GetFloat(MusicPlayer::kMusicKey, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 1.0f) << "the sounds stay on";
  engine_.OpenScene("empty", nullptr);

  engine::HeadlessPlatform again;
  {
    // This engine has its own platform but the same data folder, through which the stored switch
    // reaches it. The first engine still exists, so the value must be in the folder before that
    // engine's destructor runs.
    engine::Engine restarted(again, Over(folder.Path()));
    OpenSoundScene(restarted, 3);
    for (int i = 0; i < 30; ++i) restarted.Step();
    EXPECT_EQ(MusicPlays(again), 0) << "switched off last time";
    MusicPlayer::Instance()->SwitchMusic();
    restarted.Step();
    EXPECT_EQ(MusicPlays(again), 1);
    EXPECT_FLOAT_EQ(restarted.GetPrefs().GetFloat(MusicPlayer::kMusicKey, -1.0f), 1.0f);
  }
}

}  // namespace
