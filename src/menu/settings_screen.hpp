// The settings screen over the menu: the sound switch (the menu bar's own
// sound button, so the two never disagree), the music's switch beside it,
// the How to play page, resetting
// the progress after a confirmation (the old save file is kept aside), and
// the About line. Back or Escape closes the page on top. Touch and mouse tap
// its buttons; Up and Down (or W and S) choose one, Space (or, on the
// desktop, Enter) presses it.
#pragma once

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace tilepath {

class SettingsScreen : public engine::ComponentOf<SettingsScreen> {
 public:
  // --- authored ---
  engine::Ref<engine::Object> settingsPage;
  engine::Ref<engine::Object> howToPlayPage;
  engine::Ref<engine::Object> confirmPage;
  engine::Ref<engine::Button> soundBtn;
  engine::Ref<engine::Text> soundTxt;
  engine::Ref<engine::Button> musicBtn;
  engine::Ref<engine::Text> musicTxt;
  engine::Ref<engine::Button> howToPlayBtn;
  engine::Ref<engine::Button> resetBtn;
  engine::Ref<engine::Button> backBtn;
  engine::Ref<engine::Button> howToPlayBackBtn;
  engine::Ref<engine::Button> confirmResetBtn;
  engine::Ref<engine::Button> cancelResetBtn;
  engine::Ref<engine::Object> focusRing;  // a glow over the button the keys have chosen
  // The menu bar's sound button: the one switch for the sound.
  engine::Ref<engine::Button> menuSoundBtn;

  static constexpr const char* kSoundOn = "Sound: on";
  static constexpr const char* kSoundOff = "Sound: off";
  static constexpr const char* kMusicOn = "Music: on";
  static constexpr const char* kMusicOff = "Music: off";

  void Open();
  bool IsOpen() const { return GetObject().ActiveSelf(); }
  // Closes the page on top (How to play or the confirmation go back to the
  // settings, the settings close); false when nothing was open.
  bool Back();
  bool HowToPlayShown() const { return howToPlayPage && howToPlayPage->ActiveSelf(); }
  bool ConfirmShown() const { return confirmPage && confirmPage->ActiveSelf(); }
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ShowPage(engine::Object* page);
  void ResetProgress();
  void ShowSound();
  // The buttons of the page on top, in key order.
  std::vector<engine::Button*> PageButtons() const;
  void ShowFocus();

  int focus_ = -1;  // into PageButtons(); -1 before a key is used
};

}  // namespace tilepath

namespace tilepath {

// Fills the menu's settings panel `panel` (a full-screen shade, hidden) with
// the settings page, the How to play page and the reset confirmation.
SettingsScreen& BuildSettingsScreen(engine::Object& panel, engine::Button* menuSoundBtn);

// "Tilepath 0.1.0 · ...": the version and the licences, as the About line says them.
std::string AboutText();

}  // namespace tilepath
