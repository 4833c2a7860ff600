// Small builders for the screens made in code: placed rectangles, labels,
// text and icon buttons and pictures on a canvas, in the canvas's layout
// units (the game's screens are 1080 units wide). A button is at least 130
// units on its short side: 47 CSS pixels on a 390-pixel-wide phone.
//
// Two kinds of builder: Placed, Stretched, Label, TextButton and IconButton
// create a child of `parent`, with its rectangle; Fill, PictureOn and TextOn
// add what is drawn to an object that exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"

namespace tilepath::ui_kit {

inline constexpr float kMinButtonSide = 130.0f;
inline constexpr engine::Vec4 kPanel{0.10f, 0.13f, 0.18f, 0.96f};
inline constexpr engine::Vec4 kButton{0.96f, 0.74f, 0.25f, 1.0f};
inline constexpr engine::Vec4 kQuietButton{0.24f, 0.29f, 0.39f, 1.0f};
inline constexpr engine::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Dark text: the labels of gold buttons, the shadow of a white label.
inline constexpr engine::Vec4 kInk{0.10f, 0.10f, 0.12f, 1.0f};
inline constexpr engine::Vec4 kGold{1.0f, 0.80f, 0.15f, 1.0f};
// The one star style of every screen: an earned star is the star picture in
// gold, a missing one the star's outline in pale white (on the panels'
// dark blue), and a star in a line of text is the gold picture (StarLine).
inline constexpr engine::Vec4 kStarEarned = kGold;
inline constexpr engine::Vec4 kStarMissing{1.0f, 1.0f, 1.0f, 0.5f};
// The glow over a button chosen with the keys.
inline constexpr engine::Vec4 kFocus{1.0f, 1.0f, 1.0f, 0.28f};

engine::Object& Placed(engine::Object& parent, const std::string& name, engine::Vec2 anchor,
                       engine::Vec2 size, engine::Vec2 at);
engine::Object& Stretched(engine::Object& parent, const std::string& name,
                          engine::Vec2 marginMin = engine::Vec2(0.0f),
                          engine::Vec2 marginMax = engine::Vec2(0.0f));
engine::Image& Fill(engine::Object& object, engine::Vec4 colour, float cornerRadius = 0.0f);
engine::Image& PictureOn(engine::Object& object, std::shared_ptr<const engine::Texture> picture,
                         engine::Vec4 colour = kWhite);
engine::Text& TextOn(engine::Object& object, const std::string& text, float fontSize,
                     engine::Vec4 colour = kWhite, engine::Text::Align align = engine::Text::Align::Centre);
engine::Text& Label(engine::Object& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                    engine::Vec2 at, const std::string& text, float fontSize, engine::Vec4 colour = kWhite,
                    engine::Text::Align align = engine::Text::Align::Centre);
// A rounded button with a centred label; its label is returned through
// `label` when asked for.
engine::Button& TextButton(engine::Object& parent, const std::string& name, const std::string& text,
                           engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 at,
                           engine::Vec4 colour = kButton, engine::Text** label = nullptr);
// A rounded quiet button with a white picture on it; the picture's Image is
// returned through `icon` when asked for.
engine::Button& IconButton(engine::Object& parent, const std::string& name, engine::Vec2 anchor,
                           engine::Vec2 size, engine::Vec2 at, std::shared_ptr<const engine::Texture> picture,
                           engine::Image** icon = nullptr);

// `text` cut at spaces into lines no wider than `width` at `fontSize` (in
// layout units), measured with the game's font (estimated without one).
std::vector<std::string> WrapText(const std::string& text, float fontSize, float width);

}  // namespace tilepath::ui_kit
