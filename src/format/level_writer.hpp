// Writes a level as a level file (docs/levels.md), laid out as the shipped
// files are: one block, field or map road a line. Reading the text back with
// ParseLevelFile gives the same level.
#pragma once

#include <string>

#include "format/level_file.hpp"

namespace tilepath {

// The file's text for `level`. `comment`, when not empty, becomes the file's
// first line ("// " and the comment; line breaks in it become spaces).
// Barriers and effects are written only where they differ from what the
// reader assumes without them.
std::string LevelFileText(const LevelFile& level, const std::string& comment = "");

}  // namespace tilepath
