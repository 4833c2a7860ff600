/*
 * Runs the settings screen and builds its three pages: the settings themselves, how to play, and
 * the reset confirmation. ShowPage is the one switch between pages; it also clears the keyboard
 * focus and refreshes the sound and music labels. Mouse and keyboard end in the same button
 * listeners, since Update only moves a focus index over the current page's buttons and clicks the
 * chosen one. Sound and music states are not stored here but read back after each change. A
 * confirmed reset reloads the menu scene.
 */
#include "menu/settings_screen.hpp"

#include <algorithm>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "menu/menu_manager.hpp"
#include "progress/catalogue.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"
#include "sound/music.hpp"
#include "ui/picture_kit.hpp"
#include "ui/scroll_page.hpp"
#include "ui/star_line.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

void SettingsScreen::RemapReferences(const engine::CloneMap& map) {
  map.Remap(settingsPage);
  map.Remap(howToPlayPage);
  map.Remap(confirmPage);
  map.Remap(soundBtn);
  map.Remap(soundTxt);
  map.Remap(musicBtn);
  map.Remap(musicTxt);
  map.Remap(howToPlayBtn);
  map.Remap(resetBtn);
  map.Remap(backBtn);
  map.Remap(howToPlayBackBtn);
  map.Remap(confirmResetBtn);
  map.Remap(cancelResetBtn);
  map.Remap(focusRing);
  map.Remap(menuSoundBtn);
}

void SettingsScreen::OnEnable() {
  if (soundBtn) {
    soundBtn->OnClick().AddListener([this] {
      // The menu bar's button switches the sound and shows it on its picture.
      if (menuSoundBtn) menuSoundBtn->OnClick().Invoke();
      // Comes after the Invoke, because the label is read from the volume that the click has just
      // changed.
      ShowSound();
    });
  }
  if (musicBtn) {
    // Without a running music player the stored setting is flipped directly, so the choice is not
    // lost; the label is then read back through MusicPlayer::On().
    musicBtn->OnClick().AddListener([this] {
      if (MusicPlayer* music = MusicPlayer::Instance()) {
        music->SwitchMusic();
      } else {
        engine::Engine::Current().GetPrefs().SetFloat(MusicPlayer::kMusicKey,
                                                      MusicPlayer::On() ? 0.0f : 1.0f);
      }
      ShowSound();
    });
  }
  if (howToPlayBtn) howToPlayBtn->OnClick().AddListener([this] { ShowPage(howToPlayPage.Get()); });
  if (resetBtn) resetBtn->OnClick().AddListener([this] { ShowPage(confirmPage.Get()); });
  if (confirmResetBtn) confirmResetBtn->OnClick().AddListener([this] { ResetProgress(); });
  // The three buttons share one handler: Back() decides from the page on show whether to return to
  // the settings page or close the screen.
  for (engine::Button* back : {backBtn.Get(), howToPlayBackBtn.Get(), cancelResetBtn.Get()}) {
    if (back) back->OnClick().AddListener([this] { Back(); });
  }
}

// Pairs with OnEnable, so that opening the screen again does not leave two listeners on a button;
// a doubled music listener would switch the music twice and seem to do nothing.
void SettingsScreen::OnDisable() {
  for (engine::Button* button :
       {soundBtn.Get(), musicBtn.Get(), howToPlayBtn.Get(), resetBtn.Get(), backBtn.Get(),
        howToPlayBackBtn.Get(), confirmResetBtn.Get(), cancelResetBtn.Get()}) {
    if (button) button->OnClick().RemoveAllListeners();
  }
}

void SettingsScreen::Open() {
  GetObject().SetActive(true);
  ShowPage(settingsPage.Get());
}

// Goes one step back: from the how-to-play or confirmation page to the settings page, from there
// to closed. The result tells the caller whether the screen was open and used the request, so
// false leaves it free for something else.
bool SettingsScreen::Back() {
  if (!IsOpen()) return false;
  if (HowToPlayShown() || ConfirmShown()) {
    ShowPage(settingsPage.Get());
  } else {
    GetObject().SetActive(false);
  }
  return true;
}

// Activates `page` and deactivates the other two, so at most one is on show. The focus is an index
// into the current page's buttons and would point at an unrelated button after a change, hence the
// return to -1, which means no focus.
void SettingsScreen::ShowPage(engine::Object* page) {
  for (engine::Object* each : {settingsPage.Get(), howToPlayPage.Get(), confirmPage.Get()}) {
    if (each) each->SetActive(each == page);
  }
  focus_ = -1;
  ShowFocus();
  ShowSound();
}

