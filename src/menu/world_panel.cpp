#include "menu/world_panel.hpp"

#include <algorithm>
#include <string>

#include "engine/engine.hpp"
#include "sound/sound_clips.hpp"
#include "sound/sound_request.hpp"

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
  map.Remap(nameTxt);
  map.Remap(padlock);
  for (auto& half : padlockHalves) map.Remap(half);
}

// --- WorldPanel ---

void WorldPanel::RemapReferences(const engine::CloneMap& map) {
  for (auto& button : lvlBtns) map.Remap(button);
  map.Remap(lockPanel);
  map.Remap(thePanel);
  map.Remap(look);
  map.Remap(lockedLook);
  map.Remap(board);
  map.Remap(title);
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

  for (std::size_t i = 0; i < levelDatas.size() && i < lvlBtns.size(); ++i) {
    LevelButton* button = lvlBtns[i].Get();
    if (!button) continue;
    const auto levelID = static_cast<std::int32_t>(i) + 1;
    const std::int32_t currentLvlPoints = PointsOf(currentLevelSaveData, levelID, 0);
    const std::int32_t lastLvlPoints = PointsOf(previousLevelSaveData, levelID, currentLvlPoints);
    button->SetUp(levelDatas[i], currentLvlPoints, lastLvlPoints, currentGlobalPoints, lastGlobalPoints,
                  isActive);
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
    ShowLocked();
  }
}

void WorldPanel::ShowLocked() {
  if (lockedLook) lockedLook->GetObject().SetActive(true);
  if (look) look->GetObject().SetActive(false);
  lookShown_ = 0.0f;
  if (title) title->SetActive(false);
  for (const auto& button : lvlBtns) {
    if (button) button->GetObject().SetLocalScale(engine::Vec3(0.0f, 0.0f, 1.0f));
  }
}

void WorldPanel::AwaitOpening(std::int32_t scoreToUnlock, bool isActive) {
  if (!lockPanel) return;
  lockPanel->SetUp(scoreToUnlock, scoreToUnlock);
  // Open already: nothing to press.
  if (lockPanel->unlockBtn) lockPanel->unlockBtn->GetObject().SetActive(false);
  lockPanel->GetObject().SetActive(true);
  ShowLocked();
  awaitingOpening_ = true;
  if (isActive) StartTask(Open(kOpeningPause));
}

float WorldPanel::ButtonFrom(std::size_t level) {
  return kUnlockNotesFrom + kUnlockNoteStep * static_cast<float>(level);
}

float WorldPanel::OpeningSeconds() {
  return std::max(kLookFrom + kLookSeconds, ButtonFrom(kLevelsPerWorld - 1) + kButtonPopSeconds);
}

namespace {

// The alpha of every graphic under `object`, to fade them from.
void CollectGraphics(engine::Object& object,
                     std::vector<std::pair<engine::Ref<engine::Graphic>, float>>& into) {
  for (engine::Graphic* graphic : object.GetComponents<engine::Graphic>())
    into.emplace_back(graphic, graphic->colour.a);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectGraphics(object.Child(i), into);
}

void Fade(const std::vector<std::pair<engine::Ref<engine::Graphic>, float>>& graphics, float share) {
  for (const auto& [graphic, alpha] : graphics) {
    if (graphic) graphic->colour.a = alpha * share;
  }
}

// 0 to 1 over [from, from + seconds], slowing at the end.
float EaseOut(float t, float from, float seconds) {
  const float u = std::clamp((t - from) / seconds, 0.0f, 1.0f);
  return 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
}

// 0 to 1 over [from, from + seconds], a little past 1 before it settles.
float PopOut(float t, float from, float seconds) {
  const float u = std::clamp((t - from) / seconds, 0.0f, 1.0f);
  constexpr float kBack = 1.70158f;
  const float v = u - 1.0f;
  return u <= 0.0f ? 0.0f : 1.0f + (kBack + 1.0f) * v * v * v + kBack * v * v;
}

void Shift(engine::RectTransform* rect, engine::Vec2 min, engine::Vec2 max, engine::Vec2 by) {
  if (!rect) return;
  rect->offsetMin = min + by;
  rect->offsetMax = max + by;
}

}  // namespace

engine::Task WorldPanel::Open(float delay) {
  if (delay > 0.0f) co_await engine::WaitSeconds(delay);
  awaitingOpening_ = false;
  opening_ = true;
  lockGraphics_.clear();
  titleGraphics_.clear();
  if (lockPanel) {
    CollectGraphics(lockPanel->GetObject(), lockGraphics_);
    for (int i = 0; i < 2; ++i) {
      if (auto* rect = lockPanel->padlockHalves[i]
                           ? lockPanel->padlockHalves[i]->GetComponent<engine::RectTransform>()
                           : nullptr) {
        halfMin_[i] = rect->offsetMin;
        halfMax_[i] = rect->offsetMax;
      }
    }
  }
  if (look) {
    look->GetObject().SetActive(true);
    auto* rect = look->GetComponent<engine::RectTransform>();
    lookMin_ = rect->offsetMin;
    lookMax_ = rect->offsetMax;
  }
  if (board) board->GetObject().SetActive(true);
  if (title) {
    title->SetActive(true);
    CollectGraphics(*title, titleGraphics_);
    auto* rect = title->GetComponent<engine::RectTransform>();
    titleMin_ = rect->offsetMin;
    titleMax_ = rect->offsetMax;
  }
  openingSubject_.Publish(engine::Signal{});
  RequestSound(SoundType::Unlock);
  const double start = engine::Time::Now();
  for (float t = 0.0f; t < OpeningSeconds(); t = static_cast<float>(engine::Time::Now() - start)) {
    ShowOpeningAt(t);
    co_await engine::NextFrame();
  }
  FinishOpening();
}

