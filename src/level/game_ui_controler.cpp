/*
 * Turns button presses into ButtonType values on streams, and writes the level's state into texts,
 * point signs and the undo button. GameButtonManager publishes through its own subject while it is
 * enabled; GameUIControler merges that stream with the end menu's, so a listener needs one
 * subscription. The widgets are optional, and a reference that is not set is skipped.
 */
#include "level/game_ui_controler.hpp"

namespace tilepath {

void GameButtonManager::OnEnable() {
  if (restartBtn) restartBtn->OnClick().AddListener([this] { buttonSubject.Publish(ButtonType::Restart); });
  if (backBtn) backBtn->OnClick().AddListener([this] { buttonSubject.Publish(ButtonType::Menu); });
  if (undoBtn) undoBtn->OnClick().AddListener([this] { buttonSubject.Publish(ButtonType::Undo); });
}

// Clearing here keeps a later OnEnable from adding a second set of listeners, which would publish
// each press twice. It empties the button's whole list, including listeners added elsewhere.
void GameButtonManager::OnDisable() {
  if (restartBtn) restartBtn->OnClick().RemoveAllListeners();
  if (backBtn) backBtn->OnClick().RemoveAllListeners();
  if (undoBtn) undoBtn->OnClick().RemoveAllListeners();
}

// A source that is not set is replaced by a default-built stream. Both are looked up at the call,
// so they have to be set before it.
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

// A threshold of -1 means that no limit is left: (3, 4) gives "Moves 3/4" and (3, -1) gives "Moves
// 3/∞".
std::string GameUIControler::MovesText(std::int32_t moveCount, std::int32_t nextTreshold) {
  return "Moves " + std::to_string(moveCount) + "/" +
         (nextTreshold == -1 ? "\u221e" : std::to_string(nextTreshold));
}

std::string GameUIControler::BudgetText(std::int32_t nextTreshold) {
  if (nextTreshold == -1) return "no move limit";
  return "within " + std::to_string(nextTreshold) + (nextTreshold == 1 ? " move" : " moves");
}

void GameUIControler::UpdateMovesCounter(std::int32_t moveCount, std::int32_t nextTreshold,
                                         std::int32_t currentPoints) {
  if (moveCounterTxt) moveCounterTxt->text = MovesText(moveCount, nextTreshold);
  if (budgetTxt) budgetTxt->text = BudgetText(nextTreshold);
  // Signs only ever go: the points of a level can only fall.
  for (std::int32_t p = currentPoints < 0 ? 0 : currentPoints; p <= 2; ++p) {
    // With 1 current point the signs at index 1 and 2 go and index 0 stays; with 3 the loop does
    // not run. The size check allows for fewer than three signs.
    if (p < static_cast<std::int32_t>(signImages.size()) && signImages[static_cast<std::size_t>(p)]) {
      signImages[static_cast<std::size_t>(p)]->GetObject().SetActive(false);
    }
  }
}

void GameUIControler::ActivateEndMenu(std::int32_t pointsGained, std::int32_t score, bool nextLevelAvailable,
                                      std::int32_t pointsGainedBefore) {
  if (!endMenu) return;
  endMenu->SetUp(pointsGained, score, nextLevelAvailable, pointsGainedBefore);
  endMenu->GetObject().SetActive(true);
}

void GameUIControler::Disable() {
  if (uiAnimator) uiAnimator->Play("GameUIOutro");
}

std::string GameUIControler::SolveReason(std::int32_t moveCount, std::int32_t movesTo3,
                                         std::int32_t movesTo2) {
  const auto moves = [](std::int32_t n) { return std::to_string(n) + (n == 1 ? " move" : " moves"); };
  return "Solved in " + moves(moveCount) + ": \u2605\u2605\u2605 needs " + std::to_string(movesTo3) +
         ", \u2605\u2605 needs " + std::to_string(movesTo2);
}

void GameUIControler::SetSolveReason(std::int32_t moveCount, std::int32_t movesTo3, std::int32_t movesTo2) {
  if (endMenu) endMenu->SetReason(SolveReason(moveCount, movesTo3, movesTo2));
}

void GameUIControler::ShowUndo(bool offered, bool ready) {
  engine::Button* undo = gameButtonManager ? gameButtonManager->undoBtn.Get() : nullptr;
  if (!undo) return;
  // The object is toggled only on a change, while the interactable flag is written on each call,
  // hidden or not.
  if (undo->GetObject().ActiveSelf() != offered) undo->GetObject().SetActive(offered);
  undo->interactable = ready;
}

}  // namespace tilepath