// Reads the real state each time instead of keeping a flag, so the labels are also right when the
// sound was switched from the menu bar while this screen was closed.
void SettingsScreen::ShowSound() {
  if (soundTxt) soundTxt->text = engine::AudioListener::Volume() < 0.1f ? kSoundOff : kSoundOn;
  if (musicTxt) musicTxt->text = MusicPlayer::On() ? kMusicOn : kMusicOff;
}

// The order here is the order in which the arrow keys walk, top to bottom on the settings page.
// Entries may be null when a button is not set, so callers check before using one. When neither of
// the other pages is shown, the settings page's buttons are returned.
std::vector<engine::Button*> SettingsScreen::PageButtons() const {
  if (HowToPlayShown()) return {howToPlayBackBtn.Get()};
  if (ConfirmShown()) return {confirmResetBtn.Get(), cancelResetBtn.Get()};
  return {soundBtn.Get(), musicBtn.Get(), howToPlayBtn.Get(), resetBtn.Get(), backBtn.Get()};
}

// Places the ring around the focused button, or hides it when the index is -1, out of range or
// points at a missing button.
void SettingsScreen::ShowFocus() {
  if (!focusRing) return;
  const std::vector<engine::Button*> buttons = PageButtons();
  engine::Button* focused = focus_ >= 0 && focus_ < static_cast<int>(buttons.size())
                                ? buttons[static_cast<std::size_t>(focus_)]
                                : nullptr;
  auto* ring = focusRing->GetComponent<engine::RectTransform>();
  auto* target = focused ? focused->GetComponent<engine::RectTransform>() : nullptr;
  focusRing->SetActive(ring && target);
  if (!ring || !target) return;
  // Just outside the chosen button, wherever it sits.
  const engine::Rect around = target->ScreenRect();
  engine::Canvas* canvas = ring->GetCanvas();
  if (!canvas) return;
  // The button's rectangle is in screen pixels while offsets are in canvas units, so both corners
  // are converted first. The 14 units on each side turn a 640 by 150 button into a ring of 668 by
  // 178.
  const engine::Vec2 min = canvas->PixelsToUnits(around.min) - engine::Vec2(14.0f);
  const engine::Vec2 max = canvas->PixelsToUnits(around.max) + engine::Vec2(14.0f);
  // With both anchors at the parent's lower left corner the offsets become plain positions from
  // that corner, so the ring's size does not depend on its parent's.
  ring->anchorMin = ring->anchorMax = engine::Vec2(0.0f);
  ring->offsetMin = min;
  ring->offsetMax = max;
}

// Reads the keys for the page on show. Enter and Space do nothing until an arrow key, W or S has
// chosen a button.
void SettingsScreen::Update() {
  const engine::Input& input = engine::Input::Current();
  const std::vector<engine::Button*> buttons = PageButtons();
  const int count = static_cast<int>(buttons.size());
  if (count == 0) return;
  const bool down = input.GetKeyDown(engine::Key::Down) || input.GetKeyDown(engine::Key::S);
  const bool up = input.GetKeyDown(engine::Key::Up) || input.GetKeyDown(engine::Key::W);
  if (down || up) {
    // From no focus, down starts at the first button and up at the last. After that the index
    // wraps: with 5 buttons, up from 0 gives (0 + 4) % 5 = 4 and down from 4 gives 5 % 5 = 0.
    // Adding count - 1 instead of subtracting 1 keeps the left side of % from going negative.
    focus_ = focus_ < 0 ? (down ? 0 : count - 1) : (focus_ + (down ? 1 : count - 1)) % count;
    ShowFocus();
  } else if ((input.GetKeyDown(engine::Key::Enter) || input.GetKeyDown(engine::Key::Space)) && focus_ >= 0 &&
             focus_ < count) {
    // The click may change the page and reset focus_, so nothing after it relies on either.
    if (engine::Button* button = buttons[static_cast<std::size_t>(focus_)]) button->Click();
  }
}

// Runs once the player has confirmed. If the old save cannot be kept aside, the failure is logged
// and the settings page returns, with the active world setting untouched and no scene loaded.
void SettingsScreen::ResetProgress() {
  std::string keptAs;
  std::string error;
  if (!Overlord::ResetProgress(keptAs, error)) {
    engine::Log("Progress not reset: the save file could not be kept aside (" + error + ")");
    ShowPage(settingsPage.Get());
    return;
  }
  if (!keptAs.empty()) engine::Log("Progress reset; the old save file is kept as " + keptAs);
  // The menu again, at once, from the fresh record and the first world.
  engine::Engine::Current().GetPrefs().SetInt(MenuManager::kActiveWorldPanelKey, 0);
  // The stored world index has to be 0 before the menu loads again. Without a transitor the engine
  // loads the scene directly, and AllowActivation lets it take over.
  if (SceneTransitor* transitor = SceneTransitor::instance()) {
    transitor->LoadSceneInstant(SceneIndex::Menu);
  } else {
    engine::Engine::Current().LoadSceneAsync(SceneIndex::Menu)->AllowActivation();
  }
}

}  // namespace tilepath

