/*
 * Builds interface objects from a few layers: Placed and Stretched create a child with its
 * rectangle, Fill, PictureOn and TextOn add one drawn component, and Label and the two button
 * builders combine them. The references and optional out pointers refer to components that live on
 * the created objects, so callers use them to adjust a part but don't own it. WrapText stands
 * apart and only cuts strings.
 */
#include "ui/ui_kit.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/font.hpp"

namespace tilepath::ui_kit {

using engine::Object;
using engine::Vec2;
using engine::Vec4;

Object& Placed(Object& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 at) {
  Object& object = parent.GetScene().CreateObject(name, &parent);
  object.AddComponent<engine::RectTransform>().Place(anchor, size, at);
  return object;
}

Object& Stretched(Object& parent, const std::string& name, Vec2 marginMin, Vec2 marginMax) {
  Object& object = parent.GetScene().CreateObject(name, &parent);
  object.AddComponent<engine::RectTransform>().Stretch(marginMin, marginMax);
  return object;
}

engine::Image& Fill(Object& object, Vec4 colour, float cornerRadius) {
  auto& image = object.AddComponent<engine::Image>();
  image.colour = colour;
  image.cornerRadius = cornerRadius;
  return image;
}

engine::Image& PictureOn(Object& object, std::shared_ptr<const engine::Texture> picture, Vec4 colour) {
  auto& image = object.AddComponent<engine::Image>();
  image.colour = colour;
  image.picture = std::move(picture);
  image.preserveAspect = true;
  // Pictures and labels don't take pointer hits, so a tap on a button's icon or caption goes to
  // the button's own background.
  image.raycastTarget = false;
  return image;
}

engine::Text& TextOn(Object& object, const std::string& text, float fontSize, Vec4 colour,
                     engine::Text::Align align) {
  auto& label = object.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.colour = colour;
  label.alignment = align;
  label.raycastTarget = false;
  return label;
}

engine::Text& Label(Object& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 at,
                    const std::string& text, float fontSize, Vec4 colour, engine::Text::Align align) {
  return TextOn(Placed(parent, name, anchor, size, at), text, fontSize, colour, align);
}

engine::Button& TextButton(Object& parent, const std::string& name, const std::string& text, Vec2 anchor,
                           Vec2 size, Vec2 at, Vec4 colour, engine::Text** label) {
  // Raises a side that is too small without moving the button's `at`, so neighbours must be spaced
  // for the enlarged size.
  const Vec2 side(std::max(size.x, kMinButtonSide), std::max(size.y, kMinButtonSide));
  Object& object = Placed(parent, name, anchor, side, at);
  // Corners follow the height up to a limit: a button 130 high gets 39, and from about 167 on it
  // stays at 50. The caption works the same way, 58.5 at that height and at most 64.
  Fill(object, colour, std::min(side.y * 0.3f, 50.0f));
  auto& button = object.AddComponent<engine::Button>();
  // An exact comparison: any colour other than kButton itself, even a near shade of it, gets white
  // text.
  const Vec4 ink = colour == kButton ? kInk : kWhite;
  engine::Text& caption =
      Label(object, "label", {0.5f, 0.5f}, side, {0, 0}, text, std::min(64.0f, side.y * 0.45f), ink);
  if (label) *label = &caption;
  return button;
}

engine::Button& IconButton(Object& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 at,
                           std::shared_ptr<const engine::Texture> picture, engine::Image** icon) {
  const Vec2 side(std::max(size.x, kMinButtonSide), std::max(size.y, kMinButtonSide));
  Object& object = Placed(parent, name, anchor, side, at);
  Fill(object, kQuietButton, 28.0f);
  auto& button = object.AddComponent<engine::Button>();
  engine::Image& image =
      PictureOn(Stretched(object, name + " icon", Vec2(18.0f), Vec2(18.0f)), std::move(picture));
  if (icon) *icon = &image;
  return button;
}

// Fills each line with as many words as fit before starting the next. Only spaces separate words,
// and a text that is empty or all spaces gives no lines.
std::vector<std::string> WrapText(const std::string& text, float fontSize, float width) {
  const engine::Font* font = engine::Font::Default();
  const auto measure = [&](const std::string& line) {
    // Without the font, an average letter is a little over half the size.
    return font ? font->Measure(line, fontSize) : 0.55f * fontSize * static_cast<float>(line.size());
  };
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    // Spaces in a row, or at the start, give empty words; skipping them leaves a single space
    // between words.
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    // Without a font at size 40 a letter counts 22 units: in a width of 200, "one two" takes 154
    // and fits, while "one two three" would take 286, so "three" starts a new line. The check for
    // an empty line lets a word wider than `width` stand uncut on its own line instead of pushing
    // out an empty one.
    if (!line.empty() && measure(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  // The loop stores a line when the next word overflows it, so the last one is still waiting here.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace tilepath::ui_kit
