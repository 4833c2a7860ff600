// The drawn roads of a block or a map road: asphalt with white edge lines
// and a dashed centre line. A piece through two opposite edges is a straight
// road, one through two neighbouring edges a curve, one with three or four
// ends a junction, and one with a single end stops short of the cell's
// centre behind a white bar. Level-1 roads are bridges at kBridgeHeight with
// rails and a pillar; a piece joining the two levels is a ramp. All of it is
// one mesh wearing RoadTexture(): the markings and a few plain colours are in
// the texture, so a tint recolours the whole road.
#pragma once

#include <memory>
#include <vector>

#include "engine/render.hpp"
#include "format/level_file.hpp"
#include "look/biomes.hpp"

namespace tilepath {

// Road strips: their width across the road and their thickness.
inline constexpr float kRoadWidth = 0.34f;
inline constexpr float kRoadThickness = 0.035f;
inline constexpr float kDeckThickness = 0.07f;  // a bridge's deck

// How far from its cell's centre a road runs towards an edge: a block's
// level-0 roads end at its tile's edge, so two neighbours' strips meet where
// the tiles do; bridges and map roads run to the cell's edge.
inline constexpr float kTileReach = kTileSize * 0.5f;
inline constexpr float kMapRoadReach = 0.5f;

// The mesh of `roads` in the block's own frame (cell centre at the origin),
// the level-0 roads lying at height `ground` and reaching `reach` out.
std::shared_ptr<const engine::Mesh> MakeRoadMesh(const std::vector<Road>& roads,
                                                 float ground = kBlockBaseHeight, float reach = kTileReach);

// The soft shadow the bridges of `roads` cast onto their block, to be drawn
// see-through with ShadowTexture(); nullptr when there are no bridges.
std::shared_ptr<const engine::Mesh> MakeRoadShadowMesh(const std::vector<Road>& roads,
                                                       float ground = kBlockBaseHeight,
                                                       float reach = kTileReach);

std::shared_ptr<const engine::Texture> RoadTexture();
std::shared_ptr<const engine::Texture> ShadowTexture();
// A soft-edged square of shade (on a plane of texture coordinates 0 to 1),
// for the shadow a block casts round its foot.
std::shared_ptr<const engine::Texture> ContactShadowTexture();

}  // namespace tilepath