// --- building the pages ---

namespace tilepath {

namespace {

namespace kit = ui_kit;
using engine::Object;
using engine::Vec2;

constexpr float kPageWidth = 1000.0f;
constexpr float kButtonWidth = 640.0f;
constexpr float kButtonHeight = 150.0f;
constexpr float kBodySize = 42.0f;
constexpr float kBodyLine = 53.0f;

// Adds a page centred in the panel, with the common width and background and its own height.
Object& Page(Object& panel, const std::string& name, float height) {
  Object& page = kit::Placed(panel, name, {0.5f, 0.5f}, {kPageWidth, height}, {0, 0});
  kit::Fill(page, kit::kPanel, 50.0f);
  return page;
}

// Writes `text` wrapped into lines from `top` down (layout units from the
// page's top edge), at `x` and `width` within the page; the new top.
float Paragraph(Object& page, const std::string& text, float top, float x, float width,
                float size = kBodySize, engine::Vec4 colour = kit::kWhite) {
  // Line height grows with the text size: 42 gives 53 units, and the About text's 38 gives about
  // 48.
  const float line = size * kBodyLine / kBodySize;
  for (const std::string& each : kit::WrapText(text, size, width)) {
    // The position is the middle of the line, measured from the page's top left corner, so y
    // values run negative downwards. With x 60 and width 880 the middle lies at 500.
    const Vec2 at{x + width * 0.5f, top - line * 0.5f};
    if (each.find("\u2605") != std::string::npos) {
      // Stars in the words are the game's star pictures.
      AddStarLine(page, "line", {0.0f, 1.0f}, {width, line}, at, each, size, colour,
                  engine::Text::Align::Left);
    } else {
      kit::Label(page, "line", {0.0f, 1.0f}, {width, line}, at, each, size, colour,
                 engine::Text::Align::Left);
    }
    // Each line moves the edge down, and the final value is returned so that the caller can place
    // the next block below however many lines the wrapping produced.
    top -= line;
  }
  return top;
}

struct HowToPlayRow {
  std::shared_ptr<const engine::Texture> picture;
  const char* text;
};

}  // namespace

// TILEPATH_VERSION must be a string literal, as it is joined to its neighbours at compile time.
std::string AboutText() {
  return "Tilepath " TILEPATH_VERSION
         ", a puzzle of sliding tiles and roads. MIT licence, \u00a9 2026 the Tilepath developers. Font: "
         "DejaVu Sans, Bitstream Vera licence.";
}

// Adds the screen component to `panel`, creates the three pages and hands their buttons and labels
// to it. `menuSoundBtn` is the menu bar's sound button, which this screen's own sound button
// triggers. The settings page is left active and the other two hidden; the panel's own visibility
// is not touched here.
SettingsScreen& BuildSettingsScreen(Object& panel, engine::Button* menuSoundBtn) {
  auto& screen = panel.AddComponent<SettingsScreen>();
  screen.menuSoundBtn = menuSoundBtn;
  const GamePictures& pictures = SharedPictures();

  // The settings page.
  Object& settings = Page(panel, "Settings page", 1410);  // room for four lines of About
  screen.settingsPage = &settings;
  kit::Label(settings, "title", {0.5f, 1.0f}, {900, 120}, {0, -100}, "Settings", 84.0f);
  // One button under the other, 190 units apart.
  float y = -260.0f;
  // Each call takes the current y and then moves it down, so the order of the calls is the order
  // on the page. Five buttons take y from -260 to -1210; the About text starts 40 units above
  // that, at -1170, and four lines of about 48 end near -1362, inside the page's 1410.
  const auto addButton = [&](const char* name, const char* label, engine::Vec4 colour,
                             engine::Text** text = nullptr) {
    engine::Button& button = kit::TextButton(settings, name, label, {0.5f, 1.0f},
                                             {kButtonWidth, kButtonHeight}, {0, y}, colour, text);
    y -= 190.0f;
    return &button;
  };
  engine::Text* soundLabel = nullptr;
  screen.soundBtn = addButton("Sound", SettingsScreen::kSoundOn, kit::kQuietButton, &soundLabel);
  screen.soundTxt = soundLabel;
  engine::Text* musicLabel = nullptr;
  screen.musicBtn = addButton("Music", SettingsScreen::kMusicOn, kit::kQuietButton, &musicLabel);
  screen.musicTxt = musicLabel;
  screen.howToPlayBtn = addButton("How to play", "How to play", kit::kQuietButton);
  screen.resetBtn = addButton("Reset progress", "Reset progress", kit::kQuietButton);
  screen.backBtn = addButton("Back", "Back", kit::kButton);
  Paragraph(settings, AboutText(), y + 40.0f, 60.0f, kPageWidth - 120.0f, 38.0f, {0.75f, 0.78f, 0.85f, 1.0f});

  // How to play.
  Object& howTo = Page(panel, "How to play page", 1780);
  screen.howToPlayPage = &howTo;
  kit::Label(howTo, "title", {0.5f, 1.0f}, {900, 110}, {0, -85}, "How to play", 76.0f);
  float top = -160.0f;
  const char* rules[] = {
      "Join every road end at the border to another one, with no gap between: then the level is solved.",
      ("Swipe, or press an arrow key: every loose tile slides as far as it can. Grey rocks and fixed tiles "
       "never move."),
      ("Each swipe that moves something is a move. Few moves earn \u2605\u2605\u2605, a few more "
       "\u2605\u2605, "
       "any number \u2605. Stars add up to open levels and worlds."),
      "Stuck? Hint shows the next swipe. Restart begins the level again.",
  };

  // Each rule starts 16 units below the end of the one before it.
  for (const char* rule : rules) top = Paragraph(howTo, rule, top, 60.0f, kPageWidth - 120.0f) - 16.0f;
  const HowToPlayRow rows[] = {
      {pictures.rotor, "Rotor: turns a tile that slides over it a quarter turn."},
      {pictures.stopper, "Stopper: holds a sliding tile on its cell."},
      {pictures.teleporter, "Teleporter: a tile resting on it changes places with what stands on its twin."},
      {pictures.wreckingBall, "Wrecking ball: smashes the tile that comes to rest under it."},
      {pictures.belt, "Belt: after the swipe, carries the tile resting on it one cell along."},
  };
  for (const HowToPlayRow& row : rows) {
    // The icon is 88 units wide around x 110, so it spans 66 to 154 and leaves a gap before the
    // text at 190. The text is 750 wide and ends at 940, the same 60 unit margin as the paragraphs
    // above.
    Object& icon = kit::Placed(howTo, "icon", {0.0f, 1.0f}, {88, 88}, {110, top - 48.0f});
    kit::PictureOn(icon, row.picture, {0.55f, 0.80f, 1.0f, 1.0f});
    const float after = Paragraph(howTo, row.text, top - 4.0f, 190.0f, kPageWidth - 250.0f);
    // A row is as tall as the taller of its icon and its text. One line ends 57 below top, so the
    // 96 units kept for the icon count and the next row starts 108 lower; two lines end 110 below,
    // which puts it 122 lower.
    top = std::min(after, top - 96.0f) - 12.0f;
  }
  screen.howToPlayBackBtn = &kit::TextButton(howTo, "How to play back", "Back", {0.5f, 0.0f},
                                             {kButtonWidth, kButtonHeight}, {0, 120});
  // Pages taller than the screen scroll; their Back stays on it.
  settings.AddComponent<ScrollPage>().pinned.push_back(screen.backBtn->GetComponent<engine::RectTransform>());
  howTo.AddComponent<ScrollPage>().pinned.push_back(
      screen.howToPlayBackBtn->GetComponent<engine::RectTransform>());

  // The reset confirmation.
  Object& confirm = Page(panel, "Reset page", 760);
  screen.confirmPage = &confirm;
  kit::Label(confirm, "title", {0.5f, 1.0f}, {900, 110}, {0, -95}, "Reset progress?", 72.0f);
  Paragraph(
      confirm,
      "Every star and unlocked world starts again from nothing. Your old save is kept aside, not deleted.",
      -170.0f, 60.0f, kPageWidth - 120.0f);
  // The two buttons are 400 wide and centred 220 to either side of the middle, which leaves 40
  // units between them. Reset gets a red of its own, while Cancel keeps the default colour.
  screen.confirmResetBtn = &kit::TextButton(confirm, "Confirm reset", "Reset", {0.5f, 0.0f},
                                            {400, kButtonHeight}, {-220, 130}, {0.85f, 0.33f, 0.30f, 1.0f});
  screen.cancelResetBtn =
      &kit::TextButton(confirm, "Cancel reset", "Cancel", {0.5f, 0.0f}, {400, kButtonHeight}, {220, 130});

  // The ring is a child of the panel, not of a page, so one ring serves all three pages. The size
  // given here is a placeholder, as ShowFocus sets the offsets anew whenever it shows the ring.
  Object& ring = kit::Placed(panel, "Focus", {0.0f, 0.0f}, {10, 10}, {0, 0});
  // The ring covers the focused button, so it must not be a raycast target, or it could take the
  // pointer's clicks.
  kit::Fill(ring, kit::kFocus, 56.0f).raycastTarget = false;
  screen.focusRing = &ring;
  ring.SetActive(false);
  howTo.SetActive(false);
  confirm.SetActive(false);
  return screen;
}

}  // namespace tilepath
