/*
 * Turns clicks on the menu bar into values on two subjects and keeps the bar's sound picture,
 * score and completion display up to date. The button listeners exist between OnEnable and
 * OnDisable and only publish; whoever subscribes to the streams does the work. SetUp fills the bar
 * in and, when the score has changed, starts a task that moves the completion display on frame by
 * frame. Buttons, labels and images that are not set are skipped.
 */
#include "menu/menu_ui_manager.hpp"

#include <cmath>

#include "engine/audio.hpp"
#include "engine/engine.hpp"

namespace tilepath {

void MenuUIManager::RemapReferences(const engine::CloneMap& map) {
  map.Remap(completionTextWhite);
  map.Remap(completionTextBlack);
  map.Remap(completionFillImg);
  map.Remap(scoreTxt);
  map.Remap(settingsBtn);
  map.Remap(exitBtn);
  map.Remap(soundBtn);
  map.Remap(leftBtn);
  map.Remap(rightBtn);
  map.Remap(dailyBtn);
  map.Remap(soundBtnRenderer);
}

// Rounding down keeps "100%" for a full bar: 0.999 gives 99.9 and so "99%".
std::string MenuUIManager::PercentageText(float fraction) {
  return std::to_string(static_cast<long long>(std::floor(fraction * 100.0f))) + "%";
}

void MenuUIManager::OnEnable() {
  if (settingsBtn)
    settingsBtn->OnClick().AddListener([this] { menuBtnSubject.Publish(ButtonType::Settings); });
  if (exitBtn) exitBtn->OnClick().AddListener([this] { menuBtnSubject.Publish(ButtonType::Back); });
  if (soundBtn) {
    soundBtn->OnClick().AddListener([this] {
      // The controller switches the sound while this is published, so the
      // picture set afterwards shows the new state.
      menuBtnSubject.Publish(ButtonType::Sound);
      ShowSoundPicture();
    });
  }
  if (leftBtn) leftBtn->OnClick().AddListener([this] { menuWPBtnSubject.Publish(true); });
  if (rightBtn) rightBtn->OnClick().AddListener([this] { menuWPBtnSubject.Publish(false); });
  if (dailyBtn) dailyBtn->OnClick().AddListener([this] { menuBtnSubject.Publish(ButtonType::Daily); });
}

// Undoes OnEnable, which adds its listeners anew each time; without this, a second enabling would
// publish every click twice. It clears the buttons' whole listener lists, so listeners added from
// elsewhere go too.
void MenuUIManager::OnDisable() {
  for (engine::Button* button :
       {settingsBtn.Get(), exitBtn.Get(), soundBtn.Get(), leftBtn.Get(), rightBtn.Get(), dailyBtn.Get()}) {
    if (button) button->OnClick().RemoveAllListeners();
  }
}

// A volume below 0.1 counts as off, the same limit the settings screen uses for its label.
void MenuUIManager::ShowSoundPicture() {
  if (soundBtnRenderer) {
    soundBtnRenderer->picture = engine::AudioListener::Volume() < 0.1f ? soundBtnOff : soundBtnOn;
  }
}

void MenuUIManager::ShowCompletion(float fraction) {
  const std::string text = PercentageText(fraction);
  if (completionTextWhite) completionTextWhite->text = text;
  if (completionTextBlack) completionTextBlack->text = text;
  if (completionFillImg) completionFillImg->fillAmount = fraction;
}

void MenuUIManager::SetUp(std::int32_t score, std::int32_t maxScore, std::int32_t previousScore) {
  // Where the system closes the game itself, the exit button has nothing to
  // do: it is not shown (Escape still quits).
  if (exitBtn && !engine::Engine::Current().GetPlatform().OffersQuit()) exitBtn->GetObject().SetActive(false);
  ShowSoundPicture();
  if (scoreTxt) scoreTxt->text = std::to_string(score);
  // A maximum of 0 or less would divide by zero: the bar then stays empty.
  const float max = static_cast<float>(maxScore);
  const float previous = maxScore > 0 ? static_cast<float>(previousScore) / max : 0.0f;
  ShowCompletion(previous);
  // With a maximum of 200, a previous score of 50 and a score of 80, the bar starts at 0.25 and
  // fills to 0.4, which takes 0.6 seconds at the default speed. The score text shows 80 from the
  // start.
  if (previousScore != score) {
    const float target = maxScore > 0 ? static_cast<float>(score) / max : 0.0f;
    StartTask(CompletionBarAnimation(previous, target));
  }
}

engine::Task MenuUIManager::CompletionBarAnimation(float previousCompletionFraction,
                                                   float targetCompletionFraction) {
  co_await engine::WaitSeconds(0.5);
  while (previousCompletionFraction < targetCompletionFraction) {
    // MoveTowards stops at the target instead of passing it, so the last step lands exactly on it
    // and ends the loop.
    previousCompletionFraction = engine::MoveTowards(previousCompletionFraction, targetCompletionFraction,
                                                     completionBarSpeed * engine::Time::DeltaTime());
    ShowCompletion(previousCompletionFraction);
    co_await engine::NextFrame();
  }
}

}  // namespace tilepath
