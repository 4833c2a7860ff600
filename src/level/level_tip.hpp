// A level's tip: its one sentence, large, over the lower part of the board at
// the level's start, with a small looping picture of the move it is about
// (a finger swiping, a rotor turning a tile, a ball dropping on a tile...).
// It goes at the first swipe. Tips are content: the "tip" of a level file.
#pragma once

#include <string>

#include "board/map.hpp"
#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "format/level_file.hpp"
#include "level/game_input_manager.hpp"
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

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Start() override;

 private:
  engine::SubscriptionBag subscriptions_;
};

// Builds the tip's overlay under `canvas`, shown from the start; its panel is
// placed by the canvas's `layout` for each shape of the screen.
TipOverlay& BuildTipOverlay(engine::Object& canvas, ShapeLayout& layout, const LevelTip& tip,
                            GameInputManager* input);

}  // namespace tilepath
