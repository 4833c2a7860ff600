// The player's progress for the whole run, and the save file that keeps it.
//
// "save1.dqx" in the data folder holds the progress record as CBOR: a map
// whose one key "GameSaveData" holds the record's members in their order
// (score, levelSaveDatas, unlockedWorlds, firstPlay), each level entry a map
// whose one key "LevelSaveData" holds worldID, levelID and points.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilepath {

struct LevelSaveData {
  LevelSaveData(std::int32_t worldID, std::int32_t levelID, std::int32_t points)
      : worldID(worldID), levelID(levelID), points(points) {}
  std::int32_t worldID;
  std::int32_t levelID;
  std::int32_t points;
  friend bool operator==(const LevelSaveData&, const LevelSaveData&) = default;
};

struct GameSaveData {
  std::int32_t score = 99;
  std::vector<LevelSaveData> levelSaveDatas;
  std::vector<std::int32_t> unlockedWorlds{0};
  bool firstPlay = false;
  friend bool operator==(const GameSaveData&, const GameSaveData&) = default;
};

// What level scenes changed since the menu last showed the progress.
struct MenuStateChangeData {
  explicit MenuStateChangeData(std::int32_t lastScore) : lastScore(lastScore) {}
  std::int32_t lastScore;
  std::vector<LevelSaveData> levelSaveDatas;
};

// The encoding of the save file, on its own so that it can be tested.
std::string EncodeSaveData(const GameSaveData& data);
// The record, or nothing (with `error`) when the bytes are not a progress record.
std::optional<GameSaveData> DecodeSaveData(const std::string& bytes, std::string& error);

class Overlord {
 public:
  Overlord() = delete;

  static inline std::unique_ptr<GameSaveData> saveData;
  static inline std::unique_ptr<MenuStateChangeData> menuChangeData;

  static constexpr const char* kFileName = "save1.dqx";

  // Writes saveData (a fresh record first, when there is none) to the save
  // file, atomically: the old file stays whole if anything fails.
  static void Save();
  // Replaces saveData with the record in the save file, or a fresh record when
  // there is no file. A file that cannot be read or is not a progress record is
  // moved aside as "save1.dqx.bad-<time>" (never deleted), with one log line,
  // and a fresh record is used.
  static void Load();

  // Starts the progress afresh on the player's request: the save file is
  // kept beside itself as "save1.dqx.reset-<time>" (a free name; nothing is
  // deleted or replaced), then a fresh record is saved. `keptAs` names the
  // kept file ("" when there was none). False, with `error` and nothing
  // changed, when the old file could not be moved aside.
  static bool ResetProgress(std::string& keptAs, std::string& error);

  // The save file's path in the running engine's data folder ("" when the run
  // has no data folder: progress then stays in memory).
  static std::string SavePath();

 private:
  // Set when an unusable save file could not be moved aside: it is then never
  // overwritten in this run.
  static inline bool protectUnreadableFile_ = false;
};

}  // namespace tilepath
