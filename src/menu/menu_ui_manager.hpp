// The menu bar: settings, exit and sound buttons, the arrows between worlds,
// the total score and the completion bar (the score as a share of the
// maximum, as a filled bar and as a whole percentage in a white and a black
// label). After new points were earned the bar shows the old share first and
// fills up to the new one half a second later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"
#include "ui/button_type.hpp"

namespace tilepath {

class MenuUIManager : public engine::ComponentOf<MenuUIManager> {
 public:
  // Completion fraction per second while the bar fills.
  float completionBarSpeed = 0.25f;
  engine::Ref<engine::Text> completionTextWhite;
  engine::Ref<engine::Text> completionTextBlack;
  engine::Ref<engine::Image> completionFillImg;
  engine::Ref<engine::Text> scoreTxt;
  engine::Ref<engine::Button> settingsBtn;
  engine::Ref<engine::Button> exitBtn;
  engine::Ref<engine::Button> soundBtn;
  engine::Ref<engine::Button> leftBtn;
  engine::Ref<engine::Button> rightBtn;
  engine::Ref<engine::Button> dailyBtn;  // none when the game has no daily puzzle
  engine::Ref<engine::Image> soundBtnRenderer;
  std::shared_ptr<const engine::Texture> soundBtnOn;
  std::shared_ptr<const engine::Texture> soundBtnOff;

  // Settings, Back (exit), Sound and Daily.
  engine::Stream<ButtonType> MenuBtnStream() const { return menuBtnSubject.AsStream(); }
  // true for the left arrow, false for the right one.
  engine::Stream<bool> MenuWPBtnStream() const { return menuWPBtnSubject.AsStream(); }

  // Shows `score`, and the completion of `previousScore` out of `maxScore`
  // rising to that of `score`.
  void SetUp(std::int32_t score, std::int32_t maxScore, std::int32_t previousScore);

  // "45%" for 0.458: the whole percentage, rounded down.
  static std::string PercentageText(float fraction);

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task CompletionBarAnimation(float previousCompletionFraction, float targetCompletionFraction);
  void ShowCompletion(float fraction);
  void ShowSoundPicture();

  engine::Subject<ButtonType> menuBtnSubject;
  engine::Subject<bool> menuWPBtnSubject;
};

}  // namespace tilepath
