// The catalogue of worlds and levels: which levels exist, in which order and
// scenes, what unlocks them and how many moves earn how many points. It is
// content (content/catalogue.json), read once at start and never changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilepath {

struct LevelData {
  std::int32_t ID = 0;       // number within its world, from 1
  std::int32_t SceneID = 0;  // scene index of the scene that holds the level
  std::int32_t pointsToUnlock = 0;
  std::int32_t movesTo3 = 0;
  std::int32_t movesTo2 = 0;
  std::string file;  // the level file, relative to the content folder
};

struct WorldData {
  std::int32_t ID = 0;  // position in WorldList::worlds
  std::string Name;
  std::int32_t ScoreToUnlock = 0;
  std::vector<LevelData> levels;
};

struct WorldList {
  std::vector<WorldData> worlds;
};

struct SceneIndex {
  static constexpr std::int32_t Menu = 0;
};

constexpr int kLevelsPerWorld = 12;

// Limits far above the shipped catalogue (11 kB, nesting 5 deep), the same
// as a level file's, so that a broken file costs neither time nor memory.
constexpr std::size_t kMaxCatalogueBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxCatalogueDepth = 16;

// 3 points for at most movesTo3 moves, else 2 for at most movesTo2, else 1.
std::int32_t PointsFor(const LevelData& level, std::int32_t moves);
// The move budget shown for `moves`: movesTo3, movesTo2, or -1 (unlimited).
std::int32_t NextThreshold(const LevelData& level, std::int32_t moves);

// Reads and checks a catalogue: worlds in order, each with its name,
// scoreToUnlock and exactly twelve levels (file, pointsToUnlock, movesTo3,
// movesTo2, with movesTo3 <= movesTo2). IDs and scene indices follow from the
// order (the menu is scene 0, then every level in catalogue order). Nothing,
// with one clear `error` "FILE: PLACE: WHAT" (as a level file's), for a
// catalogue that breaks these rules or the limits above.
std::optional<WorldList> ParseCatalogue(const std::string& text, const std::string& fileName,
                                        std::string& error);
std::optional<WorldList> LoadCatalogue(const std::string& path, std::string& error);

// The level held by scene `sceneID`, or nullptr.
const LevelData* FindLevelByScene(const WorldList& list, std::int32_t sceneID,
                                  const WorldData** world = nullptr);

}  // namespace tilepath
