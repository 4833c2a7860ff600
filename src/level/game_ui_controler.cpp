/*
 * Fills a level's on-screen texts and point signs, and merges the presses of its own buttons with
 * those of the end menu into one stream of ButtonType. References are tested before use, so a
 * display that lacks a widget just leaves that part out.
 */
#include "level/game_ui_controler.hpp"

namespace tilepath {

void GameButtonManager::OnEnable() {
  if (restartBtn) restartBtn->OnClick().AddListener([this] { buttonSubject.Publish(ButtonType::Restart); });
  if (backBtn) backBtn->OnClick().AddListener([this] { buttonSubject.Publish(ButtonType::Menu); });
}

void GameButtonManager::OnDisable() {
  // Drops every listener of the button, so that enabling again does not publish one press twice.
  if (restartBtn) restartBtn->OnClick().RemoveAllListeners();
  if (backBtn) backBtn->OnClick().RemoveAllListeners();
}

engine::Stream<ButtonType> GameUIControler::uiButtonStream() const {
  engine::Stream<ButtonType> endMenuButtons =
      endMenu ? endMenu->ButtonStream() : engine::Stream<ButtonType>{};
  engine::Stream<ButtonType> displayButtons =
      gameButtonManager ? gameButtonManager->buttonStream() : engine::Stream<ButtonType>{};
  return endMenuButtons.Merge(displayButtons);
}

void GameUIControler::SetUp(std::int32_t levelID, const std::string& /*worldName: not shown*/) {
  if (levelDataTxt) levelDataTxt->text = "Level " + std::to_string(levelID);
}

// A threshold of -1 stands for no limit: (3, 5) gives "Moves 3/5" and (3, -1) gives "Moves 3/∞".
std::string GameUIControler::MovesText(std::int32_t moveCount, std::int32_t nextTreshold) {
  return "Moves " + std::to_string(moveCount) + "/" +
         (nextTreshold == -1 ? "\u221e" : std::to_string(nextTreshold));
}

std::string GameUIControler::BudgetText(std::int32_t nextTreshold) {
  return nextTreshold == -1 ? "no limit" : "up to " + std::to_string(nextTreshold);
}

void GameUIControler::UpdateMovesCounter(std::int32_t moveCount, std::int32_t nextTreshold,
                                         std::int32_t currentPoints) {
  if (moveCounterTxt) moveCounterTxt->text = MovesText(moveCount, nextTreshold);
  if (budgetTxt) budgetTxt->text = BudgetText(nextTreshold);
  // Signs only ever go: the points of a level can only fall.
  for (std::int32_t p = currentPoints < 0 ? 0 : currentPoints; p <= 2; ++p) {
    // One point switches off signs 1 and 2 and leaves sign 0; three or more switch off none. A
    // negative count is taken as 0, so all three go.
    if (p < static_cast<std::int32_t>(signImages.size()) && signImages[static_cast<std::size_t>(p)]) {
      signImages[static_cast<std::size_t>(p)]->GetObject().SetActive(false);
    }
  }
}

void GameUIControler::ActivateEndMenu(std::int32_t pointsGained, std::int32_t score, bool nextLevelAvailable,
                                      std::int32_t pointsGainedBefore) {
  if (!endMenu) return;
  // The menu gets its numbers before it is made active, so it does not appear with older ones.
  endMenu->SetUp(pointsGained, score, nextLevelAvailable, pointsGainedBefore);
  endMenu->GetObject().SetActive(true);
}

void GameUIControler::Disable() {
  if (uiAnimator) uiAnimator->Play("GameUIOutro");
}

}  // namespace tilepath
