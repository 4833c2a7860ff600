// The six world looks (biomes): for each world the mesh of a block's base, of
// a block's second part, of the board plate, and the world's colours. They
// differ in shape and in lightness, not only in hue:
//   0 Meadow    soft rounded tiles with an inlay on an island of grass
//   1 Windmills crates with cut corners and a raised rim on an octagonal field
//   2 Quarry    dressed stone with a top slab on a terraced stone plate
//   3 Marsh     round lily pads with a ring on a low, very round plate
//   4 Ruins     carved plinths with corner studs on a floor of single tiles
//   5 Harbour   strapped cargo crates on a plank pier standing in the sea
//
// Every look keeps to the same heights, so that the roads (drawn once per
// block, never swapped) sit on any of them: a block's base reaches
// kTileTop, its second part at most kBlockBaseHeight, where the level-0 roads
// lie. A board plate's top is at height 0 in its own frame, centred on the
// board; its texture coordinates are the grid's cell coordinates.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/render.hpp"
#include "look/biome_colours.hpp"

namespace tilepath {

inline constexpr int kBiomeCount = 6;

// Heights, in scene units above the board's top.
inline constexpr float kTileTop = 0.2f;           // the top of a block's base
inline constexpr float kBlockBaseHeight = 0.24f;  // a movable block's top: its level-0 roads lie here
inline constexpr float kRoadLevelHeight = 0.5f;   // a level-1 road is this much above a movable one
// Static blocks are drawn lower: their base and second part squashed to this
// share of the height.
inline constexpr float kStaticScale = 0.5f;
inline constexpr float kStaticBlockHeight = kTileTop * kStaticScale;
// Bridges (level-1 roads) run at one height over every block, so that they
// join from block to block.
inline constexpr float kBridgeHeight = kBlockBaseHeight + kRoadLevelHeight;
// The footprint of a block's base (cells are 1 wide).
inline constexpr float kTileSize = 0.92f;

struct Biome {
  std::string name;
  std::shared_ptr<const engine::Mesh> blockBase;
  std::shared_ptr<const engine::Mesh> blockActive;
  std::shared_ptr<const engine::Mesh> board;
  BiomeColours colours;
};

// The look of the world with identifier `worldID` (worlds past the sixth
// reuse the looks in turn).
int BiomeIndex(int worldID);

// Look `index` (0 to 5) for a board of `boardSize` cells. The block meshes
// are made once and shared by every call.
Biome MakeBiome(int index, engine::IVec2 boardSize);
std::vector<Biome> MakeBiomes(engine::IVec2 boardSize);

// The grid drawn over a board's cells (and not over the rim round them): a
// faint frame round every cell, see-through between the frames. The mesh
// lies just above the plate, its texture coordinates in cells.
std::shared_ptr<const engine::Mesh> GridMesh(engine::IVec2 boardSize);
std::shared_ptr<const engine::Texture> GridTexture();
inline constexpr engine::Vec4 kGridColour{0.0f, 0.0f, 0.0f, 0.3f};
// The texture of a static block: rough, weathered grain.
std::shared_ptr<const engine::Texture> RoughTexture();

}  // namespace tilepath
