// Buttons chosen from the keyboard or a game controller: the arrow keys move
// a focus along a row of buttons, Enter (or a controller's A button) clicks
// the focused one, as a tap on it would. The focused button is marked by a
// highlight, a rectangle laid out as the button and `margin` units larger on
// every side (a sibling drawn below the buttons shows as a rim around it).
//
// Nothing is focused until an arrow key or Enter is pressed, so that a player
// who taps sees no mark; the focus skips buttons that refuse clicks, stops at
// either end of the row, and is let go of when the component is hidden.
#pragma once

#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace engine {

class ButtonFocus : public ComponentOf<ButtonFocus> {
 public:
  std::vector<Ref<Button>> buttons;  // the row, in the order the right arrow walks it
  Ref<RectTransform> highlight;      // shown over the focused button
  float margin = 12.0f;              // layout units

  // The index in `buttons` of the focused button; -1 for none.
  int Focused() const { return focused_; }

  void RemapReferences(const CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool Accepts(int index) const;
  // The next button that accepts clicks from `from` in `step`'s direction
  // (from outside the row when nothing is focused); -1 when there is none.
  int Next(int from, int step) const;
  void ShowHighlight();

  int focused_ = -1;
};

}  // namespace engine
