#include "app/autoplay.hpp"

#include <cctype>

#include "board/map.hpp"
#include "engine/log.hpp"
#include "engine/ui.hpp"
#include "level/end_menu.hpp"
#include "level/game_controler.hpp"
#include "progress/scene_transitor.hpp"
#include "solve/board_model.hpp"
#include "solve/solver.hpp"

namespace app {

std::optional<engine::Key> KeyForLetter(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'U':
      return engine::Key::Up;
    case 'D':
      return engine::Key::Down;
    case 'L':
      return engine::Key::Left;
    case 'R':
      return engine::Key::Right;
    case 'Z':
      return engine::Key::Z;  // undo
    default:
      return std::nullopt;
  }
}

// --- LevelWatch ---

void LevelWatch::Refresh() {
  engine::Engine& engine = engine::Engine::Current();
  const engine::Scene* scene = &engine.ActiveScene();
  // A scene may be built where the one before it was (a restarted level has
  // the same index too): its board is new, the old one's refs read as none.
  changed_ = scene != scene_ || engine.ActiveSceneIndex() != sceneIndex_ || (wasLevel_ && !InLevel());
  // Without a change the refs found earlier are kept, so the scene is not searched on every frame.
  if (!changed_) return;
  scene_ = scene;
  sceneIndex_ = engine.ActiveSceneIndex();
  map_ = scene->FindComponent<tilepath::Map>();
  controler_ = scene->FindComponent<tilepath::GameControler>();
  endMenu_ = scene->FindComponent<tilepath::EndMenu>(/*includeInactive=*/true);
  // Noted after the search, so a scene that never was a level does not count as changed on every
  // frame.
  wasLevel_ = InLevel();
}

bool LevelWatch::AtRest() const { return map_ && map_->MoveSettled(); }

bool LevelWatch::Completed() const { return controler_ && controler_->IsLevelCompleted(); }

bool LevelWatch::Replaying() const { return controler_ && controler_->Replaying(); }

// --- MoveScript ---

void MoveScript::Update() {
  if (!platform || next_ >= keys.size() || platform->InputPending()) return;
  level_.Refresh();
  if (!level_.InLevel() || level_.Completed() || !level_.AtRest()) return;
  // An undo changes the scene and replays the moves before its own: the next
  // key waits for the board that gives.
  const tilepath::SceneTransitor* transitor = tilepath::SceneTransitor::instance();
  if ((transitor && transitor->IsLoading()) || level_.Replaying()) return;
  platform->PressKey(keys[next_++]);
}

// --- DemoPlayer ---

std::optional<std::string> DemoPlayer::Plan(int sceneIndex) {
  if (const auto known = plans_.find(sceneIndex); known != plans_.end()) return known->second;
  // This enters an empty plan at once, so each early return below leaves a remembered failure and
  // a scene is solved at most once.
  std::optional<std::string>& plan = plans_[sceneIndex];
  // Scene 0 is no level, and scene n plays levels[n - 1], which may be empty.
  if (!content || sceneIndex < 1 || static_cast<std::size_t>(sceneIndex) > content->levels.size() ||
      !content->levels[static_cast<std::size_t>(sceneIndex - 1)])
    return plan;
  int worldID = -1;
  for (const auto& world : content->list.worlds) {
    for (const auto& level : world.levels) {
      if (level.SceneID == sceneIndex) worldID = world.ID;
    }
  }
  std::string error;
  const auto rules =
      tilepath::BoardRules::Build(*content->levels[static_cast<std::size_t>(sceneIndex - 1)], worldID, error);
  if (!rules) {
    engine::Log("Demo: level " + std::to_string(sceneIndex) + " cannot be solved here (" + error + ")");
    return plan;
  }
  tilepath::SolveOptions options;
  options.maxStates = maxStates;
  const tilepath::SolveResult result = tilepath::Solve(*rules, options);
  if (result.outcome != tilepath::SolveResult::Outcome::Solved) {
    engine::Log("Demo: no solution found for level " + std::to_string(sceneIndex) +
                (result.limit == tilepath::SolveResult::Limit::Memory
                     ? " (unsolved: memory limit reached after " + std::to_string(result.states) + " states)"
                     : std::string()));
    return plan;
  }
  // A level solved at the start needs one swipe, any swipe.
  plan = result.startSolved && result.solution.empty() ? std::string("D") : result.solution;
  return plan;
}

