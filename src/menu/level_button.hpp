// One level's entry on a world panel: the level number, up to three point
// marks for the points earned, and, while the total score is below the
// level's threshold, a lock overlay with the score needed. The button's own
// clickable Button sits on the same object.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "progress/catalogue.hpp"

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

  std::vector<engine::Ref<engine::Image>> gainedPoints_;
};

}  // namespace tilepath
