// Level files: one level as a small hand-written JSON document (the format is
// described in docs/levels.md). This is the plain data a level scene is built
// from, the reader that checks it, and the short notation for road ends
// ("R", "U1") that the files and the tools' printouts use.
//
// A level file that breaks a rule is never half loaded: the reader gives back
// nothing and one error line "FILE: PLACE: WHAT", where PLACE is a JSON
// pointer into the file (/blocks/2/roads/0/1, or / for the whole file) or,
// for text that is not JSON at all, "line L, column C".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.hpp"
#include "format/road.hpp"

namespace tilepath {

struct LevelBlock {
  engine::IVec2 cell{0};
  bool isStatic = false;
  std::vector<Road> roads;
};

enum class FieldKind : std::int32_t { Belt, Rotor, Stopper, Teleporter, WreckingBall };

struct LevelField {
  FieldKind kind = FieldKind::Stopper;
  engine::IVec2 cell{0};
  engine::IVec2 dir{0};   // belt: the grid step it carries blocks by
  std::int32_t turn = 0;  // rotor: +90 clockwise or -90 anticlockwise seen from above
  std::int32_t pair = 0;  // teleporter: the pair number, shared with its partner
  int partner = -1;       // teleporter: index in LevelFile::fields of its partner
};

struct LevelMapRoad {
  engine::IVec2 at{0};     // one step outside the grid
  engine::IVec3 entry{0};  // direction of travel into the border cell next to `at`
};

// A level's tip: one sentence shown over the board at the level's start,
// until the first swipe, and the looping picture beside it ("" for none).
struct LevelTip {
  static constexpr std::size_t kMaxLength = 120;  // bytes: four short lines on a small phone
  std::string text;
  std::string picture;  // one of kTipPictures
};

// The moves a tip can show: a finger swiping, then each field kind at work.
inline constexpr const char* kTipPictures[] = {"swipe",      "rotor",        "stopper",
                                               "teleporter", "wreckingBall", "belt"};

struct LevelFile {
  static constexpr std::int32_t kDefaultEffects = 4;
  static constexpr std::int32_t kMaxSide = 64;
  static constexpr std::int32_t kMaxEffects = 256;
  // Limits far above any real level (the shipped ones stay below a tenth of
  // each), so that a broken or hostile file cannot make the scene builder
  // take gigabytes. Blocks and fields are limited by the grid itself (one
  // per cell) and map roads by its border.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
  static constexpr std::size_t kMaxDepth = 16;       // lists and objects inside each other
  static constexpr std::size_t kMaxPieces = 8;       // road pieces on one block
  static constexpr std::size_t kMaxRoadEnds = 4096;  // road ends on all blocks together
  static constexpr std::size_t kMaxBarriers = 256;

  engine::IVec2 size{0};
  std::vector<LevelBlock> blocks;
  std::vector<LevelField> fields;
  std::vector<LevelMapRoad> mapRoads;
  // The road barriers in demolition order. When the file names none, one
  // stands on every map road, in map-road order.
  std::vector<engine::IVec2> barriers;
  std::int32_t effects = kDefaultEffects;  // connection effects made before the first frame
  std::optional<LevelTip> tip;
};

// Reads a level from `text`; `fileName` only names the file in the error.
std::optional<LevelFile> ParseLevelFile(std::string_view text, const std::string& fileName,
                                        std::string& error);
std::optional<LevelFile> LoadLevelFile(const std::string& path, std::string& error);

// The road end notation: a direction letter R, L, U or D, for the grid steps
// (1, 0), (-1, 0), (0, 1) and (0, -1), then an optional level digit 0 or 1
// (0 when left out). "U1" is (0, 1, 1).
std::optional<engine::IVec3> ParseEnd(std::string_view text);
// "R", "U1", ...: level 0 is left out. A triple that is not one of these
// ends comes out as "(x, y, z)".
std::string FormatEnd(const engine::IVec3& end);

// "belt", "rotor", "stopper", "teleporter", "wreckingBall": the names the
// files use.
const char* FieldKindName(FieldKind kind);

// Scene position of the centre of cell (x, y), on the ground plane.
inline engine::Vec3 CellCentre(const engine::IVec2& cell) {
  return {static_cast<float>(cell.x) + 0.5f, 0.0f, static_cast<float>(cell.y) + 0.5f};
}

}  // namespace tilepath
