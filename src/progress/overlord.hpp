// The player's progress for the whole run, and the save file that keeps it.
//
// "save1.dqx" in the data folder holds the progress record as CBOR: a map
// whose key "GameSaveData" holds the record's members in their order
// (score, levelSaveDatas, unlockedWorlds, firstPlay, then resetGeneration and
// levelInProgress when they are not at their defaults), each level entry a
// map whose one key "LevelSaveData" holds worldID, levelID and points. A
// second key, "Checksum", holds the CRC-32 of the CBOR of the map without it:
// a file it does not match is damaged. Files of earlier builds have no
// checksum and still load.
//
// Score against points: the points hold. Within a file the checksum covers
// both, so a checked file's score is kept as it was saved; in a file without
// a checksum a score that is not 99 + the sum of the points is worked out
// again from the points (one log line), as every merge does.
//
// "save1.dqx.last" is the save before the last one (a second link to the old
// file, made before each save replaces it): when the save file is damaged, the
// game moves it aside and falls back to that copy, so damage costs at most
// the last save.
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

// The level being played and the swipes made in it so far, one letter each
// (R, L, U, D): the board is deterministic, so playing them again rebuilds it.
struct LevelInProgress {
  std::int32_t worldID = 0;
  std::int32_t levelID = 1;
  std::string moves;
  friend bool operator==(const LevelInProgress&, const LevelInProgress&) = default;
};

struct GameSaveData {
  std::int32_t score = 99;
  std::vector<LevelSaveData> levelSaveDatas;
  std::vector<std::int32_t> unlockedWorlds{0};
  bool firstPlay = false;
  // Raised by every reset of the progress: a record of a lower generation
  // holds progress from before a reset and never comes back through a merge.
  std::int32_t resetGeneration = 0;
  std::optional<LevelInProgress> levelInProgress;
  // The worlds whose opening the menu has shown, in the order it showed
  // them. A world unlocked anywhere else (a level of it entered, another
  // game on the same folder) is in unlockedWorlds and not here until the
  // menu has shown it open. Its default is unlockedWorlds itself: a file
  // without it (of an earlier build) had every world it unlocked seen open.
  std::vector<std::int32_t> unlocksShown{0};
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
inline constexpr std::size_t kMaxMovesInProgress = 10000;

// The CRC-32 (IEEE, as zlib's) of `bytes`: it catches every flip of one to
// three bits and every burst of up to 32 bits.
std::uint32_t Crc32(std::string_view bytes);

// The encoding of the save file, on its own so that it can be tested.
std::string EncodeSaveData(const GameSaveData& data);
// The record, or nothing (with `error`) when the bytes are not a progress
// record this game could have written: larger than kMaxSaveBytes, damaged,
// nested too deep, or holding a value out of range (points 0 to kMaxPoints,
// worlds 0 to kMaxWorldID, levels 1 to kLevelsPerWorld, a score from 0 that
// a level's rise cannot carry past int32, one entry per level, each world
// shown open once). Never throws.
std::optional<GameSaveData> DecodeSaveData(std::string_view bytes, std::string& error);

// The score after a rise of `rise` points: never past the largest int32.
std::int32_t RaisedScore(std::int32_t score, std::int32_t rise);
// The progress of two games on one data folder together: every level of
// either with the better points, `mine`'s entries and worlds (unlocked, and
// shown open) in their order, then those only `theirs` has, and the score worked out again as 99 + the
// sum of the points. A record of a later reset generation wins whole (the
// other holds progress from before the reset). The level in progress is
// `mine`'s: the game saving now is the one being played.
GameSaveData MergeSaveData(const GameSaveData& mine, const GameSaveData& theirs);

class Overlord {
 public:
  Overlord() = delete;

  static inline std::unique_ptr<GameSaveData> saveData;
  static inline std::unique_ptr<MenuStateChangeData> menuChangeData;

  static constexpr const char* kFileName = "save1.dqx";

