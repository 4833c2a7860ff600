// The settings screen over the real menu scene, headless: opened by a tap on
// the menu bar's settings button, closed by Back or Escape page by page, its
// sound switch in step with the bar's, its buttons reachable by keys, and a
// reset that keeps the old save file aside and shows fresh progress at once.
#include "menu/settings_screen.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/files.hpp"
#include "menu/menu_manager.hpp"
#include "menu/menu_scene.hpp"
#include "progress/overlord.hpp"
#include "sound/music.hpp"
#include "support/headless_engine.hpp"
#include "ui/scroll_page.hpp"

namespace {

using tilepath::Overlord;
using tilepath::SettingsScreen;

// Works the settings screen as a finger and a keyboard would, over a real menu built from a
// catalogue of one world. Taps and key presses enter through the headless platform, and the checks
// read the screen, the menu bar, the sound volume and the save file. The menu is scene 0, with
// empty level scenes behind it; a reset builds it anew, so the fixture's accessors look the
// components up on each call. The volume and Overlord's records are static and outlive an engine,
// so the fixture resets them.
tilepath::WorldList OneWorld() {
  tilepath::WorldList list;
  tilepath::WorldData world;
  world.Name = "Meadow";
  for (int i = 0; i < tilepath::kLevelsPerWorld; ++i) {
    tilepath::LevelData level;
    level.ID = i + 1;
    level.SceneID = i + 1;
    level.pointsToUnlock = 99 + i;
    level.movesTo3 = 2;
    level.movesTo2 = 4;
    world.levels.push_back(level);
  }
  list.worlds.push_back(world);
  return list;
}

class SettingsScreenTest : public ::testing::Test {
 protected:
  // A 390 x 844 CSS-pixel phone at a device pixel ratio of 2.
  static constexpr engine::IVec2 kPhone{780, 1688};

  SettingsScreenTest() : worlds_(OneWorld()) {
    engine::SetLogEcho(false);
    Overlord::saveData.reset();
    Overlord::menuChangeData.reset();
    engine::AudioListener::SetVolume(1.0f);
    engine_ = std::make_unique<engine::Engine>(platform_, engine::EngineConfig{.dataFolder = folder_.Path()});
    std::vector<engine::SceneEntry> scenes{
        {"menu", [this](engine::Scene& s) { tilepath::BuildMenuScene(s, worlds_); }}};
    for (int i = 1; i <= tilepath::kLevelsPerWorld; ++i) {
      scenes.push_back({"level", [](engine::Scene& s) { s.CreateObject("level"); }});
    }
    engine_->SetSceneList(std::move(scenes));
  }
  ~SettingsScreenTest() override {
    // Members are destroyed only after this body, so the engine is ended by hand: the scene is
    // gone before the record and the volume it worked with are reset.
    engine_.reset();
    Overlord::saveData.reset();
    engine::AudioListener::SetVolume(1.0f);
  }

  void OpenMenu() {
    engine_->OpenScene(0);
    engine_->Step();
  }
  tilepath::MenuManager& Manager() { return *engine_->FindComponent<tilepath::MenuManager>(); }
  tilepath::MenuUIManager& Bar() { return *Manager().uiManager; }
  SettingsScreen& Screen() { return *Manager().settingsScreen; }
  // A finger's tap on the middle of `button`, as the player makes it.
  void Tap(engine::Button& button) {
    const engine::Vec2 at = button.GetComponent<engine::RectTransform>()->ScreenRect().Centre();
    // The press belongs to the next frame's input and the release to the one after, so the tap is
    // complete only after both steps. Going through the pointer, it also needs the button to be on
    // screen, unlike a direct Click.
    platform_.InputAt(0).TouchDown(0, at);
    platform_.InputAt(1).TouchUp(0, at);
    engine_->Step();
    engine_->Step();
  }
  void Press(engine::Key key) {
    platform_.PressKey(key);
    engine_->Step();
  }

