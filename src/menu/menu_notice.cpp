/*
 * Puts one message at a time on a panel at the foot of the menu, on its own canvas. While the
 * panel is hidden, each update asks the progress holder first for a notice, then for an offer to
 * continue a level, so notices go first. Either one is wrapped into a fixed set of text lines, and
 * the panel is sized to fit before it is shown. Closing hides the panel and drops the offer;
 * continuing hands the offer back to the progress holder and loads the level's scene. The scene
 * builder must set the world list, since offers are looked up in it.
 */
#include "menu/menu_notice.hpp"

#include <algorithm>
#include <utility>

#include "engine/font.hpp"
#include "engine/utf8.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"

namespace tilepath {

namespace {

// Both the labels and the wrapping use this size; if they differed, lines could overrun the panel.
constexpr float kFontSize = 46.0f;
// Over the menu and its settings, under the scene transitor's cover.
constexpr int kSortOrder = 50;
constexpr engine::Vec4 kPanelColour{0.30f, 0.14f, 0.12f, 0.96f};
constexpr engine::Vec4 kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Vec4 kHintColour{1.0f, 0.80f, 0.15f, 1.0f};
constexpr std::size_t kMaxLines = 6;
constexpr float kContinueWidth = 300.0f;
constexpr float kContinueHeight = 96.0f;

// Without a font, a character counts as 0.55 of the size: 25.3 units at size 46, so 35 characters
// fit in 900.
float Width(const std::string& text, float fontSize) {
  if (const engine::Font* font = engine::Font::Default()) return font->Measure(text, fontSize);
  return 0.55f * fontSize * static_cast<float>(engine::DecodeUtf8(text).size());  // no font: a fair guess
}

// The label ignores touches, so that a tap on the words reaches the button beneath them.
engine::Text& AddLine(engine::Object& parent, const std::string& name, const std::string& text,
                      engine::Vec4 colour) {
  engine::Object& object = parent.GetScene().CreateObject(name, &parent);
  object.AddComponent<engine::RectTransform>();
  auto& label = object.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = kFontSize;
  label.colour = colour;
  label.raycastTarget = false;
  return label;
}

}  // namespace

// Greedy: a word joins the line while the result still fits. A word wider than `width` gets a line
// to itself, unbroken, and a run of spaces counts as one.
std::vector<std::string> MenuNotice::Wrap(const std::string& text, float fontSize, float width) {
  std::vector<std::string> wrapped;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (line.empty() || Width(longer, fontSize) <= width) {
      line = longer;
    } else {
      wrapped.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) wrapped.push_back(line);
  return wrapped;
}

std::string MenuNotice::Shown() const {
  std::string shown;
  if (!panel || !panel->GetObject().ActiveSelf()) return shown;
  for (const auto& line : lines) {
    if (!line || line->text.empty()) continue;
    shown += (shown.empty() ? "" : " ") + line->text;
  }
  return shown;
}

void MenuNotice::RemapReferences(const engine::CloneMap& map) {
  map.Remap(panel);
  map.Remap(closeBtn);
  map.Remap(continueBtn);
  map.Remap(hint);
  for (auto& line : lines) map.Remap(line);
}

void MenuNotice::OnEnable() {
  if (closeBtn) {
    closeBtn->OnClick().AddListener([this] {
      if (panel) panel->GetObject().SetActive(false);
      offer_.reset();
    });
  }
  if (continueBtn) continueBtn->OnClick().AddListener([this] { Continue(); });
}

// Clears all listeners of both buttons, not just those added in OnEnable, so enabling again does
// not make a tap act twice.
void MenuNotice::OnDisable() {
  if (closeBtn) closeBtn->OnClick().RemoveAllListeners();
  if (continueBtn) continueBtn->OnClick().RemoveAllListeners();
}

void MenuNotice::Update() {
  // This component sits on the canvas object, not on the panel, so it goes on updating while the
  // panel is hidden.
  if (!panel || panel->GetObject().ActiveSelf()) return;
  const std::string text = Overlord::TakeNotice();
  if (!text.empty()) {
    Show(text);
    return;
  }
  const std::optional<LevelInProgress> offer = Overlord::TakeContinueOffer();
  // The world's ID serves as its index in the list, hence the range check; the level is found by
  // comparing IDs.
  if (!offer || !worldList || offer->worldID < 0 ||
      static_cast<std::size_t>(offer->worldID) >= worldList->worlds.size()) {
    return;
  }
  const WorldData& world = worldList->worlds[static_cast<std::size_t>(offer->worldID)];
  for (const LevelData& level : world.levels) {
    if (level.ID != offer->levelID) continue;
    offer_ = offer;
    offerScene_ = level.SceneID;
    const std::size_t moves = offer->moves.size();
    Show("Continue " + world.Name + " level " + std::to_string(level.ID) + " where you left it, after " +
             std::to_string(moves) + (moves == 1 ? " move" : " moves"),
         /*offer=*/true);
    return;
  }
}

void MenuNotice::Continue() {
  if (!offer_) return;
  // The exchange leaves `offer_` empty, so a second tap returns at the check above. The progress
  // is handed over before the load is requested, ready for the level scene.
  Overlord::resume = std::exchange(offer_, std::nullopt);
  if (panel) panel->GetObject().SetActive(false);
  if (SceneTransitor* transitor = SceneTransitor::instance()) {
    transitor->LoadScene(offerScene_);
  } else {
    engine::Engine::Current().LoadSceneAsync(offerScene_)->AllowActivation();
  }
}

void MenuNotice::Show(const std::string& text, bool offer) {
  if (continueBtn) continueBtn->GetObject().SetActive(offer);
  if (hint) {
    hint->text = offer ? "Tap elsewhere to close" : "Tap to close";
    // With an offer the hint moves left, clear of the Continue button on the right.
    hint->alignment = offer ? engine::Text::Align::Left : engine::Text::Align::Centre;
  }
  if (!offer) offer_.reset();
  const std::vector<std::string> wrapped = Wrap(text, kFontSize, lineWidth);
  const std::size_t count = std::min({wrapped.size(), lines.size(), kMaxLines});
  // Two lines give 80 + 124 + 56 = 260 units for a notice, or 80 + 124 + 116 = 320 with the
  // button.
  const float height = 2.0f * padding + static_cast<float>(count) * lineHeight +
                       (offer ? kContinueHeight + 0.5f * padding : hintHeight);
  // The middle is raised by half the height, so the panel's foot stays at `bottomMargin` however
  // many lines there are.
  panel->Place({0.5f, 0.0f}, {lineWidth + 2.0f * padding, height}, {0.0f, bottomMargin + 0.5f * height});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    engine::Text* line = lines[i].Get();
    if (!line) continue;
    // Spare lines are emptied, or words of an earlier, longer message would remain.
    line->text = i < count ? wrapped[i] : std::string{};
    auto* rect = line->GetComponent<engine::RectTransform>();
    // Measured down from the panel's top: the first line's middle is at -40 - 31 = -71, the
    // second's at -133.
    rect->Place({0.5f, 1.0f}, {lineWidth, lineHeight},
                {0.0f, -padding - (static_cast<float>(i) + 0.5f) * lineHeight});
  }
  panel->GetObject().SetActive(true);
}

