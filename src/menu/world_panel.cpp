/*
 * Fills a world's panel on the menu from the catalogue and the saved progress, passes its clicks
 * on as streams, and slides it in and out frame by frame. Awake must run before SetUp, because
 * SetUp parks an inactive panel through the rect and the off-screen offsets that Awake prepares.
 * Clicks on levels and on the lock leave through two subjects, so the panel itself neither loads a
 * scene nor changes progress. Activate replaces whatever movement is running, and each movement
 * task is counted in a static that all panels share.
 */
#include "menu/world_panel.hpp"

#include <string>

#include "engine/engine.hpp"

namespace tilepath {

namespace {

// Holds one count of WorldPanel::MovingPanels for as long as a movement task
// lives. The count is given back when the task arrives and also when it is
// cut short (a new Activate on the same panel, or the scene going away), since
// a stopped task's locals are destroyed with it: a count that stayed up would
// lock the menu's world changes for the rest of the run.
class MovingPanelCount {
 public:
  MovingPanelCount() { WorldPanel::SetMovingPanels(WorldPanel::MovingPanels() + 1); }
  ~MovingPanelCount() { WorldPanel::SetMovingPanels(WorldPanel::MovingPanels() - 1); }
  // A copy would lower the count in its destructor without ever having raised it, so copying is
  // ruled out.
  MovingPanelCount(const MovingPanelCount&) = delete;
  MovingPanelCount& operator=(const MovingPanelCount&) = delete;
};

// The points of the first record of level `levelID`, or `fallback`.
std::int32_t PointsOf(const std::vector<LevelSaveData>& records, std::int32_t levelID,
                      std::int32_t fallback) {
  for (const LevelSaveData& record : records) {
    if (record.levelID == levelID) return record.points;
  }
  return fallback;
}

}  // namespace

// --- WorldLockPanel ---

void WorldLockPanel::SetUp(std::int32_t scoreToUnlock, std::int32_t currentScore) {
  if (scoreToUnlockTxt) scoreToUnlockTxt->text = std::to_string(scoreToUnlock);
  if (unlockBtn) unlockBtn->interactable = currentScore >= scoreToUnlock;
}

void WorldLockPanel::RemapReferences(const engine::CloneMap& map) {
  map.Remap(scoreToUnlockTxt);
  map.Remap(unlockBtn);
}

// --- WorldPanel ---

void WorldPanel::RemapReferences(const engine::CloneMap& map) {
  for (auto& button : lvlBtns) map.Remap(button);
  map.Remap(lockPanel);
  map.Remap(thePanel);
}

// The four offsets are static, so each panel that wakes writes the same values for all of them. On
// a screen 720 pixels wide, 720 * 1080 / 720 gives 1080 units, and a moveSpeed of 3 becomes 2160
// units per second, so a slide takes about half a second.
void WorldPanel::Awake() {
  rect_ = GetComponent<engine::RectTransform>();
  // One layout width (1080 units) to either side, whatever the screen.
  const float width = static_cast<float>(engine::Screen::Width());
  // Keeps a zero width out of the division; the offsets then stay at their defaults of 1080 units
  // to either side.
  if (width > 0.0f) {
    leftMin = engine::Vec2(-width, 0.0f) * 1080.0f / width;
    leftMax = engine::Vec2(-width, 0.0f) * 1080.0f / width;
    rightMin = engine::Vec2(width, 0.0f) * 1080.0f / width;
    rightMax = engine::Vec2(width, 0.0f) * 1080.0f / width;
  }
  moveSpeed *= width;
}

void WorldPanel::OnEnable() {
  if (!lockPanel) return;
  if (engine::ClickEvent* click = lockPanel->UnlockClick()) click->AddListener([this] { Unlock(); });
}

void WorldPanel::OnDisable() {
  if (!lockPanel) return;
  if (engine::ClickEvent* click = lockPanel->UnlockClick()) click->RemoveAllListeners();
}

void WorldPanel::SetUp(const std::vector<LevelData>& levelDatas, const WorldData& worldData, bool isActive,
                       bool atLeft, bool isUnlocked, std::int32_t currentGlobalPoints,
                       std::int32_t lastGlobalPoints, const std::vector<LevelSaveData>& currentLevelSaveData,
                       const std::vector<LevelSaveData>& previousLevelSaveData) {
  if (!isActive) {
    if (rect_) {
      rect_->offsetMax = atLeft ? leftMax : rightMax;
      rect_->offsetMin = atLeft ? leftMin : rightMin;
    }
    if (thePanel) thePanel->SetActive(false);
  }

  // Stops at the shorter list, so spare buttons are left untouched and levels without a button are
  // skipped.
  for (std::size_t i = 0; i < levelDatas.size() && i < lvlBtns.size(); ++i) {
    LevelButton* button = lvlBtns[i].Get();
    if (!button) continue;
    const auto levelID = static_cast<std::int32_t>(i) + 1;
    const std::int32_t currentLvlPoints = PointsOf(currentLevelSaveData, levelID, 0);
    // Without an earlier record the last points equal the current ones, so the button is told of
    // no change: 3 points now and none recorded before gives 3 and 3, while an earlier record of 1
    // gives 3 and 1.
    const std::int32_t lastLvlPoints = PointsOf(previousLevelSaveData, levelID, currentLvlPoints);
    button->SetUp(levelDatas[i], currentLvlPoints, lastLvlPoints, currentGlobalPoints, lastGlobalPoints,
                  isActive);
    // The listener outlives this call, so it holds the scene index by value and the panel through
    // a Ref that it tests at the click. Each SetUp adds another listener, which is why it belongs
    // to one call per menu visit.
    if (engine::ClickEvent* click = button->OnClick()) {
      const std::int32_t sceneID = levelDatas[i].SceneID;
      click->AddListener([self = engine::Ref<WorldPanel>(this), sceneID] {
        if (self) self->lvlBtnClickSubject.Publish(sceneID);
      });
    }
  }

  if (!isUnlocked && lockPanel) {
    lockPanel->SetUp(worldData.ScoreToUnlock, currentGlobalPoints);
    lockPanel->GetObject().SetActive(true);
  }
}

void WorldPanel::Activate(bool isActive, bool left) {
  // Ends the earlier slide first; otherwise two tasks could pull the same offsets towards
  // different targets.
  StopAllTasks();
  if (!isActive) {
    StartTask(Deactivate(left));
  } else {
    if (thePanel) thePanel->SetActive(true);
    StartTask(Activate());
  }
}

engine::Task WorldPanel::Activate() {
  const MovingPanelCount counted;
  // The loop ends on exact equality of offsetMax.x alone. Both offsets start from the same place
  // and take the same step, so offsetMin arrives with it.
  while (rect_ && rect_->offsetMax.x != 0.0f) {
    const float step = moveSpeed * engine::Time::SmoothDeltaTime();
    rect_->offsetMax = engine::MoveTowards(rect_->offsetMax, engine::Vec2(0.0f), step);
    rect_->offsetMin = engine::MoveTowards(rect_->offsetMin, engine::Vec2(0.0f), step);
    co_await engine::NextFrame();
  }
}

engine::Task WorldPanel::Deactivate(bool left) {
  const MovingPanelCount counted;
  const engine::Vec2 targetMax = left ? leftMax : rightMax;
  const engine::Vec2 targetMin = left ? leftMin : rightMin;
  while (rect_ && rect_->offsetMax.x != targetMax.x) {
    const float step = moveSpeed * engine::Time::SmoothDeltaTime();
    rect_->offsetMax = engine::MoveTowards(rect_->offsetMax, targetMax, step);
    rect_->offsetMin = engine::MoveTowards(rect_->offsetMin, targetMin, step);
    co_await engine::NextFrame();
  }
  // Hidden only on arrival, so the content stays visible while it slides out. A slide cut short
  // never gets here and leaves the content shown.
  if (thePanel) thePanel->SetActive(false);
}

void WorldPanel::Unlock() {
  // Published while the lock panel still exists; it is destroyed only after the listeners have
  // been told.
  unlockClickSubject.Publish(engine::Signal{});
  if (lockPanel) lockPanel->GetObject().Destroy();
}

}  // namespace tilepath
