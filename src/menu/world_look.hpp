// A world's look as the menu shows it behind the world's panel: its sky, the
// distant shapes and the ground of its setting; and, a picture of its own
// shown where nothing stands over it (a locked world's preview, the opening),
// a small board of its tiles in its own colours, a road across them. Painted
// by code from the world's colours (look/biomes.hpp).
//   0 Meadow    rolling hills, round trees, a patchwork of fields
//   1 Windmills windmills on a low ridge, tilled strips and wheat
//   2 Quarry    peaks behind terraced cliffs, gravel
//   3 Marsh     reeds on mud banks, still water, lily pads
//   4 Ruins     broken columns, an arch, cypresses, old paving
//   5 Harbour   a far shore and a lighthouse, boats, the sea, a pier
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.hpp"
#include "engine/render.hpp"

namespace tilepath {

// The picture's size, in pixels and in the menu's layout units (a world
// panel is kMenuWidth wide; the picture is taller than the panel of any
// phone up to 9:22 held upright, so that it covers one held either way, its
// middle on the panel's middle).
inline constexpr int kWorldLookPixels[2] = {360, 767};
inline constexpr float kWorldLookUnits[2] = {1080.0f, 2300.0f};
// The horizon, in layout units above the picture's middle.
inline constexpr float kWorldLookHorizon = 230.0f;
// Where the small board's middle lies, in layout units from the picture's
// middle, and its size: the lock of a world not open yet stands on it.
inline constexpr float kWorldLookBoardY = -150.0f;
inline constexpr float kWorldLookBoardSize[2] = {560.0f, 380.0f};
// The board's picture: the plate, its rim, the map roads and its shadow, in
// pixels and units (at the look's scale); its middle lies this far under the
// plate's.
inline constexpr int kWorldBoardPixels[2] = {240, 160};
inline constexpr float kWorldBoardUnits[2] = {720.0f, 480.0f};
inline constexpr float kWorldBoardDrop = 40.0f;

// The look of the world with identifier `worldID` (worlds past the sixth
// reuse the looks in turn). Painted the first time it is shown, once per run.
std::shared_ptr<const engine::Texture> WorldLookPicture(int worldID);

// The same picture's pixels, painted now (RGBA, rows from the top).
std::vector<std::uint8_t> PaintWorldLook(int worldID);

// The small board of the world's look, on a clear ground (its shadow
// translucent), and its pixels painted now.
std::shared_ptr<const engine::Texture> WorldBoardPicture(int worldID);
std::vector<std::uint8_t> PaintWorldBoard(int worldID);

}  // namespace tilepath
