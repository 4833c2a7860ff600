// A line of text whose stars are the game's star pictures: "★ 107 to open"
// or "Solved in 4 moves: ★★★ needs 2, ★★ needs 3" drawn with the same gold
// star as the display, the end menu and the level buttons, not the font's
// glyph. The line lays its runs of text and its stars out side by side,
// measured with the game's font, centred (or from the left) in its
// rectangle.
#pragma once

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/ui.hpp"

namespace tilepath {

class StarLine : public engine::ComponentOf<StarLine> {
 public:
  float fontSize = 48.0f;  // layout units
  engine::Vec4 colour{1.0f};
  engine::Text::Align alignment = engine::Text::Align::Centre;

  // Lays `text` out anew; "★" (U+2605) in it becomes a star picture.
  void SetText(const std::string& text);
  const std::string& GetText() const { return text_; }
  // The stars drawn, and the text runs between them, as laid out.
  int StarCount() const { return stars_; }
  std::string Words() const;

  void RemapReferences(const engine::CloneMap& map) override;

 private:
  std::string text_;
  int stars_ = 0;
  std::vector<engine::Ref<engine::Object>> parts_;
};

// Adds a StarLine on a new child of `parent`, placed like ui_kit::Label.
StarLine& AddStarLine(engine::Object& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                      engine::Vec2 at, const std::string& text, float fontSize,
                      engine::Vec4 colour = engine::Vec4{1.0f},
                      engine::Text::Align align = engine::Text::Align::Centre);

}  // namespace tilepath
