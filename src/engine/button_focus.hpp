// Buttons chosen from the keyboard or a game controller: the arrow keys move
// a focus along a row of buttons, Enter or Space (or a controller's A button)
// clicks the focused one, as a tap on it would. With `byPlace`, the buttons
// may stand anywhere (a grid, or groups side by side): an arrow moves the
// focus to the nearest button that way on the screen. The focused button is
// marked by a highlight, a rectangle laid over the button and `margin` units
// larger on every side (one drawn below the buttons shows as a rim around
// it); a sibling of the button copies its layout, any other is placed over
// it in canvas units.
//
// Nothing is focused until an arrow key, Enter or Space is pressed, so that a
// player who taps sees no mark; the focus skips buttons that refuse clicks,
// stops at either end of the row (or where no button lies that way), and is
// let go of when the component is hidden.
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
  bool byPlace = false;              // the arrows go by where the buttons stand, not by their order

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
  // The nearest button that accepts clicks from `from` towards `direction`
  // (a unit step, y up), by the buttons' centres in canvas units, within 45
  // degrees of it; the first one when nothing is focused; -1 when there is
  // none that way.
  int Nearest(int from, Vec2 direction) const;
  void ShowHighlight();

  int focused_ = -1;
};

}  // namespace engine
