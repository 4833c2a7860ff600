// The game playing itself, through the same input a player gives it.
//
// MoveScript presses a list of arrow keys one at a time, each once the board
// is at rest (--moves: how screenshots of a level mid-slide or solved are
// reached, and how authors replay a line of play in the window).
//
// DemoPlayer is the shop-window attract mode (--demo): it finds each level's
// shortest solution with the solver, swipes it with a pause before each swipe,
// taps the end menu's next button once the menu is up, and after the last
// level starts again from the first.
//
// Both live among the scene survivors and look for the level of the active
// scene each frame; their key presses and taps go through a SteeredPlatform.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/game_scenes.hpp"
#include "app/steered_platform.hpp"
#include "engine/engine.hpp"
#include "engine/ref.hpp"

namespace tilepath {
class EndMenu;
class GameControler;
class Map;
}  // namespace tilepath

namespace app {

// The arrow key for a letter U, D, L or R (either case).
std::optional<engine::Key> KeyForLetter(char letter);

// The parts of the active scene's level that the scripts watch; empty refs
// when the active scene is no level.
class LevelWatch {
 public:
  // Looks again when the active scene changed since the last call.
  void Refresh();
  tilepath::Map* Board() const { return map_.Get(); }
  tilepath::GameControler* Controler() const { return controler_.Get(); }
  tilepath::EndMenu* Menu() const { return endMenu_.Get(); }
  bool InLevel() const { return map_ && controler_; }
  // True when nothing moves on the board and the last swipe has been judged.
  bool AtRest() const;
  // True when the level was solved.
  bool Completed() const;
  // True while the level replays its moves after an undo.
  bool Replaying() const;
  // The active scene's index in the scene list.
  int SceneIndex() const { return sceneIndex_; }
  // True on the first Refresh after the active scene changed.
  bool SceneChanged() const { return changed_; }

 private:
  const engine::Scene* scene_ = nullptr;
  int sceneIndex_ = -1;
  bool changed_ = false;
  bool wasLevel_ = false;
  engine::Ref<tilepath::Map> map_;
  engine::Ref<tilepath::GameControler> controler_;
  engine::Ref<tilepath::EndMenu> endMenu_;
};

class MoveScript : public engine::ComponentOf<MoveScript> {
 public:
  SteeredPlatform* platform = nullptr;
  std::vector<engine::Key> keys;

  std::size_t Pressed() const { return next_; }

 protected:
  void Update() override;

 private:
  LevelWatch level_;
  std::size_t next_ = 0;
};

class DemoPlayer : public engine::ComponentOf<DemoPlayer> {
 public:
  SteeredPlatform* platform = nullptr;
  const GameContent* content = nullptr;
  // Seconds the board stays at rest before each swipe.
  float pauseBetweenSwipes = 0.4f;
  // Seconds a level is shown before its first swipe (the fade into it).
  float pauseAtStart = 0.8f;
  // Seconds the end menu is shown before its next button is tapped.
  float pauseInEndMenu = 1.2f;
  // Seconds before the demo gives up waiting (a plan that did not solve the
  // level, an end menu that does not come, a scene that is no level) and
  // goes on to the next level.
  float patience = 6.0f;
  // The solver's limit for one level.
  std::size_t maxStates = 2'000'000;

  int LevelsSolved() const { return solved_; }
  int SwipesMade() const { return swipes_; }
  // The letters the demo plays for scene `sceneIndex`; nothing when the
  // solver found no solution.
  std::optional<std::string> Plan(int sceneIndex);

 protected:
  void Update() override;

 private:
  void StartLevel(double now);
  // Changes to the level after `sceneIndex`, or to the first level after the
  // last one.
  void GoOn(int sceneIndex, double now);
  int NextLevelScene(int sceneIndex) const;

  LevelWatch level_;
  std::map<int, std::optional<std::string>> plans_;
  std::string plan_;
  std::size_t step_ = 0;
  int lastLevelScene_ = 0;
  double levelStart_ = 0.0;
  double restSince_ = -1.0;
  double waitingSince_ = -1.0;  // since when nothing the demo does helps
  double menuSince_ = -1.0;
  double goneOnAt_ = -1.0;
  bool completedSeen_ = false;
  bool tapped_ = false;
  int solved_ = 0;
  int swipes_ = 0;
};

}  // namespace app
