// Levels that are the same puzzle: one is another turned by quarter turns or
// mirrored. The key of a level is the same text for all eight of its turned
// and mirrored copies, and different for different puzzles, so a set of keys
// finds repeats.
#pragma once

#include <string>

#include "format/level_file.hpp"

namespace tilepath {

// One of the eight symmetries of the square: 0 to 3 quarter turns, then a
// mirror across the vertical axis when `mirror`. A board of W x H becomes one
// of H x W under an odd number of quarter turns.
struct BoardSymmetry {
  int quarterTurns = 0;
  bool mirror = false;
};

// The level as it looks after the symmetry: every cell, map road, road end,
// belt direction and barrier moved with it, and each rotor's turn reversed by
// a mirror. The copy plays exactly as the original seen in a mirror or
// turned.
LevelFile TransformLevel(const LevelFile& level, const BoardSymmetry& symmetry);

// The same text for a level and each of its eight copies: the least of their
// sorted descriptions (blocks, fields and map roads by cell; road pieces and
// their ends in order; a teleporter by its partner's cell, not its number).
// Tips, barriers and effects are not part of the puzzle.
std::string PuzzleKey(const LevelFile& level);

}  // namespace tilepath
