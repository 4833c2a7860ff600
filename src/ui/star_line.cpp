/*
 * Splits a string at its star characters and builds one child object per run: a label for words, a
 * picture for a star. SetText does the whole job: it destroys the former parts, measures the runs,
 * finds the left edge from the alignment and places the children from left to right. Font size,
 * colour, alignment and the rectangle are read at that moment, so they must be set before it, and
 * a later change shows after the next SetText.
 */
#include "ui/star_line.hpp"

#include "engine/engine.hpp"
#include "engine/font.hpp"
#include "ui/picture_kit.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

namespace {

constexpr const char* kStar = "\u2605";
// A star picture this much of the room it takes.
constexpr float kStarSide = 0.95f;

float Measure(const std::string& run, float fontSize) {
  if (const engine::Font* font = engine::Font::Default()) return font->Measure(run, fontSize);
  // Counts characters, not bytes: a star is three bytes in UTF-8 but one glyph wide.
  return 0.55f * fontSize * static_cast<float>(engine::DecodeUtf8(run).size());  // no font: a fair guess
}

}  // namespace

void StarLine::RemapReferences(const engine::CloneMap& map) {
  // Keeps a cloned line's parts_ on its own children; SetText destroys whatever parts_ refers to.
  for (auto& part : parts_) map.Remap(part);
}

// Joins the labels in order and leaves nothing where a star stood.
std::string StarLine::Words() const {
  std::string words;
  for (const auto& part : parts_) {
    if (!part) continue;
    if (const auto* label = part->GetComponent<engine::Text>()) words += label->text;
  }
  return words;
}

void StarLine::SetText(const std::string& text) {
  text_ = text;
  for (auto& part : parts_) {
    if (part) part->Destroy();
  }
  parts_.clear();
  stars_ = 0;

  // Runs of text and single stars, in order.
  struct Run {
    std::string text;  // empty: a star
    float width;
  };
  std::vector<Run> runs;
  std::size_t at = 0;
  while (at < text.size()) {
    // For "★ 107 to open" the first search hits at 0, so a star run comes first; the next finds no
    // star, and " 107 to open" becomes the last run, its leading space kept as the gap.
    const std::size_t star = text.find(kStar, at);
    if (star != at) {
      const std::string words = text.substr(at, star == std::string::npos ? std::string::npos : star - at);
      runs.push_back({words, Measure(words, fontSize)});
    }
    if (star == std::string::npos) break;
    // The room of the font's own star, so that lines wrapped by their glyphs
    // fit as wrapped.
    runs.push_back({"", Measure(kStar, fontSize)});
    at = star + std::string(kStar).size();
  }
  float total = 0.0f;
  for (const Run& run : runs) total += run.width;

  auto* rect = GetComponent<engine::RectTransform>();
  // Without a rectangle the width equals the total, so x starts at 0 for every alignment.
  const float width = rect ? rect->CanvasRect().Size().x : total;
  // Centred, a total of 600 in a width of 720 starts at 60. A line wider than its rectangle isn't
  // wrapped or shrunk; x goes negative and it sticks out equally on both sides.
  float x = alignment == engine::Text::Align::Left    ? 0.0f
            : alignment == engine::Text::Align::Right ? width - total
                                                      : 0.5f * (width - total);
  engine::Object& self = GetObject();
  for (const Run& run : runs) {
    const engine::Vec2 anchor{0.0f, 0.5f};
    if (run.text.empty()) {
      // x is the run's left edge, so half its width is added to centre the part. The picture is a
      // shade smaller than its room and raised by 4% of the font size.
      engine::Object& star = ui_kit::Placed(self, "star", anchor, engine::Vec2(run.width * kStarSide),
                                            {x + 0.5f * run.width, 0.04f * fontSize});
      ui_kit::PictureOn(star, SharedPictures().star, ui_kit::kStarEarned);
      parts_.emplace_back(&star);
      ++stars_;
    } else {
      // A little wider than measured, so that nothing is cut at the edge.
      engine::Text& label = ui_kit::Label(self, "words", anchor, {run.width + 4.0f, fontSize * 1.3f},
                                          {x + 0.5f * run.width, 0.0f}, run.text, fontSize, colour);
      parts_.emplace_back(&label.GetObject());
    }
    x += run.width;
  }
}

StarLine& AddStarLine(engine::Object& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                      engine::Vec2 at, const std::string& text, float fontSize, engine::Vec4 colour,
                      engine::Text::Align align) {
  engine::Object& object = ui_kit::Placed(parent, name, anchor, size, at);
  auto& line = object.AddComponent<StarLine>();
  // Set before SetText, which reads them while it lays out the line.
  line.fontSize = fontSize;
  line.colour = colour;
  line.alignment = align;
  line.SetText(text);
  return line;
}

}  // namespace tilepath
