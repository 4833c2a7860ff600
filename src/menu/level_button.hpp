// One level's entry on a world panel: the level number, up to three point
// marks for the points earned, and, while the total score is below the
// level's threshold, a lock overlay with the score needed. The button's own
// clickable Button sits on the same object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"
#include "progress/catalogue.hpp"
#include "ui/toast.hpp"

namespace tilepath {

class LevelButton : public engine::ComponentOf<LevelButton> {
 public:
  engine::Ref<engine::Text> levelNoTxt;
  // The three point marks; mark i stands for the (i + 1)-th point.
  std::vector<engine::Ref<engine::Image>> pointImgs;
  engine::Ref<engine::Object> lockedPanel;
  engine::Ref<engine::Text> scoreToUnlockTxt;
  // The empty stars under the marks (stars not earned yet); hidden on a
  // locked button, whose lock says what it needs instead.
  engine::Ref<engine::Object> emptyStars;
  // Where a tap on the locked button says what it needs; may be none.
  engine::Ref<Toast> lockToast;

  // A tap on the locked button: it shakes (kShakeSeconds) and the toast says
  // "★ 107 to open".
  static constexpr float kShakeSeconds = 0.4f;
  static constexpr float kShakeUnits = 22.0f;  // the widest swing, in layout units
  static std::string LockText(std::int32_t pointsToUnlock);
  bool Shaking() const { return shaking_; }

  // The click event of the button on this object (nullptr without one).
  engine::ClickEvent* OnClick() const;

  // Shows `levelData` with its current points, removing the marks not
  // earned, and locks the button while `currentGlobalPoints` is below the
  // level's threshold. With `playChangeEffects`, every point gained since
  // `lastLvlPoints` runs the gain hook, lowest first.
  void SetUp(const LevelData& levelData, std::int32_t currentLvlPoints, std::int32_t lastLvlPoints,
             std::int32_t currentGlobalPoints, std::int32_t lastGlobalPoints, bool playChangeEffects);

  // The marks whose gain this visit of the menu reported, in the order the
  // gain hook saw them.
  const std::vector<engine::Ref<engine::Image>>& GainedPoints() const { return gainedPoints_; }

  void RemapReferences(const engine::CloneMap& map) override;

 private:
  // The hook for one newly gained point. It shows nothing (yet): it only
  // notes the mark.
  void GainPoint(engine::Image* pointImg);
  void OnLockedTap();
  engine::Task Shake();

  std::int32_t pointsToUnlock_ = 0;
  bool shaking_ = false;

  std::vector<engine::Ref<engine::Image>> gainedPoints_;
};

}  // namespace tilepath
