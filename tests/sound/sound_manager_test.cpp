/*
 * Drives a SoundManager in a headless engine and judges it by the plays the platform recorded, the
 * listener volume and the stored preference. The fixture opens a scene with one manager; a test
 * then requests sounds or flips the switch and reads the results back, often through Heard and
 * StoredVolume. The listener volume and the current manager are reached through calls that name no
 * engine, so the restart test replaces the first engine's scene before it starts a second one.
 * Other tests cover slide variants, invalid types, lost sources, two managers in a scene and a
 * copy made from a template.
 */
#include "sound/sound_manager.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sound/sound_clips.hpp"
#include "support/headless_engine.hpp"

namespace {

namespace AudioListener = engine::AudioListener;
using tilepath::SoundManager;
using tilepath::SoundType;

// The order matters: the first-run test requests these in turn and expects the source names in the
// same sequence.
constexpr SoundType kAllTypes[] = {SoundType::Slide,       SoundType::Connection, SoundType::Explosion,
                                   SoundType::ButtonClick, SoundType::Ding,       SoundType::Success};

engine::EngineConfig Over(const std::string& dataFolder) {
  engine::EngineConfig config;
  config.dataFolder = dataFolder;
  return config;
}

// The data folder outlives the engines that use it.
struct DataFolder {
  test::TempFolder folder;
};

// DataFolder comes first among the bases because the constructor passes folder.Path() to the
// engine, and bases are built in the order listed.
class SoundManagerTest : public DataFolder, public test::HeadlessEngine {
 protected:
  SoundManagerTest() : test::HeadlessEngine(Over(folder.Path())) {}

  // A scene with the game's sound set, like the menu and every level have.
  SoundManager& OpenSoundScene(engine::Engine& on) {
    SoundManager* manager = nullptr;
    on.OpenScene("sounds", [&](engine::Scene& scene) {
      manager = &tilepath::AddSoundManager(scene.CreateObject("SoundManager"));
    });
    return *manager;
  }
  SoundManager& OpenSoundScene() { return OpenSoundScene(engine_); }

  // The sounds heard, leaving out the music (it starts in the first frame).
  std::vector<std::string> Heard() {
    // Holds one entry per play, in the order recorded, so a source that is restarted appears
    // again.
    std::vector<std::string> objects;
    for (const auto& play : platform_.Recorder().Plays()) {
      if (play.object != "MusicSound") objects.push_back(play.object);
    }
    return objects;
  }
  std::optional<float> StoredVolume() {
    // A missing key becomes nullopt, so a test can tell a choice never stored from a stored 0.
    if (!engine_.GetPrefs().HasKey(SoundManager::kVolumeKey)) return std::nullopt;
    return engine_.GetPrefs().GetFloat(SoundManager::kVolumeKey, -1.0f);
  }
};

TEST_F(SoundManagerTest, FirstRunHasSoundOnAndEveryTypePlaysItsOwnSource) {
  SoundManager& manager = OpenSoundScene();
  EXPECT_EQ(SoundManager::SoundManagerInstance(), &manager);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);
  EXPECT_EQ(StoredVolume(), std::nullopt) << "reading the switch writes nothing";
  for (SoundType type : kAllTypes) manager.RequestSound(type);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"SlideSound", "ConnectionSound", "ExplosionSound",
                                               "ButtonSound", "DingSound", "SuccessSound"}));
  for (const auto& play : platform_.Recorder().Plays()) EXPECT_FLOAT_EQ(play.listenerVolume, 1.0f);
}

TEST_F(SoundManagerTest, SwitchingTurnsSoundOffAndOnAndStoresTheChoice) {
  SoundManager& manager = OpenSoundScene();
  manager.SwitchVolume();
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
  EXPECT_EQ(StoredVolume(), 0.0f);
  for (SoundType type : kAllTypes) manager.RequestSound(type);
  EXPECT_TRUE(Heard().empty()) << "while sound is off nothing starts";

  manager.SwitchVolume();
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);
  EXPECT_EQ(StoredVolume(), 1.0f);
  manager.RequestSound(SoundType::Ding);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"DingSound"}));
}

TEST_F(SoundManagerTest, TheChoiceSurvivesARestart) {
  OpenSoundScene().SwitchVolume();
  engine_.OpenScene("empty", nullptr);

  engine::HeadlessPlatform again;
  {
    engine::Engine restarted(again, Over(folder.Path()));
    SoundManager& manager = OpenSoundScene(restarted);
    EXPECT_FLOAT_EQ(restarted.ListenerVolume(), 0.0f);
    EXPECT_FLOAT_EQ(again.Recorder().ListenerVolume(), 0.0f);
    manager.RequestSound(SoundType::Slide);
    // Reads the plays without Heard's filter: no frame has run in this engine, so the music has
    // not started either.
    EXPECT_TRUE(again.Recorder().Plays().empty());
  }
  // The second engine has just been destroyed and the first one shows an empty scene, so no
  // manager is left to return.
  EXPECT_EQ(SoundManager::SoundManagerInstance(), nullptr)
      << "the instance reads none once its scene is gone";
}

