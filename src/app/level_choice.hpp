// How the tools name a level: from the shipped catalogue (--world W --level L)
// or as a level file (FILE, with --world W and the optional move thresholds).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/level_file.hpp"
#include "progress/catalogue.hpp"
#include "tools/solver.hpp"

namespace app {

struct LevelChoice {
  std::optional<int> world;  // 0-based
  std::optional<int> level;  // 1-based, within the world
  std::string file;
  std::optional<int> movesTo3;
  std::optional<int> movesTo2;
};

// Reads one of the level-naming options at args[i] (advancing i past its
// value). False when args[i] is not one of them; `error` is set when it is but
// its value is bad.
bool ReadLevelOption(const std::vector<std::string>& args, std::size_t& i, LevelChoice& choice,
                     std::string& error);

// Reads one of the options the searching commands (solve, check) share at
// args[i]: --content-dir DIR, --max-states N and --max-memory SIZE. Same
// contract as ReadLevelOption.
bool ReadSearchOption(const std::vector<std::string>& args, std::size_t& i, std::string& contentDir,
                      tilepath::SolveOptions& options, std::string& error);

// A level ready to build: its file, and catalogue records that place it.
struct ResolvedLevel {
  tilepath::WorldList list;
  tilepath::LevelFile file;
  int worldIndex = 0;
  int levelIndex = 0;  // position in the world's levels
  const tilepath::WorldData& World() const { return list.worlds[static_cast<std::size_t>(worldIndex)]; }
  const tilepath::LevelData& Level() const { return World().levels[static_cast<std::size_t>(levelIndex)]; }
};

// Looks the level up (the catalogue in `contentDir`, or the file), or says in
// `error` why it cannot.
std::unique_ptr<ResolvedLevel> ResolveLevel(const LevelChoice& choice, const std::string& contentDir,
                                            std::string& error);

// Parses a size in bytes, from 1M to 1024G: a whole number, optionally
// followed by K, M or G (powers of 1024).
bool ParseByteSize(const std::string& text, std::size_t& bytes);

// Parses a value as a whole number within [low, high].
bool ParseNumber(const std::string& text, long long low, long long high, long long& value);

}  // namespace app
