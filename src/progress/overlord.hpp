// The player's progress for the whole run, and the save file that keeps it.
//
// "save1.dqx" in the data folder holds the progress record as CBOR: a map
// whose one key "GameSaveData" holds the record's members in their order
// (score, levelSaveDatas, unlockedWorlds, firstPlay), each level entry a map
// whose one key "LevelSaveData" holds worldID, levelID and points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// What a progress record of this game can hold. Real save files are a few
// kilobytes; world IDs go as far as the tools let a level file be placed
// (`play FILE --world W`), level IDs as far as a world's levels.
inline constexpr std::size_t kMaxSaveBytes = 1u << 20;
inline constexpr std::int32_t kMaxWorldID = 1000;
inline constexpr std::int32_t kMaxPoints = 3;
inline constexpr std::int32_t kFreshScore = 99;

// The encoding of the save file, on its own so that it can be tested.
std::string EncodeSaveData(const GameSaveData& data);
// The record, or nothing (with `error`) when the bytes are not a progress
// record this game could have written: larger than kMaxSaveBytes, damaged,
// nested too deep, or holding a value out of range (points 0 to kMaxPoints,
// worlds 0 to kMaxWorldID, levels 1 to kLevelsPerWorld, a score from 0 that
// a level's rise cannot carry past int32, one entry per level). Never throws.
std::optional<GameSaveData> DecodeSaveData(std::string_view bytes, std::string& error);

// The score after a rise of `rise` points: never past the largest int32.
std::int32_t RaisedScore(std::int32_t score, std::int32_t rise);
// The progress of two games on one data folder together: every level of
// either with the better points, `mine`'s entries and worlds in their order,
// then those only `theirs` has, and the score worked out again as 99 + the
// sum of the points.
GameSaveData MergeSaveData(const GameSaveData& mine, const GameSaveData& theirs);

class Overlord {
 public:
  Overlord() = delete;

  static inline std::unique_ptr<GameSaveData> saveData;
  static inline std::unique_ptr<MenuStateChangeData> menuChangeData;

  static constexpr const char* kFileName = "save1.dqx";

  // Writes saveData (a fresh record first, when there is none) to the save
  // file, atomically: the old file stays whole if anything fails. When another
  // game on the same data folder saved since this one last read or wrote the
  // file, the two records are merged first (MergeSaveData), in memory too.
  static void Save();
  // Replaces saveData with the record in the save file, or a fresh record when
  // there is no file. A file whose bytes are not a progress record is moved
  // aside as "save1.dqx.bad-<time>" (never deleted, never replacing one kept
  // earlier), with one log line, and a fresh record is used. A file that
  // cannot be read at all (no permission, a disk error) stays as it is: the
  // game plays on with a fresh record in memory and never writes over it in
  // this run. Starts the run's file state afresh (notices, the merge's view).
  static void Load();

  // What the player should be told about the save file, once per run and
  // kind (it could not be read, it cannot be written), and "" when there is
  // nothing new. Taking it clears it.
  static std::string TakeNotice();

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
  enum class Notice { Unreadable = 1, NotSaved = 2 };
  static void Notify(Notice kind, std::string text);
  // Moves a file whose bytes are no progress record aside, as it is found at
  // a load or a save; false (and the file is protected) when it cannot be.
  static bool KeepAside(const std::string& path, const std::string& why, bool loading);

  // Set when an unusable save file could not be read or moved aside: it is
  // then never overwritten in this run.
  static inline bool protectUnreadableFile_ = false;
  // The record this run last read from the file or wrote to it: a file that
  // holds anything else was written by another game since.
  static inline std::optional<GameSaveData> onDisk_;
  static inline std::string notice_;
  static inline unsigned noticesGiven_ = 0;
};

}  // namespace tilepath
