// Writes a level as the text of a level file (docs/levels.md), laid out as
// the hand-written files are: one line per block, field and map road. The
// same level always gives the same bytes, so generated files can be compared
// byte for byte.
#pragma once

#include <string>

#include "format/level_file.hpp"

namespace tilepath {

// The file's text. `comment` (one line, without the slashes; may be empty)
// goes first as a `//` line. Barriers are written only when they are not the
// default of one on every map road, effects only when not the default.
std::string WriteLevelFile(const LevelFile& level, const std::string& comment = "");

}  // namespace tilepath
