// A level's heads-up display: the level caption, the move counter against the
// current budget, three point signs that go as the thresholds pass, the
// restart and menu buttons, and the way into the end-of-level menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "engine/ui.hpp"
#include "level/end_menu.hpp"
#include "ui/button_type.hpp"

namespace tilepath {

class GameButtonManager : public engine::ComponentOf<GameButtonManager> {
 public:
  engine::Ref<engine::Button> restartBtn;
  engine::Ref<engine::Button> backBtn;
  // Takes back the last move; none to leave it out.
  engine::Ref<engine::Button> undoBtn;

  engine::Stream<ButtonType> buttonStream() const { return buttonSubject.AsStream(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Subject<ButtonType> buttonSubject;
};

class GameUIControler : public engine::ComponentOf<GameUIControler> {
 public:
  engine::Ref<EndMenu> endMenu;
  engine::Ref<GameButtonManager> gameButtonManager;
  engine::Ref<engine::Text> levelDataTxt;
  engine::Ref<engine::Text> moveCounterTxt;
  std::vector<engine::Ref<engine::Image>> signImages;
  engine::Ref<engine::Animator> uiAnimator;
  // Beside the stars: what the budget means ("within 4 moves"); none to leave
  // it out.
  engine::Ref<engine::Text> budgetTxt;

  // Every press of the display's buttons and of the end menu's, as each is
  // published. Each call builds a new merged stream over the two sources.
  engine::Stream<ButtonType> uiButtonStream() const;

  void SetUp(std::int32_t levelID, const std::string& worldName);
  void UpdateMovesCounter(std::int32_t moveCount, std::int32_t nextTreshold, std::int32_t currentPoints);
  void ActivateEndMenu(std::int32_t pointsGained, std::int32_t score, bool nextLevelAvailable,
                       std::int32_t pointsGainedBefore);
  // Plays the closing animation "GameUIOutro".
  void Disable();
  // What the end menu says of the solve: "Solved in 4 moves: ★★★ needs 2,
  // ★★ needs 3".
  void SetSolveReason(std::int32_t moveCount, std::int32_t movesTo3, std::int32_t movesTo2);
  static std::string SolveReason(std::int32_t moveCount, std::int32_t movesTo3, std::int32_t movesTo2);
  // The undo button: shown while `offered`, taking taps while `ready`.
  void ShowUndo(bool offered, bool ready);

  static std::string MovesText(std::int32_t moveCount, std::int32_t nextTreshold);
  // "within 4 moves" while a budget holds, "no move limit" once none is left:
  // the stars shown beside it are kept when the level is solved so.
  static std::string BudgetText(std::int32_t nextTreshold);
};

}  // namespace tilepath