MenuNotice& AddMenuNotice(engine::Scene& scene) {
  engine::Object& root = scene.CreateObject("Notice");
  root.AddComponent<engine::Canvas>().sortOrder = kSortOrder;
  auto& notice = root.AddComponent<MenuNotice>();

  engine::Object& panel = scene.CreateObject("Notice panel", &root);
  notice.panel = &panel.AddComponent<engine::RectTransform>();
  auto& background = panel.AddComponent<engine::Image>();
  background.colour = kPanelColour;
  background.cornerRadius = 28.0f;
  notice.closeBtn = &panel.AddComponent<engine::Button>();
  for (std::size_t i = 0; i < kMaxLines; ++i) {
    engine::Text& line = AddLine(panel, "Line " + std::to_string(i + 1), "", kTextColour);
    line.alignment = engine::Text::Align::Left;
    notice.lines.emplace_back(&line);
  }
  engine::Text& hint = AddLine(panel, "Hint", "Tap to close", kHintColour);
  hint.fontSize = 40.0f;
  hint.GetComponent<engine::RectTransform>()->Place({0.5f, 0.0f}, {notice.lineWidth, notice.hintHeight},
                                                    {0.0f, notice.padding * 0.5f + notice.hintHeight * 0.5f});
  notice.hint = &hint;
  // The offer's button, at the panel's right foot beside the hint.
  engine::Object& button = scene.CreateObject("Continue", &panel);
  // The button covers 20 to 116 units above the panel's foot, which leaves 40 units between it and
  // the last line of the message.
  button.AddComponent<engine::RectTransform>().Place(
      {1.0f, 0.0f}, {kContinueWidth, kContinueHeight},
      {-notice.padding - 0.5f * kContinueWidth, notice.padding * 0.5f + 0.5f * kContinueHeight});
  auto& face = button.AddComponent<engine::Image>();
  face.colour = kHintColour;
  face.cornerRadius = 20.0f;
  notice.continueBtn = &button.AddComponent<engine::Button>();
  engine::Text& label = AddLine(button, "Label", "Continue", kPanelColour);
  label.GetComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {kContinueWidth, kContinueHeight},
                                                     {0.0f, 0.0f});
  button.SetActive(false);
  panel.SetActive(false);
  return notice;
}

}  // namespace tilepath
