// The hint button of a level's display and what it shows: a tap asks the
// solver for the next swipe of a shortest solution from the board as it
// stands, and an arrow glides over the board in that direction until the
// player swipes. On a board that can no longer be solved it says so and
// offers Restart. Hints are free and unlimited; they change no score.
#pragma once

#include <array>
#include <memory>

#include "board/map.hpp"
#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"
#include "level/level_hint.hpp"
#include "progress/button_type.hpp"

namespace tilepath {

class HintDisplay : public engine::ComponentOf<HintDisplay> {
 public:
  // --- authored ---
  engine::Ref<Map> map;
  std::shared_ptr<const BoardRules> rules;  // none: the level has no hint
  engine::Ref<engine::Button> hintBtn;
  engine::Ref<engine::RectTransform> arrowRoot;  // glides over the board's centre
  engine::Ref<engine::Image> arrow;              // the arrow on it, over its shadow
  engine::Ref<engine::Image> arrowShadow;
  std::array<std::shared_ptr<const engine::Texture>, 4> arrowPictures;  // right, left, up, down
  engine::Ref<engine::Object> stuckPanel;  // the board cannot be solved: message and Restart
  engine::Ref<engine::Text> stuckTxt;
  engine::Ref<engine::Button> restartBtn;

  static constexpr const char* kUnsolvableText = "No way to solve it from here";
  static constexpr const char* kUnknownText = "No hint found";

  // Restart from the stuck panel; the level controller listens.
  engine::Stream<ButtonType> buttonStream() const { return buttonSubject.AsStream(); }

  // What a tap on the hint button does: finds the hint for the board now and
  // shows it. While blocks are still moving it waits for them to rest.
  void Ask();
  // The hint shown last (Unknown before the first).
  const LevelHint& Shown() const { return shown_; }
  bool ArrowShown() const { return arrowRoot && arrowRoot->GetObject().ActiveSelf(); }
  bool StuckShown() const { return stuckPanel && stuckPanel->ActiveSelf(); }

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(const LevelHint& hint);
  void HideArrow();
  void Close();
  engine::Task Glide();

  engine::Subject<ButtonType> buttonSubject;
  engine::SubscriptionBag subscriptions_;
  LevelHint shown_;
  bool pending_ = false;
  bool levelCompleted_ = false;
  int glide_ = 0;  // which glide task is current
};

// Builds the hint button, the arrow and the stuck panel under `canvas`.
HintDisplay& BuildHintDisplay(engine::Object& canvas, Map* map, std::shared_ptr<const BoardRules> rules);

}  // namespace tilepath
