// One world on the menu: a full-width panel with the world's level buttons
// and, for a world not unlocked yet, a lock overlay. The panel on screen
// stands at home (both offsets zero); the others wait one layout width to
// the left or right, hidden. A change of world slides one panel out and its
// neighbour in, as two frame tasks; `MovingPanels` counts the movements that
// run so that the menu can refuse a change while one is under way.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"
#include "menu/level_button.hpp"
#include "progress/catalogue.hpp"
#include "progress/overlord.hpp"

namespace tilepath {

// The lock overlay of a world: the score the world needs and the unlock
// button, which accepts clicks only from that score on.
class WorldLockPanel : public engine::ComponentOf<WorldLockPanel> {
 public:
  engine::Ref<engine::Text> scoreToUnlockTxt;
  engine::Ref<engine::Button> unlockBtn;

  // The unlock button's click event (nullptr without a button).
  engine::ClickEvent* UnlockClick() const { return unlockBtn ? &unlockBtn->OnClick() : nullptr; }

  void SetUp(std::int32_t scoreToUnlock, std::int32_t currentScore);

  void RemapReferences(const engine::CloneMap& map) override;
};

class WorldPanel : public engine::ComponentOf<WorldPanel> {
 public:
  // Speed factor: times the screen width in pixels (taken when the panel is
  // created) it is the speed in layout units per second.
  float moveSpeed = 3.0f;
  std::vector<engine::Ref<LevelButton>> lvlBtns;
  engine::Ref<WorldLockPanel> lockPanel;
  // The visible content; hidden while the panel waits off-screen.
  engine::Ref<engine::Object> thePanel;

  // Scene index of a clicked level.
  engine::Stream<std::int32_t> LvlBtnClickStream() const { return lvlBtnClickSubject.AsStream(); }
  // A click on the unlock button.
  engine::Stream<engine::Signal> UnlockClickStream() const { return unlockClickSubject.AsStream(); }

  // Movement tasks of all panels running now.
  static std::int32_t MovingPanels() { return movingPanels_; }
  static void SetMovingPanels(std::int32_t count) { movingPanels_ = count; }

  // Where a panel waits off-screen: lower-left and upper-right offsets.
  static engine::Vec2 LeftMin() { return leftMin; }
  static engine::Vec2 LeftMax() { return leftMax; }
  static engine::Vec2 RightMin() { return rightMin; }
  static engine::Vec2 RightMax() { return rightMax; }

  // Called once per menu visit, before the first frame.
  void SetUp(const std::vector<LevelData>& levelDatas, const WorldData& worldData, bool isActive, bool atLeft,
             bool isUnlocked, std::int32_t currentGlobalPoints, std::int32_t lastGlobalPoints,
             const std::vector<LevelSaveData>& currentLevelSaveData,
             const std::vector<LevelSaveData>& previousLevelSaveData);

  // Slides the panel home (isActive), or out to the left or right.
  void Activate(bool isActive, bool left);

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Unlock();
  engine::Task Activate();
  engine::Task Deactivate(bool left);

  engine::Subject<std::int32_t> lvlBtnClickSubject;
  engine::Subject<engine::Signal> unlockClickSubject;
  engine::Ref<engine::RectTransform> rect_;

  static inline std::int32_t movingPanels_ = 0;
  static inline engine::Vec2 leftMax{-1080.0f, 0.0f};
  static inline engine::Vec2 leftMin{-1080.0f, 0.0f};
  static inline engine::Vec2 rightMax{1080.0f, 0.0f};
  static inline engine::Vec2 rightMin{1080.0f, 0.0f};
};

}  // namespace tilepath
