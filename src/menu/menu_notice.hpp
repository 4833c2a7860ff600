// A short message to the player at the foot of the menu: what became of the
// save file when it could not be read or cannot be written (the progress
// holder's notice). It appears as soon as there is one, over the menu on a
// canvas of its own, and goes when tapped; each notice is shown once. After
// them, once a run, the offer to continue the level the last run left in
// progress: its Continue button plays the level again up to where it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/object.hpp"
#include "engine/ui.hpp"
#include "progress/catalogue.hpp"
#include "progress/overlord.hpp"

namespace tilepath {

class MenuNotice : public engine::ComponentOf<MenuNotice> {
 public:
  // The notice itself, hidden while there is nothing to say; a tap anywhere
  // on it closes it.
  engine::Ref<engine::RectTransform> panel;
  engine::Ref<engine::Button> closeBtn;
  // Shown with the offer only, over the panel.
  engine::Ref<engine::Button> continueBtn;
  engine::Ref<engine::Text> hint;
  const WorldList* worldList = nullptr;
  // The message's lines, top down; a longer message loses its last words.
  std::vector<engine::Ref<engine::Text>> lines;
  float lineWidth = 900.0f;  // canvas units
  float lineHeight = 62.0f;
  float padding = 40.0f;
  float hintHeight = 56.0f;  // "Tap to close" under the message
  float bottomMargin = 40.0f;

  // The message on screen, its lines joined by spaces; "" while hidden.
  std::string Shown() const;
  // `text` in lines no wider than `width` at `fontSize` (canvas units),
  // broken at spaces.
  static std::vector<std::string> Wrap(const std::string& text, float fontSize, float width);

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(const std::string& text, bool offer = false);
  void Continue();

  std::int32_t offerScene_ = -1;
  std::optional<LevelInProgress> offer_;
};

// Adds the notice to the menu scene being built, hidden.
MenuNotice& AddMenuNotice(engine::Scene& scene);

}  // namespace tilepath