int DemoPlayer::NextLevelScene(int sceneIndex) const {
  // The menu and the catalogue's levels: the daily puzzle after them is not
  // part of the round.
  const int count = content ? content->DailyScene() : engine::Engine::Current().SceneCount();
  const int next = sceneIndex + 1;
  return next >= 1 && next < count ? next : (count > 1 ? 1 : 0);
}

void DemoPlayer::GoOn(int sceneIndex, double now) {
  // With a patience of 6, a change asked for at second 10 blocks further ones until second 16,
  // after which it is tried again. StartLevel clears this for the new level.
  if (goneOnAt_ >= 0.0 && now - goneOnAt_ < patience) return;  // a change is on its way
  goneOnAt_ = now;
  const int next = NextLevelScene(sceneIndex);
  if (tilepath::SceneTransitor* transitor = tilepath::SceneTransitor::instance()) {
    transitor->LoadScene(next);
  } else {
    engine::Engine::Current().LoadSceneAsync(next)->AllowActivation();
  }
}

void DemoPlayer::StartLevel(double now) {
  lastLevelScene_ = level_.SceneIndex();
  const std::optional<std::string> plan = Plan(lastLevelScene_);
  // Without a solution the plan is empty, so Update finds every swipe already played and goes on
  // once the board has rested for `patience` seconds.
  plan_ = plan.value_or(std::string());
  step_ = 0;
  levelStart_ = now;
  restSince_ = -1.0;
  waitingSince_ = -1.0;
  menuSince_ = -1.0;
  goneOnAt_ = -1.0;
  completedSeen_ = false;
  tapped_ = false;
}

void DemoPlayer::Update() {
  if (!platform || platform->InputPending()) return;
  const double now = engine::Time::Now();
  level_.Refresh();
  if (!level_.InLevel()) {
    // The menu, or a scene on its way: back to the levels when nothing
    // happens by itself.
    if (level_.SceneChanged()) waitingSince_ = now;
    if (waitingSince_ < 0.0) waitingSince_ = now;
    if (now - waitingSince_ >= patience) {
      waitingSince_ = now;
      // lastLevelScene_ is 0 until a level has started, so from the menu this leads to scene 1,
      // and later to the level after the last one played.
      GoOn(lastLevelScene_, now);
    }
    return;
  }
  if (level_.SceneChanged()) StartLevel(now);

  if (level_.Completed()) {
    if (!completedSeen_) {
      completedSeen_ = true;
      ++solved_;
      waitingSince_ = now;
    }
    tilepath::EndMenu* menu = level_.Menu();
    const bool menuUp = menu && menu->GetObject().ActiveInHierarchy();
    if (menuUp && menuSince_ < 0.0) menuSince_ = now;
    if (menuUp && !tapped_ && now - menuSince_ >= pauseInEndMenu) {
      engine::Button* next = menu->nextBtn.Get();
      // The button is tapped only when it can be used and the demo wants the very next scene.
      // After the last level the demo wraps to scene 1, so GoOn makes that change instead.
      const bool offered = next && next->interactable && next->GetObject().ActiveInHierarchy() &&
                           NextLevelScene(level_.SceneIndex()) == level_.SceneIndex() + 1;
      auto* rect = next ? next->GetObject().GetComponent<engine::RectTransform>() : nullptr;
      // Set on both ways out, so the menu is answered once; the waiting clock restarts to give the
      // change its full time.
      tapped_ = true;
      waitingSince_ = now;
      if (offered && rect) {
        platform->Tap(rect->ScreenRect().Centre());
      } else {
        GoOn(level_.SceneIndex(), now);
      }
      return;
    }
    // A tap that changed nothing, or a menu that never came.
    if (now - waitingSince_ >= patience) GoOn(level_.SceneIndex(), now);
    return;
  }

  if (!level_.AtRest()) {
    restSince_ = -1.0;
    return;
  }
  if (restSince_ < 0.0) restSince_ = now;
  if (step_ < plan_.size()) {
    // Both pauses must be over: for a level started at second 10 whose board rests from 10.5,
    // pauses of 0.8 and 0.4 put the first swipe at 10.9.
    if (now - levelStart_ < pauseAtStart || now - restSince_ < pauseBetweenSwipes) return;
    if (const std::optional<engine::Key> key = KeyForLetter(plan_[step_])) platform->PressKey(*key);
    ++step_;
    ++swipes_;
    // Restarts the rest clock even if the board still looks at rest on the next frame, so two
    // swipes are never closer than the pause.
    restSince_ = -1.0;
    return;
  }
  // Every swipe played and the level still open: on to the next one.
  if (now - restSince_ >= patience) GoOn(level_.SceneIndex(), now);
}

}  // namespace app
