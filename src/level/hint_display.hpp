// The hint button of a level's display and what it shows: a tap asks the
// solver for the next swipe of a shortest solution from the board as it
// stands, and an arrow glides over the board in that direction until the
// player swipes. On a board that can no longer be solved it says so and
// offers Restart. Hints are free and unlimited; they change no score.
//
// The search never holds up a frame: it runs as a frame task, slices of
// `boardsPerSlice` boards for as long as the next one still fits in
// `secondsPerFrame` (on the engine's work clock; at least one a frame), and
// starts by itself whenever the board comes to rest (and at the level's
// start), so that the answer is usually ready when the player taps. A tap
// before it is shows "Thinking…" over the board until it is, and the search
// takes the larger `waitingSecondsPerFrame` meanwhile; a swipe drops the
// search, and the next rest starts one for the new board.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "board/map.hpp"
#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"
#include "solve/level_hint.hpp"
#include "ui/button_type.hpp"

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
  engine::Ref<engine::Object> thinkingMark;  // over the board while a tap waits for the search
  engine::Ref<engine::Image> thinkingPanel;  // its backing, which pulses
  std::size_t boardsPerSlice = kHintBoardsPerSlice;
  double secondsPerFrame = kHintSecondsPerFrame;
  double waitingSecondsPerFrame = kHintWaitingSecondsPerFrame;  // while a tap waits

  static constexpr const char* kThinkingText = "Thinking…";
  static constexpr const char* kUnsolvableText = "No way to solve it from here";
  static constexpr const char* kUnknownText = "No hint found";

  // Restart from the stuck panel; the level controller listens.
  engine::Stream<ButtonType> buttonStream() const { return buttonSubject.AsStream(); }

  // What a tap on the hint button does: shows the hint for the board now,
  // at once when the search has found it, else as soon as it has. While
  // blocks are still moving it waits for them to rest.
  void Ask();
  // The hint shown last (Unknown before the first).
  const LevelHint& Shown() const { return shown_; }
  bool ArrowShown() const { return arrowRoot && arrowRoot->GetObject().ActiveSelf(); }
  bool StuckShown() const { return stuckPanel && stuckPanel->ActiveSelf(); }
  // A tap waits for its answer (the progress mark is up).
  bool Waiting() const { return asked_; }
  // The search for the board as it stands is under way, and how many boards
  // it has explored so far.
  bool Searching() const { return search_ != nullptr; }
  std::size_t Explored() const { return search_ ? search_->Explored() : 0; }
  // The frames the last finished search took, from the frame it began in to
  // the one it ended in, both counted (0 before the first).
  int LastSearchFrames() const { return lastSearchFrames_; }
  // The frames the last answered tap showed "Thinking…", from the frame of
  // the tap to the one the answer came in, both counted (0 when the answer
  // was ready at the tap, or before the first).
  int LastWaitFrames() const { return lastWaitFrames_; }
  // The hint for the board as it stands, when the search has found it.
  const std::optional<LevelHint>& Ready() const { return ready_; }

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(const LevelHint& hint);
  void HideArrow();
  void ShowThinking(bool shown);
  // Starts the search on the board as it stands; drops the one under way
  // and what it found, when the board changes.
  void BeginSearch();
  void DropSearch();
  void Close();
  // One frame's slices of the search; true once it is done.
  bool SearchFrame();
  engine::Task Search();
  engine::Task Glide();
  engine::Task Pulse();

  engine::Subject<ButtonType> buttonSubject;
  engine::SubscriptionBag subscriptions_;
  LevelHint shown_;
  std::unique_ptr<HintSearch> search_;
  engine::TaskHandle searchTask_;
  engine::TaskHandle pulseTask_;
  std::optional<LevelHint> ready_;
  bool asked_ = false;
  bool levelCompleted_ = false;
  int glide_ = 0;  // which glide task is current
  int lastSearchFrames_ = 0;
  long long askedFrame_ = 0;  // the frame of the tap waiting now
  int lastWaitFrames_ = 0;
};

// Builds the hint button, the arrow and the stuck panel under `canvas`.
HintDisplay& BuildHintDisplay(engine::Object& canvas, Map* map, std::shared_ptr<const BoardRules> rules);

}  // namespace tilepath
