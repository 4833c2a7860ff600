/*
 * Turns one level's catalogue entry and the player's points into what the button shows. SetUp
 * destroys unearned marks and a lock that is no longer needed instead of hiding them, so a later
 * call with more points could not bring a mark back. GainPoint collects the newly gained marks
 * that GainedPoints hands out.
 */
#include "menu/level_button.hpp"

#include <string>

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

  if (currentGlobalPoints < levelData.pointsToUnlock) {
    if (lockedPanel) lockedPanel->SetActive(true);
    if (auto* button = GetComponent<engine::Button>()) button->interactable = false;
    if (scoreToUnlockTxt) scoreToUnlockTxt->text = std::to_string(levelData.pointsToUnlock);
    if (emptyStars) emptyStars->SetActive(false);
  } else if (lockedPanel) {
    lockedPanel->Destroy();
  }

  if (playChangeEffects) {
    // Going from 1 to 3 points reports the marks at indices 1 and 2, which the loop above has kept
    // because it starts at currentLvlPoints. Points that stayed equal or fell report nothing.
    for (std::int32_t i = lastLvlPoints < 0 ? 0 : lastLvlPoints; i < currentLvlPoints && i < marks; ++i) {
      GainPoint(pointImgs[static_cast<std::size_t>(i)].Get());
    }
  }
}

void LevelButton::GainPoint(engine::Image* pointImg) { gainedPoints_.emplace_back(pointImg); }

}  // namespace tilepath