TEST_F(SoundManagerTest, StoredVolumeDecidesTheStartAndTheSwitch) {
  struct Case {
    std::optional<float> stored;
    float atStart;
    float afterSwitch;
  };
  // A stored 0 switches to 1, while absent, 1 and 0.5 switch to 0. The last row follows a round
  // that left the listener at 0, so finding 0.5 at its start shows that the preference was read
  // again.
  const Case cases[] = {
      {std::nullopt, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.0f}};
  for (const Case& c : cases) {
    if (c.stored) {
      engine_.GetPrefs().SetFloat(SoundManager::kVolumeKey, *c.stored);
    } else {
      engine_.GetPrefs().DeleteKey(SoundManager::kVolumeKey);
    }
    SoundManager& manager = OpenSoundScene();
    const std::string what = c.stored ? std::to_string(*c.stored) : "absent";
    EXPECT_FLOAT_EQ(AudioListener::Volume(), c.atStart) << what;
    manager.SwitchVolume();
    EXPECT_FLOAT_EQ(AudioListener::Volume(), c.afterSwitch) << what;
    EXPECT_EQ(StoredVolume(), c.afterSwitch) << what;
  }
}

TEST_F(SoundManagerTest, RequestsInOneFrameRestartOneSourceOrPlayTogether) {
  SoundManager& manager = OpenSoundScene();
  // The music starts in this frame, so its source is counted with the slide and success sources to
  // make 3.
  Frames(1);
  manager.RequestSound(SoundType::Slide);
  manager.RequestSound(SoundType::Slide);
  manager.RequestSound(SoundType::Success);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"SlideSound", "SlideSound", "SuccessSound"}));
  EXPECT_EQ(platform_.Recorder().TrackedSources(), 3u)
      << "the second slide restarted the first one's source (the third is the music's)";
  EXPECT_TRUE(manager.slideSound->IsPlaying());
  EXPECT_TRUE(manager.successSound->IsPlaying()) << "different types play together";
}

// Repeated slides take the board's variants in turn, never one twice running.
TEST_F(SoundManagerTest, SlidesTakeEveryVariantNeverTheSameTwiceRunning) {
  SoundManager& manager = OpenSoundScene();
  // With a single variant, two requests in a row could not use different clips.
  ASSERT_GE(manager.slideVariants.size(), 2u);
  std::set<const engine::AudioClip*> used;
  const engine::AudioClip* last = nullptr;
  for (int i = 0; i < 40; ++i) {
    manager.RequestSound(SoundType::Slide);
    const engine::AudioClip* clip = manager.slideSound->clip.get();
    EXPECT_NE(clip, last) << "request " << i;
    used.insert(clip);
    last = clip;
  }
  EXPECT_EQ(used.size(), manager.slideVariants.size());
  EXPECT_EQ(static_cast<long long>(Heard().size()), 40);
}

TEST_F(SoundManagerTest, OutOfRangeTypesAndMissingSourcesPlayNothing) {
  SoundManager& manager = OpenSoundScene();
  manager.RequestSound(static_cast<SoundType>(9));
  manager.RequestSound(static_cast<SoundType>(-1));
  // A source is lost in two ways: the ding's object is destroyed without the manager's field being
  // reassigned, and the connection's field is cleared while its object stays. A frame then runs
  // before either sound is requested.
  manager.dingSound->GetObject().Destroy();
  manager.connectionSound = nullptr;
  Frames(1);
  manager.RequestSound(SoundType::Ding);
  manager.RequestSound(SoundType::Connection);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(SoundManagerTest, TheManagerCreatedLastIsTheInstance) {
  SoundManager* first = nullptr;
  SoundManager* second = nullptr;
  engine_.OpenScene("two", [&](engine::Scene& scene) {
    first = &tilepath::AddSoundManager(scene.CreateObject("First"));
    second = &tilepath::AddSoundManager(scene.CreateObject("Second"));
  });
  EXPECT_NE(first, second);
  EXPECT_EQ(SoundManager::SoundManagerInstance(), second);
  // Replacing the scene removes both managers, so the instance must become null and not fall back
  // to the first.
  engine_.OpenScene("none", nullptr);
  EXPECT_EQ(SoundManager::SoundManagerInstance(), nullptr);
}

TEST_F(SoundManagerTest, ACopiedManagerPlaysItsOwnSources) {
  SoundManager* copy = nullptr;
  engine_.OpenScene("copied", [&](engine::Scene& scene) {
    engine::Object& original = scene.CreateTemplate("Sounds");
    tilepath::AddSoundManager(original);
    copy = engine::Object::Instantiate(original, scene, nullptr).GetComponent<SoundManager>();
  });
  ASSERT_NE(copy, nullptr);
  for (SoundType type : kAllTypes) {
    engine::AudioSource* source = copy->SourceFor(type);
    ASSERT_NE(source, nullptr);
    // Copying must redirect the manager's references: each source has to be a child of the copy's
    // own object, not of the template's.
    EXPECT_EQ(source->GetObject().Parent(), &copy->GetObject());
  }
  copy->RequestSound(SoundType::ButtonClick);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"ButtonSound"})) << "the template's own source would not play";
}

}  // namespace