  tilepath::WorldList worlds_;
  test::TempFolder folder_;
  engine::HeadlessPlatform platform_{kPhone};
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(SettingsScreenTest, OpensFromTheBarAndBackOrEscapeClosesOnePageAtATime) {
  OpenMenu();
  EXPECT_FALSE(Screen().IsOpen());
  Tap(*Bar().settingsBtn);
  ASSERT_TRUE(Screen().IsOpen());
  Tap(*Screen().backBtn);
  EXPECT_FALSE(Screen().IsOpen());

  Tap(*Bar().settingsBtn);
  Tap(*Screen().howToPlayBtn);
  EXPECT_TRUE(Screen().HowToPlayShown());
  Press(engine::Key::Escape);  // back to the settings, not out of the game
  EXPECT_TRUE(Screen().IsOpen());
  EXPECT_FALSE(Screen().HowToPlayShown());
  Tap(*Screen().resetBtn);
  EXPECT_TRUE(Screen().ConfirmShown());
  Tap(*Screen().cancelResetBtn);
  EXPECT_FALSE(Screen().ConfirmShown());
  // The question about the reset was cancelled, so this Escape closes the settings themselves. The
  // quit flag is checked before the last Escape, which is the one that sets it.
  Press(engine::Key::Escape);
  EXPECT_FALSE(Screen().IsOpen());
  EXPECT_FALSE(engine_->QuitRequested());
  // With nothing open, Escape leaves the game as before.
  Press(engine::Key::Escape);
  EXPECT_TRUE(engine_->QuitRequested());
}

TEST_F(SettingsScreenTest, ItsSoundSwitchAndTheBarsButtonAreOneSwitch) {
  OpenMenu();
  Tap(*Bar().settingsBtn);
  EXPECT_EQ(Screen().soundTxt->text, SettingsScreen::kSoundOn);
  Tap(*Screen().soundBtn);
  EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
  EXPECT_EQ(Screen().soundTxt->text, SettingsScreen::kSoundOff);
  EXPECT_EQ(Bar().soundBtnRenderer->picture, Bar().soundBtnOff);
  Tap(*Screen().backBtn);
  // The sound is switched back while the settings are closed, so their label has to be right again
  // when they next open, not only after a press of their own button.
  Tap(*Bar().soundBtn);
  EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
  Tap(*Bar().settingsBtn);
  EXPECT_EQ(Screen().soundTxt->text, SettingsScreen::kSoundOn);
  EXPECT_EQ(Bar().soundBtnRenderer->picture, Bar().soundBtnOn);
}

// The music's own switch: off and on beside the sound, which it leaves
// alone, and remembered when the menu is built again.
TEST_F(SettingsScreenTest, ItsMusicSwitchIsRememberedAndLeavesTheSoundAlone) {
  OpenMenu();
  Tap(*Bar().settingsBtn);
  EXPECT_EQ(Screen().musicTxt->text, SettingsScreen::kMusicOn) << "on at first run";
  Tap(*Screen().musicBtn);
  EXPECT_EQ(Screen().musicTxt->text, SettingsScreen::kMusicOff);
  EXPECT_FALSE(tilepath::MusicPlayer::On());
  EXPECT_EQ(engine::AudioListener::Volume(), 1.0f) << "the sound stays on";
  ASSERT_NE(tilepath::MusicPlayer::Instance(), nullptr);
  EXPECT_FALSE(tilepath::MusicPlayer::Instance()->source->IsPlaying());
  OpenMenu();
  Tap(*Bar().settingsBtn);
  EXPECT_EQ(Screen().musicTxt->text, SettingsScreen::kMusicOff) << "remembered";
  Tap(*Screen().musicBtn);
  EXPECT_TRUE(tilepath::MusicPlayer::On());
  engine_->Step();
  EXPECT_TRUE(tilepath::MusicPlayer::Instance()->source->IsPlaying());
}

// Held sideways (844 x 390 CSS pixels) and on a 1920 x 1080 monitor, How to
// play and Settings are taller than the screen: each opens at its top (the
// title on the screen), scrolls by a drag and by the wheel as far as its foot
// and no further, and its Back stays on the screen all the while.
TEST_F(SettingsScreenTest, TallPagesScrollByDragAndWheelWithBackOnScreen) {
  for (const engine::IVec2 size : {engine::IVec2{1688, 780}, engine::IVec2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    platform_.SetScreenSize(size);
    OpenMenu();
    const engine::Rect screen{{0.0f, 0.0f}, engine::Vec2(size)};
    const auto onScreen = [&](engine::RectTransform& rect) {
      const engine::Rect at = rect.ScreenRect();
      return at.min.y >= screen.min.y && at.max.y <= screen.max.y && at.min.x >= 0.0f &&
             at.max.x <= screen.max.x;
    };
    Tap(*Bar().settingsBtn);
    const std::pair<engine::Object*, engine::Button*> pages[] = {
        {Screen().settingsPage.Get(), Screen().backBtn.Get()},
        {Screen().howToPlayPage.Get(), Screen().howToPlayBackBtn.Get()}};
    for (const auto& [page, back] : pages) {
      if (page == Screen().howToPlayPage.Get()) Tap(*Screen().howToPlayBtn);
      ASSERT_TRUE(page->ActiveSelf());
      auto* scroll = page->GetComponent<tilepath::ScrollPage>();
      ASSERT_NE(scroll, nullptr);
      auto& rect = *page->GetComponent<engine::RectTransform>();
      auto& backRect = *back->GetComponent<engine::RectTransform>();
      EXPECT_GT(scroll->Reach(), 0.0f) << page->Name() << " fits: nothing to test";
      EXPECT_LE(rect.ScreenRect().max.y, screen.max.y) << "the title is above the screen";
      EXPECT_GT(rect.ScreenRect().max.y, screen.max.y * 0.9f) << "it does not open at its top";
      EXPECT_TRUE(onScreen(backRect));
      // A finger drags the page up, in small steps, far past its foot.
      const engine::Vec2 from = engine::Vec2(size) * engine::Vec2{0.2f, 0.3f};
      platform_.InputAt(0).TouchDown(1, from);
      for (int i = 1; i <= 20; ++i) platform_.InputAt(i).TouchMove(1, from + engine::Vec2{0.0f, 60.0f * i});
      platform_.InputAt(21).TouchUp(1, from + engine::Vec2{0.0f, 1200.0f});
      for (int i = 0; i < 23; ++i) engine_->Step();
      EXPECT_FLOAT_EQ(scroll->Scrolled(), scroll->Reach()) << "not dragged to its foot";
      EXPECT_GE(rect.ScreenRect().min.y, screen.min.y) << "dragged past its foot";
      EXPECT_TRUE(onScreen(backRect));
      EXPECT_TRUE(page->ActiveSelf()) << "a drag pressed a button";
      // The wheel takes it back up.
      platform_.InputAt(0).Scroll(3.0f);
      engine_->Step();
      EXPECT_NEAR(scroll->Scrolled(),
                  std::max(0.0f, scroll->Reach() - 3.0f * tilepath::ScrollPage::kWheelLine), 0.01f);
      EXPECT_TRUE(onScreen(backRect));
    }
    Press(engine::Key::Escape);
    Press(engine::Key::Escape);
  }
}

TEST_F(SettingsScreenTest, KeysChooseAButtonAndEnterPressesIt) {
  OpenMenu();
  Tap(*Bar().settingsBtn);
  EXPECT_FALSE(Screen().focusRing->ActiveSelf()) << "no glow before a key is used";
  Press(engine::Key::Down);
  EXPECT_TRUE(Screen().focusRing->ActiveSelf());
  Press(engine::Key::Down);  // Music
  Press(engine::Key::Down);  // How to play
  Press(engine::Key::Enter);
  EXPECT_TRUE(Screen().HowToPlayShown());
  Press(engine::Key::Up);  // the page's only button: Back
  Press(engine::Key::Enter);
  EXPECT_FALSE(Screen().HowToPlayShown());
  EXPECT_TRUE(Screen().IsOpen());
}

TEST_F(SettingsScreenTest, EveryButtonIsAtLeast44CssPixelsOnAPhone) {
  OpenMenu();
  Tap(*Bar().settingsBtn);
  const float cssPixel = 2.0f;
  for (engine::Button* button :
       {Screen().soundBtn.Get(), Screen().musicBtn.Get(), Screen().howToPlayBtn.Get(),
        Screen().resetBtn.Get(), Screen().backBtn.Get(), Screen().howToPlayBackBtn.Get(),
        Screen().confirmResetBtn.Get(), Screen().cancelResetBtn.Get()}) {
    const engine::Vec2 size = button->GetComponent<engine::RectTransform>()->ScreenRect().Size();
    EXPECT_GE(std::min(size.x, size.y), 44.0f * cssPixel) << button->GetObject().Name();
  }
}

TEST_F(SettingsScreenTest, ResetKeepsTheOldSaveAsideAndTheMenuShowsFreshProgressAtOnce) {
  Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
  Overlord::saveData->score = 130;
  Overlord::saveData->levelSaveDatas.emplace_back(0, 1, 3);
  Overlord::Save();
  const std::string saved = engine::ReadFile(folder_.File(Overlord::kFileName)).value_or("");
  ASSERT_FALSE(saved.empty());
  OpenMenu();
  EXPECT_EQ(Bar().scoreTxt->text, "130");
  Tap(*Bar().settingsBtn);
  Tap(*Screen().resetBtn);
  Tap(*Screen().confirmResetBtn);
  for (int i = 0; i < 3; ++i) engine_->Step();

  // The menu was built again: the kept file is found in the data folder.
  std::vector<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("save1.dqx.reset-", 0) == 0) kept.push_back(entry.path().string());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(engine::ReadFile(kept[0]).value_or(""), saved) << "the old progress, untouched";
  std::string error;
  const auto fresh =
      tilepath::DecodeSaveData(engine::ReadFile(folder_.File(Overlord::kFileName)).value_or(""), error);
  ASSERT_TRUE(fresh) << error;
  tilepath::GameSaveData expected;
  expected.resetGeneration = 1;
  EXPECT_EQ(*fresh, expected);
  // The new menu shows the fresh record.
  EXPECT_EQ(Bar().scoreTxt->text, std::to_string(tilepath::GameSaveData{}.score));
  EXPECT_FALSE(Manager().settingsScreen->IsOpen());
}

TEST(ResetProgress, NeverReplacesAFileAlreadyKeptAside) {
  test::TempFolder folder;
  engine::HeadlessPlatform platform;
  engine::Engine engine(platform, engine::EngineConfig{.dataFolder = folder.Path()});
  std::vector<std::string> kept;
  for (int score : {120, 140}) {
    Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    Overlord::saveData->score = score;
    Overlord::Save();
    std::string keptAs;
    std::string error;
    ASSERT_TRUE(Overlord::ResetProgress(keptAs, error)) << error;
    kept.push_back(keptAs);
  }
  ASSERT_NE(kept[0], kept[1]);
  std::string error;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto data = tilepath::DecodeSaveData(engine::ReadFile(kept[i]).value_or(""), error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->score, i == 0 ? 120 : 140);
  }
  // Without a save file there is nothing to keep, and fresh progress is saved.
  std::filesystem::remove(folder.File(Overlord::kFileName));
  std::string keptAs = "x";
  ASSERT_TRUE(Overlord::ResetProgress(keptAs, error));
  EXPECT_EQ(keptAs, "");
  EXPECT_TRUE(engine::FileExists(folder.File(Overlord::kFileName)));
  Overlord::saveData.reset();
}

}  // namespace