  // Writes saveData (a fresh record first, when there is none) to the save
  // file, atomically: the old file stays whole if anything fails. Under the
  // data folder's lock only: when another game on the same data folder saved
  // since this one last read or wrote the file, the two records are merged
  // first (MergeSaveData), in memory too. When the lock cannot be had within
  // lockWaitMs (another game is stuck in its save), nothing is written: the
  // progress stays in memory, the player is told once, and the next save
  // tries again. False when the record is not on disk.
  static bool Save() { return SaveWaiting(lockWaitMs); }
  static inline int lockWaitMs = 2000;
  // A swipe's save waits this long at most: while another game is stuck,
  // every swipe would wait otherwise (the level is saved at its end anyway).
  static inline int moveLockWaitMs = 20;
  // Replaces saveData with the record in the save file, or a fresh record when
  // there is no file. A file whose bytes are not a progress record is moved
  // aside as "save1.dqx.bad-<time>" (never deleted, never replacing one kept
  // earlier), with one log line, and a fresh record is used. A file that
  // cannot be read at all (no permission, a disk error) stays as it is: the
  // game plays on with a fresh record in memory and never writes over it in
  // this run; so does anything that is not a plain file (a link, a pipe, a
  // device, a folder). A damaged file gives the save before it
  // ("save1.dqx.last") when that one is whole. Starts the run's file state
  // afresh (notices, the merge's view).
  static void Load();

  // The level in progress: a swipe made in it is kept with the progress at
  // once (saved); a level entered anew starts with no moves; a level left
  // (solved, restarted, the menu) has none.
  static void RecordMove(std::int32_t worldID, std::int32_t levelID, char move);
  // Puts `level` in progress as it is now (after an undo).
  static void KeepLevelInProgress(LevelInProgress level);
  static void ClearLevelInProgress();
  // The level left in progress by the last run, offered once after a Load
  // ("" moves: nothing to offer). Taking it clears it.
  static std::optional<LevelInProgress> TakeContinueOffer();
  // The level the next level scene plays again up to where it was left: set
  // when the player takes the offer, taken by the level controller.
  static inline std::optional<LevelInProgress> resume;

  // What the player should be told about the save file, once per run and
  // kind (it could not be read, it cannot be written), and "" when there is
  // nothing new. Taking it clears it.
  static std::string TakeNotice();

  // Starts the progress afresh on the player's request: the save file is
  // kept beside itself as "save1.dqx.reset-<time>" (a free name; nothing is
  // deleted or replaced), then a fresh record is saved. `keptAs` names the
  // kept file ("" when there was none). False, with `error` and nothing
  // changed, when the old file could not be moved aside (or another game
  // holds the data folder). The fresh record's reset generation is one above
  // the old one's, so that another game that still holds the old progress
  // cannot bring it back.
  static bool ResetProgress(std::string& keptAs, std::string& error);

  // The save file's path in the running engine's data folder ("" when the run
  // has no data folder: progress then stays in memory).
  static std::string SavePath();
  static constexpr const char* kLastSaveSuffix = ".last";

 private:
  enum class Notice { Unreadable = 1, NotSaved = 2, Locked = 4 };
  static void Notify(Notice kind, std::string text);
  // Moves a file whose bytes are no progress record aside, as it is found at
  // a load or a save: where it went, or nothing (and the file is protected)
  // when it cannot be moved.
  static std::optional<std::string> KeepAside(const std::string& path, const std::string& why);
  static bool SaveWaiting(int waitMs);
  // Save's work once the data folder is locked.
  static bool SaveLocked(const std::string& path);
  // The save before the last one, when it is whole.
  static std::optional<GameSaveData> LastSave(const std::string& path);

  // Set when an unusable save file could not be read or moved aside: it is
  // then never overwritten in this run.
  static inline bool protectUnreadableFile_ = false;
  // The record this run last read from the file or wrote to it: a file that
  // holds anything else was written by another game since.
  static inline std::optional<GameSaveData> onDisk_;
  static inline std::string notice_;
  static inline std::optional<LevelInProgress> continueOffer_;
  static inline unsigned noticesGiven_ = 0;
};

}  // namespace tilepath
