// One world on the menu: a full-width panel with the world's level buttons
// and, for a world not unlocked yet, a lock overlay. The panel on screen
// stands at home (both offsets zero); the others wait one layout width to
// the left or right, hidden. A change of world slides one panel out and its
// neighbour in, as two frame tasks; `MovingPanels` counts the movements that
// run so that the menu can refuse a change while one is under way.
//
// Behind everything a panel shows its world's look (menu/world_look.hpp):
// dimmed under the lock while the world is locked, in full once it is open.
// A world opens before the player's eyes once: when its unlock button is
// pressed, or, for a world unlocked where the menu did not see it, a moment
// after its panel first comes home. The lock breaks, the look slides in with
// the world's name, and the level buttons pop up one by one on the notes of
// the unlock sound.
#pragma once

#include <cstdint>
#include <utility>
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
// button, which accepts clicks only from that score on. It stands over a
// dimmed picture of the world's look, its padlock on the look's board.
class WorldLockPanel : public engine::ComponentOf<WorldLockPanel> {
 public:
  engine::Ref<engine::Text> scoreToUnlockTxt;
  engine::Ref<engine::Button> unlockBtn;
  engine::Ref<engine::Text> nameTxt;
  engine::Ref<engine::Object> padlock;
  // The padlock broken in two, shown when the lock breaks.
  engine::Ref<engine::Object> padlockHalves[2];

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
  // The world's look behind everything, and the same look dimmed, shown
  // while the world is locked.
  engine::Ref<engine::Image> look;
  engine::Ref<engine::Image> lockedLook;
  // The look's small board, in front of the look: seen only where no level
  // stands over it, so shown while the world opens and fading as its levels
  // come (the dimmed look carries its own, for the locked preview).
  engine::Ref<engine::Image> board;
  // The world's name above its levels, and its shadow.
  engine::Ref<engine::Object> title;

  // The opening of a world, in seconds from its start: the lock breaks
  // (kBreakSeconds), the look slides in (from kLookFrom, for kLookSeconds)
  // with the name (from kTitleFrom), then the level buttons pop up one by
  // one with the notes of the unlock sound, each in kButtonPopSeconds.
  static constexpr float kBreakSeconds = 0.5f;
  static constexpr float kLookFrom = 0.35f;
  static constexpr float kLookSeconds = 0.6f;
  static constexpr float kTitleFrom = 0.45f;
  static constexpr float kButtonPopSeconds = 0.25f;
  // A world opened elsewhere is seen locked this long before it opens.
  static constexpr float kOpeningPause = 0.6f;
  static float ButtonFrom(std::size_t level);
  static float OpeningSeconds();

  // Scene index of a clicked level.
  engine::Stream<std::int32_t> LvlBtnClickStream() const { return lvlBtnClickSubject.AsStream(); }
  // A click on the unlock button.
  engine::Stream<engine::Signal> UnlockClickStream() const { return unlockClickSubject.AsStream(); }
  // The opening of this world has begun: from now on it counts as shown.
  engine::Stream<engine::Signal> OpeningStream() const { return openingSubject_.AsStream(); }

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

  // A world unlocked but not yet seen open: it is shown locked, and opens
  // kOpeningPause after it is first at home on screen (now, when `isActive`).
  void AwaitOpening(std::int32_t scoreToUnlock, bool isActive);
  bool Opening() const { return opening_; }
  bool AwaitingOpening() const { return awaitingOpening_; }
  // How much of the look is in, 0 (the dimmed look of a locked world) to 1.
  float LookShown() const { return lookShown_; }
  // Shows the opening as it stands `t` seconds in.
  void ShowOpeningAt(float t);

  // Slides the panel home (isActive), or out to the left or right. An
  // opening under way ends at once.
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
  // Shows the world locked: the dimmed look, the lock, no name, no levels.
  void ShowLocked();
  engine::Task Open(float delay);
  void FinishOpening();

  engine::Subject<std::int32_t> lvlBtnClickSubject;
  engine::Subject<engine::Signal> unlockClickSubject;
  engine::Subject<engine::Signal> openingSubject_;
  bool awaitingOpening_ = false;
  bool opening_ = false;
  float lookShown_ = 1.0f;
  // Where the look and the name stand at home, and what the lock's pieces
  // are drawn with before they fade.
  engine::Vec2 lookMin_{0.0f}, lookMax_{0.0f}, titleMin_{0.0f}, titleMax_{0.0f};
  engine::Vec2 halfMin_[2], halfMax_[2];
  std::vector<std::pair<engine::Ref<engine::Graphic>, float>> lockGraphics_;
  std::vector<std::pair<engine::Ref<engine::Graphic>, float>> titleGraphics_;
  engine::Ref<engine::RectTransform> rect_;

  static inline std::int32_t movingPanels_ = 0;
  static inline engine::Vec2 leftMax{-1080.0f, 0.0f};
  static inline engine::Vec2 leftMin{-1080.0f, 0.0f};
  static inline engine::Vec2 rightMax{1080.0f, 0.0f};
  static inline engine::Vec2 rightMin{1080.0f, 0.0f};
};

}  // namespace tilepath
