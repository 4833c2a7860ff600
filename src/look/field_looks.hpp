// How the things on a board look, beyond the world's own blocks and plate:
// the special fields, a rock's boulder, the bolts of a fixed block, the map
// roads' ground and the barriers. The same in every world; everything that
// tells one field from another has its own shape as well as its colour.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"
#include "look/road_mesh.hpp"

namespace tilepath {

// Colours that are the same in every world.
inline constexpr engine::Vec4 kBoltColour{0.80f, 0.82f, 0.86f, 1.0f};
inline constexpr engine::Vec4 kPaintWhite{0.97f, 0.97f, 0.95f, 1.0f};
inline constexpr engine::Vec4 kPadColour{0.13f, 0.13f, 0.15f, 1.0f};
inline constexpr engine::Vec4 kClockwiseColour{0.96f, 0.60f, 0.16f, 1.0f};
inline constexpr engine::Vec4 kAnticlockwiseColour{0.22f, 0.62f, 0.86f, 1.0f};
inline constexpr engine::Vec4 kStopperColour{0.84f, 0.20f, 0.17f, 1.0f};
inline constexpr engine::Vec4 kCraterColour{0.30f, 0.28f, 0.27f, 1.0f};
inline constexpr engine::Vec4 kBallColour{0.17f, 0.17f, 0.20f, 1.0f};
inline constexpr engine::Vec4 kChainColour{0.42f, 0.43f, 0.47f, 1.0f};
inline constexpr engine::Vec4 kBeltFrameColour{0.30f, 0.31f, 0.35f, 1.0f};
inline constexpr engine::Vec4 kBoulderColour{0.58f, 0.55f, 0.52f, 1.0f};
// Shadows: black, see-through; their textures shape them.
inline constexpr engine::Vec4 kBridgeShadow{1.0f, 1.0f, 1.0f, 0.6f};
inline constexpr engine::Vec4 kContactShadow{1.0f, 1.0f, 1.0f, 0.5f};
inline constexpr engine::Vec4 kBallShadow{1.0f, 1.0f, 1.0f, 0.75f};

// Where the fields' tops lie: just above the board.
inline constexpr float kFieldHeight = 0.03f;
// The wrecking ball, resting on its object's origin, and its chain above it.
inline constexpr float kBallRadius = 0.3f;
inline constexpr float kChainLength = 9.7f;
// The height from which a falling ball is seen whole over the board.
inline constexpr float kSeenFalling = 1.0f;

// A belt's surface, across and along its cell. Its chevrons run in two
// lanes, one each side of the middle, where a bridge's deck (girder and
// rails) seen from the camera lies over a belt behind it: the lanes stay in
// sight beside it.
inline constexpr engine::Vec2 kBeltSize{0.8f, 0.94f};
inline constexpr float kBeltLaneInner = kRoadWidth * 0.5f + 0.05f;
inline constexpr float kBeltLaneOuter = 0.375f;

std::shared_ptr<const engine::Texture> BeltTexture();
std::shared_ptr<const engine::Texture> StripeTexture();
std::shared_ptr<const engine::Texture> HazardTexture();
std::shared_ptr<const engine::Texture> CrackTexture();
std::shared_ptr<const engine::Texture> BallShadowTexture();

// Teleporter pairs: each its own colour and its own symbol.
engine::Vec4 PairColour(int pair);

std::shared_ptr<const engine::Mesh> BoltsMesh(float top);
std::shared_ptr<const engine::Mesh> BoulderMesh(float ground);
std::shared_ptr<const engine::Mesh> BeltFrameMesh();
std::shared_ptr<const engine::Mesh> RotorDiscMesh();
std::shared_ptr<const engine::Mesh> RotorArrowsMesh(bool clockwise);
std::shared_ptr<const engine::Mesh> StopperMesh();
std::shared_ptr<const engine::Mesh> StopperMarkMesh();
// A little stop sign on a post at the cell's front corner, higher than any
// tile: it still shows when a tile rests on the stopper and hides its pad.
// `plate` draws the sign's red face and post, `mark` its white band.
std::shared_ptr<const engine::Mesh> StopperPostMesh();
std::shared_ptr<const engine::Mesh> StopperPostMarkMesh();
std::shared_ptr<const engine::Mesh> TeleporterPadMesh();
std::shared_ptr<const engine::Mesh> TeleporterRingMesh();
std::shared_ptr<const engine::Mesh> TeleporterSymbolMesh(int pair);
// The wrecking ball's field: a cracked crater in a ring of hazard stripes,
// with the ball's shadow in its middle.
std::shared_ptr<const engine::Mesh> CraterMesh();
std::shared_ptr<const engine::Mesh> HazardRingMesh();
std::shared_ptr<const engine::Mesh> BallShadowMesh();
std::shared_ptr<const engine::Mesh> BallMesh();
std::shared_ptr<const engine::Mesh> ChainMesh();
// The raised ground a map road runs on, from the board's edge out through
// its cell, at `top`.
std::shared_ptr<const engine::Mesh> MapRoadGroundMesh(bool alongX, float top);
// A barrier's two posts and its striped bar, across a road along x
// (`acrossX` false) or along z, standing on `ground`.
std::shared_ptr<const engine::Mesh> BarrierPostsMesh(bool acrossX, float ground);
std::shared_ptr<const engine::Mesh> BarrierBarMesh(bool acrossX, float ground);

// On a wrecking ball's shadow: the shadow darkens and spreads as the ball
// comes down onto its field, and fades back as it rises; faint while the
// ball hangs out of sight, so the spot still reads as dangerous.
class BallShadow : public engine::ComponentOf<BallShadow> {
 public:
  engine::Ref<engine::Object> ball;  // its height above the shadow's object drives the shadow
  float restHeight = 10.0f;

 protected:
  void Update() override;

 private:
  float shownHeight_ = -1.0f;
};

}  // namespace tilepath
