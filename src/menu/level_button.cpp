/*
 * Fills a level's button from its scores and answers taps on it while it is locked. SetUp trims
 * the marks and, on a locked level, connects refused taps to OnLockedTap, which shows the toast
 * and starts Shake. SetUp destroys marks and adds a listener, so it suits one run on a fresh
 * button.
 */
#include "menu/level_button.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/engine.hpp"

namespace tilepath {

engine::ClickEvent* LevelButton::OnClick() const {
  auto* button = GetComponent<engine::Button>();
  return button ? &button->OnClick() : nullptr;
}

void LevelButton::RemapReferences(const engine::CloneMap& map) {
  map.Remap(levelNoTxt);
  for (auto& mark : pointImgs) map.Remap(mark);
  map.Remap(lockedPanel);
  map.Remap(scoreToUnlockTxt);
  map.Remap(emptyStars);
  map.Remap(lockToast);
}

std::string LevelButton::LockText(std::int32_t pointsToUnlock) {
  return "\u2605 " + std::to_string(pointsToUnlock) + " to open";
}

void LevelButton::OnLockedTap() {
  if (lockToast) lockToast->Show(LockText(pointsToUnlock_));
  // A second shake during the first would take the shifted offsets for the resting place and leave
  // the button there.
  if (!shaking_) StartTask(Shake());
}

engine::Task LevelButton::Shake() {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) co_return;
  shaking_ = true;
  const engine::Vec2 min = rect->offsetMin;
  const engine::Vec2 max = rect->offsetMax;
  float t = 0.0f;
  while (t < kShakeSeconds) {
    // Three swings, dying away.
    const float swing = kShakeUnits * (1.0f - t / kShakeSeconds) *
                        std::sin(t / kShakeSeconds * 6.0f * std::numbers::pi_v<float>);
    // Both offsets shift alike, so the button moves without changing size. At a twelfth of the
    // time the sine is 1 and the swing is 22 * 11/12, about 20 units.
    rect->offsetMin = min + engine::Vec2(swing, 0.0f);
    rect->offsetMax = max + engine::Vec2(swing, 0.0f);
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
  // The last step rarely lands on a swing of exactly zero, so the stored offsets are put back.
  rect->offsetMin = min;
  rect->offsetMax = max;
  shaking_ = false;
}

void LevelButton::SetUp(const LevelData& levelData, std::int32_t currentLvlPoints, std::int32_t lastLvlPoints,
                        std::int32_t currentGlobalPoints, std::int32_t /*lastGlobalPoints*/,
                        bool playChangeEffects) {
  if (levelNoTxt) levelNoTxt->text = std::to_string(levelData.ID);

  const auto marks = static_cast<std::int32_t>(pointImgs.size());
  // The marks of points not earned go; the first currentLvlPoints stay.
  for (std::int32_t i = currentLvlPoints < 0 ? 0 : currentLvlPoints; i < marks; ++i) {
    if (engine::Image* mark = pointImgs[static_cast<std::size_t>(i)].Get()) mark->GetObject().Destroy();
  }

  // A score equal to the threshold opens the level.
  if (currentGlobalPoints < levelData.pointsToUnlock) {
    if (lockedPanel) lockedPanel->SetActive(true);
    if (auto* button = GetComponent<engine::Button>()) {
      button->interactable = false;
      button->OnRefused().AddListener([this] { OnLockedTap(); });
    }
    pointsToUnlock_ = levelData.pointsToUnlock;
    if (scoreToUnlockTxt) scoreToUnlockTxt->text = std::to_string(levelData.pointsToUnlock);
    if (emptyStars) emptyStars->SetActive(false);
  } else if (lockedPanel) {
    lockedPanel->Destroy();
  }

  if (playChangeEffects) {
    // Going from 1 point to 3 reports marks 1 and 2.
    for (std::int32_t i = lastLvlPoints < 0 ? 0 : lastLvlPoints; i < currentLvlPoints && i < marks; ++i) {
      GainPoint(pointImgs[static_cast<std::size_t>(i)].Get());
    }
  }
}

void LevelButton::GainPoint(engine::Image* pointImg) { gainedPoints_.emplace_back(pointImg); }

}  // namespace tilepath