void WorldPanel::ShowOpeningAt(float t) {
  // The lock: the padlock swells, breaks in two whose halves fall apart,
  // and everything of the lock fades.
  constexpr float kCrack = 0.12f;
  if (lockPanel) {
    // The words and the button go first; the halves fall for a while.
    Fade(lockGraphics_, 1.0f - std::clamp(t / (0.6f * kBreakSeconds), 0.0f, 1.0f));
    for (const auto& half : lockPanel->padlockHalves) {
      if (auto* image = half ? half->GetComponent<engine::Image>() : nullptr) {
        image->colour.a = 1.0f - std::clamp((t - 0.3f) / (kBreakSeconds - 0.3f), 0.0f, 1.0f);
      }
    }
    if (lockPanel->padlock) {
      lockPanel->padlock->SetActive(t < kCrack);
      const float swell = 1.0f + 0.15f * std::clamp(t / kCrack, 0.0f, 1.0f);
      lockPanel->padlock->SetLocalScale(engine::Vec3(swell, swell, 1.0f));
    }
    for (int i = 0; i < 2; ++i) {
      engine::Object* half = lockPanel->padlockHalves[i].Get();
      if (!half) continue;
      half->SetActive(t >= kCrack && t < kBreakSeconds);
      const float u = std::max(0.0f, t - kCrack);
      const float side = i == 0 ? -1.0f : 1.0f;
      Shift(half->GetComponent<engine::RectTransform>(), halfMin_[i], halfMax_[i],
            engine::Vec2(side * 700.0f * u, 400.0f * u - 3000.0f * u * u));
    }
    if (t >= kBreakSeconds) lockPanel->GetObject().SetActive(false);
  }
  // The look slides in from the side, over its dimmed picture, its board
  // fading as the levels come over it.
  lookShown_ = EaseOut(t, kLookFrom, kLookSeconds);
  if (look) {
    Shift(look->GetComponent<engine::RectTransform>(), lookMin_, lookMax_,
          engine::Vec2(1080.0f * (1.0f - lookShown_), 0.0f));
  }
  if (board) {
    const float last = ButtonFrom(kLevelsPerWorld - 1) + kButtonPopSeconds;
    board->colour.a = 1.0f - std::clamp((t - ButtonFrom(0)) / (last - ButtonFrom(0)), 0.0f, 1.0f);
  }
  // The name comes down into its place.
  if (title) {
    const float in = EaseOut(t, kTitleFrom, kLookSeconds);
    Shift(title->GetComponent<engine::RectTransform>(), titleMin_, titleMax_,
          engine::Vec2(0.0f, 160.0f * (1.0f - in)));
    Fade(titleGraphics_, in);
  }
  // The levels, one after another.
  for (std::size_t i = 0; i < lvlBtns.size(); ++i) {
    if (LevelButton* button = lvlBtns[i].Get()) {
      const float size = PopOut(t, ButtonFrom(i), kButtonPopSeconds);
      button->GetObject().SetLocalScale(engine::Vec3(size, size, 1.0f));
    }
  }
}

void WorldPanel::FinishOpening() {
  ShowOpeningAt(OpeningSeconds());
  opening_ = false;
  if (board) board->GetObject().SetActive(false);
  if (lockPanel) lockPanel->GetObject().Destroy();
  if (lockedLook) lockedLook->GetObject().SetActive(false);
}

void WorldPanel::Activate(bool isActive, bool left) {
  // An opening under way is seen through at once; one still to begin waits
  // for the panel to be at home again.
  if (opening_) FinishOpening();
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
  while (rect_ && rect_->offsetMax.x != 0.0f) {
    const float step = moveSpeed * engine::Time::SmoothDeltaTime();
    rect_->offsetMax = engine::MoveTowards(rect_->offsetMax, engine::Vec2(0.0f), step);
    rect_->offsetMin = engine::MoveTowards(rect_->offsetMin, engine::Vec2(0.0f), step);
    co_await engine::NextFrame();
  }
  if (awaitingOpening_) StartTask(Open(kOpeningPause));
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
  unlockClickSubject.Publish(engine::Signal{});
  // The overlay goes once the lock has broken.
  if (lockPanel && lockPanel->unlockBtn) lockPanel->unlockBtn->interactable = false;
  if (!opening_) StartTask(Open(0.0f));
}

}  // namespace tilepath
