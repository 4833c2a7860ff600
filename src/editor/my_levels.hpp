// The player's own levels: ordinary level files (docs/levels.md) in the
// folder "levels" of the data folder, written atomically like the save. The
// first line of each is a comment naming the world it was made for and its
// proven par ("// made in the editor: world 2, par 5"), which a level file
// may hold anywhere; the best stars earned on each are kept in the
// preferences under "myLevel.NAME".
//
// The folder is read as hostile input: at most kMaxMyLevels files, each
// through the level file reader; a file that cannot be read is left where
// it is and named in one message, and the others are listed all the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/level_file.hpp"

namespace tilepath {

struct MyLevel {
  std::string path;  // the file
  std::string name;  // its name without ".json": "1", "2", ...
  LevelFile level;
  std::int32_t world = 0;
  std::int32_t movesTo3 = 0;  // 0: not proven when it was saved
  std::int32_t movesTo2 = 0;
  std::int32_t best = 0;  // stars earned on it, 0 to 3
};

struct MyLevelList {
  std::vector<MyLevel> levels;  // by number
  std::string message;          // "" or the one line about the files that could not be read
};

inline constexpr std::size_t kMaxMyLevels = 200;

// The folder of the player's levels in `dataFolder`.
std::string MyLevelsFolder(const std::string& dataFolder);

// Every level in the folder (none when there is no folder).
MyLevelList ListMyLevels(const std::string& dataFolder);

// Writes `level` as a level file: over `path` when it names a file of the
// folder, else under the next free number. The path written, or nothing and
// one sentence in `error`; nothing else changes when it fails.
std::optional<std::string> SaveMyLevel(const std::string& dataFolder, const std::string& path,
                                       const LevelFile& level, std::int32_t world, std::int32_t movesTo3,
                                       std::string& error);

// The comment line's world and par, from a level file's text.
void ReadMyLevelNote(const std::string& text, std::int32_t& world, std::int32_t& movesTo3);

// The preferences' key of a level's best stars.
std::string MyLevelStarsKey(const std::string& name);

}  // namespace tilepath
