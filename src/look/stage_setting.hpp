// The stage round a level's board: each world's setting, from the ground
// the board stands on to the distant shapes and the sky behind them.
//   0 Meadow    a patchwork of fields and hedges, trees, rolling hills
//   1 Windmills tilled strips and wheat, windmills whose sails turn
//   2 Quarry    gravel, terraced cliffs of cut stone, loose blocks, peaks
//   3 Marsh     still water, mud banks, reeds that sway, lily pads
//   4 Ruins     sand and old paving, broken columns, an arch, cypresses
//   5 Harbour   the sea, a pier on piles, boats at anchor, a far shore
//
// The static scenery of a world is merged into a few meshes coloured from
// one small palette picture (each face picks its colour by a fixed texture
// coordinate), so a setting costs a handful of draw calls whatever it holds.
// The parts that move at rest (sails, reeds, boats, water) are parts of
// their own, with the motion `AmbientMotion` gives them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/render.hpp"

namespace tilepath {

// How a part of the setting moves at rest.
enum class AmbientKind {
  Still,
  Spin,  // turns about `axis` at `speed` degrees a second
  Sway,  // rocks about `axis` by `amount` degrees, `speed` times a second
  Bob,   // rises and sinks by `amount` units, `speed` times a second
  Flow,  // its texture drifts by `axis` (u, v) texture units a second
};

struct AmbientMove {
  AmbientKind kind = AmbientKind::Still;
  engine::Vec3 axis{0.0f, 1.0f, 0.0f};
  float speed = 0.0f;
  float amount = 0.0f;
  float phase = 0.0f;  // seconds
  // Above 0: the part moves in steps, this many a second, and is drawn with
  // the still setting (the backdrop's picture is drawn again at each step)
  // instead of amid it every frame. For a slow drift over much of the
  // screen, where a step is a pixel or two. Drawn amid the picture, each
  // of its pixels is tested against the picture's depth every drawn frame:
  // on 2 cores in software at 1080x1920 (bench/frames.sh), a drawn frame of
  // Harbour 3 at rest took a median 19.7 ms that way and 9.4 ms with its
  // water stepped 4 times a second into the picture; Marsh 3 24.0 and
  // 16.8 ms.
  float stepsPerSecond = 0.0f;
};

struct SettingPart {
  std::string name;
  std::shared_ptr<const engine::Mesh> mesh;
  std::shared_ptr<const engine::Texture> texture;
  engine::Vec3 at{0.0f};
  bool lit = true;
  AmbientMove move;
};

struct Setting {
  // In the scene, in the board's frame (cells from (0, 0), the board's top
  // at height 0).
  std::vector<SettingPart> parts;
  // On the camera, in its own frame: the sky far in front of it, behind
  // everything else, wide enough for any screen.
  SettingPart sky;
};

// The setting of look `biome` (0 to 5) round a board of `boardSize` cells.
// The same arguments make the same setting.
Setting MakeSetting(int biome, engine::IVec2 boardSize);

}  // namespace tilepath
