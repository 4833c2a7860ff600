// How the tools name a level: from the shipped catalogue (--world W --level L),
// as a level file (FILE, with --world W and the optional move thresholds), or
// as a level code (CODE: its world and par come with it).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "format/level_file.hpp"
#include "progress/catalogue.hpp"
#include "solve/solver.hpp"

namespace app {

struct LevelChoice {
  std::optional<int> world;  // 0-based
  std::optional<int> level;  // 1-based, within the world
  std::string file;
  std::optional<int> movesTo3;
  std::optional<int> movesTo2;
};

// The options that name a level: --world, --level, --moves-to-3 and
// --moves-to-2.
std::vector<Option<LevelChoice>> LevelOptions();
// Takes a level FILE or level CODE (one at most). Returns an error, or "".
std::string TakeLevelFile(LevelChoice& choice, const std::string& file);

// True when `text` is meant as a level code rather than a file: no file of
// that name exists and it is made of a code's characters only (or holds a
// link's "level=").
bool LooksLikeLevelCode(const std::string& text);

// --content-dir DIR.
template <class T>
Option<T> ContentDirOption(std::string T::*member) {
  return Text("--content-dir", "DIR", "read the game's content (the catalogue, the levels) from DIR", member,
              "a folder");
}

// What the searching commands (solve, check) share: --content-dir,
// --max-states and --max-memory.
struct SearchArgs {
  std::string contentDir;
  tilepath::SolveOptions solve;
};
std::vector<Option<SearchArgs>> SearchOptions();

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

}  // namespace app
