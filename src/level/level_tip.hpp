// A level's tip: its one sentence, large, over the lower part of the board at
// the level's start, with a small looping picture of the move it is about
// (a finger swiping, a rotor turning a tile, a ball dropping on a tile...).
// It goes at the first swipe. Tips are content: the "tip" of a level file.
//
// A tip with a picture also teaches on the board: once the hint's search has
// found the first swipe of a shortest solution, a large hand drags along the
// path the real loose tile would slide in that swipe, calmly and again and
// again, with a short line ("Swipe right") where it covers no cell and no
// map road. It stops at the player's first touch or move and takes no touch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/map.hpp"
#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"
#include "format/level_file.hpp"
#include "level/game_input_manager.hpp"
#include "level/hint_display.hpp"
#include "look/screen_layout.hpp"

namespace tilepath {

class TipOverlay : public engine::ComponentOf<TipOverlay> {
 public:
  engine::Ref<GameInputManager> input;
  // The board: a move made on it (the replay after an undo too) means the
  // player has begun. May be none.
  engine::Ref<Map> map;
  engine::Ref<engine::Object> panel;  // the sentence and the picture

  bool Shown() const { return panel && panel->ActiveInHierarchy(); }
  // The sentence as shown, one entry a line.
  const std::vector<std::string>& Lines() const { return lines; }
  std::vector<std::string> lines;
  // How high the panel reaches from the screen's foot, in canvas units,
  // upright and sideways: the board is framed above it.
  float uprightTop = 0.0f;
  float sidewaysTop = 0.0f;
  // The room over the panel kept for the teaching line, in canvas units:
  // the board is framed above it too (0 for a tip that does not teach).
  float teachRoom = 0.0f;

  // --- teaching on the board ---
  engine::Ref<HintDisplay> hint;                 // finds the swipe to show; none: no teaching
  engine::Ref<engine::RectTransform> finger;     // the hand, its fingertip at its rectangle's top
  engine::Ref<engine::RectTransform> teachLine;  // the short line's backing
  engine::Ref<engine::Text> teachText;
  // What the line keeps clear of, in scene space: the board's corners and
  // its map roads' cells, low and high.
  std::vector<engine::Vec3> keepClear;

  bool Teaching() const { return finger && finger->GetObject().ActiveSelf(); }
  // The slide the hand shows and its swipe (one of the four steps), once
  // teaching has begun.
  const std::optional<Map::Slide>& TaughtSlide() const { return slide_; }
  engine::IVec2 TaughtSwipe() const { return swipe_; }
  // Where the fingertip starts and ends its drag on the screen, in pixels.
  engine::Vec2 DragFrom() const;
  engine::Vec2 DragTo() const;
  // Where the fingertip is now, in pixels.
  engine::Vec2 Fingertip() const;

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void BeginTeaching(engine::IVec2 swipe);
  void StopTeaching();
  void PlaceLine();
  engine::Vec2 OnScreen(engine::IVec2 cell) const;
  engine::Task Teach();

  engine::SubscriptionBag subscriptions_;
  std::optional<Map::Slide> slide_;
  engine::IVec2 swipe_{0};
  bool done_ = false;  // taught, or the player began first
};

// Builds the tip's overlay under `canvas`, shown from the start; its panel is
// placed by the canvas's `layout` for each shape of the screen.
TipOverlay& BuildTipOverlay(engine::Object& canvas, ShapeLayout& layout, const LevelTip& tip,
                            GameInputManager* input);

}  // namespace tilepath
