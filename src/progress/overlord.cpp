/*
 * Turns the player's progress into checksummed CBOR and back, merges two such records, and runs
 * the load, save and reset of the save file on static state. Load decodes the file into saveData
 * and keeps a second copy in onDisk_. A later save takes the folder's lock, reads the file again,
 * merges it in when it differs from onDisk_, keeps the old file as the ".last" copy and then
 * replaces it. ResetProgress takes the lock itself and goes straight to SaveLocked, which expects
 * a lock already held and a saveData that is not null. Failures go to the log, and many also
 * become a notice that waits for TakeNotice.
 */
#include "progress/overlord.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/json_guard.hpp"
#include "engine/json_read.hpp"
#include "engine/log.hpp"
#include "progress/catalogue.hpp"

namespace tilepath {

namespace {

using Json = nlohmann::ordered_json;

// The record nests five deep (root, record, list, entry, entry's members).
constexpr int kMaxSaveDepth = 8;
// Leaves room for one more level's rise: 2147483647 - 3 = 2147483644, so a score read from a file
// plus kMaxPoints still fits an int32.
constexpr std::int32_t kMaxScore = std::numeric_limits<std::int32_t>::max() - kMaxPoints;

// Gives nullptr both for a missing key and for an `object` that is no map, so lookups can be
// chained before the types are checked. The pointer leads into `object` and is good only as long
// as that lives unchanged.
const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// `value` as a whole number from `low` to `high`; false with `error` naming
// `what` otherwise.
bool ReadInt(const Json* value, std::int32_t low, std::int32_t high, const std::string& what,
             std::int32_t& out, std::string& error) {
  // A null `value` is a key Member did not find; it ends in the same message as a number of the
  // wrong kind or range. `out` is written only on success.
  const std::optional<std::int32_t> number = value ? engine::Int32Of(*value) : std::nullopt;
  if (!number || *number < low || *number > high) {
    error = what + " is missing or not a whole number from " + std::to_string(low) + " to " +
            std::to_string(high);
    return false;
  }
  out = *number;
  return true;
}

// Checks the members one after another and stops at the first bad one. The record is built in a
// local, so a caller gets a whole record or nothing. Keys it does not ask for are passed over.
// `error` has to be empty on entry, because the level in progress tests it to see whether ReadInt
// has already given a reason.
std::optional<GameSaveData> FromJson(const Json& root, std::string& error) {
  const Json* record = Member(root, "GameSaveData");
  if (!record || !record->is_object()) {
    error = "the root is not a progress record";
    return std::nullopt;
  }
  GameSaveData data;
  if (!ReadInt(Member(*record, "score"), 0, kMaxScore, "score", data.score, error)) return std::nullopt;

  const Json* levels = Member(*record, "levelSaveDatas");
  if (!levels || !levels->is_array()) {
    error = "levelSaveDatas is missing or not a list";
    return std::nullopt;
  }
  // One entry per (world, level) is a rule the rest relies on: ScoreOfPoints adds up every entry,
  // so a repeated level would count twice, and MergeSaveData raises only the first match it finds.
  std::set<std::pair<std::int32_t, std::int32_t>> seen;
  for (const Json& entry : *levels) {
    const Json* level = Member(entry, "LevelSaveData");
    if (!level || !level->is_object()) {
      error = "a level entry is not a LevelSaveData record";
      return std::nullopt;
    }
    std::int32_t world = 0;
    std::int32_t id = 0;
    std::int32_t points = 0;
    if (!ReadInt(Member(*level, "worldID"), 0, kMaxWorldID, "a level's worldID", world, error) ||
        !ReadInt(Member(*level, "levelID"), 1, kLevelsPerWorld, "a level's levelID", id, error) ||
        !ReadInt(Member(*level, "points"), 0, kMaxPoints, "a level's points", points, error)) {
      return std::nullopt;
    }
    if (!seen.emplace(world, id).second) {
      error = "level " + std::to_string(id) + " of world " + std::to_string(world) + " has two entries";
      return std::nullopt;
    }
    data.levelSaveDatas.emplace_back(world, id, points);
  }

  const Json* worlds = Member(*record, "unlockedWorlds");
  if (!worlds || !worlds->is_array()) {
    error = "unlockedWorlds is missing or not a list";
    return std::nullopt;
  }
  // A new GameSaveData already lists world 0; without the clear, a file's [0, 1] would come out as
  // [0, 0, 1].
  data.unlockedWorlds.clear();
  for (const Json& world : *worlds) {
    std::int32_t id = 0;
    if (!ReadInt(&world, 0, kMaxWorldID, "an unlocked world", id, error)) return std::nullopt;
    data.unlockedWorlds.push_back(id);
  }

  const Json* firstPlay = Member(*record, "firstPlay");
  if (!firstPlay || !firstPlay->is_boolean()) {
    error = "firstPlay is missing or not a boolean";
    return std::nullopt;
  }
  data.firstPlay = firstPlay->get<bool>();

  // Absent in a record that was never reset, since EncodeSaveData leaves out a 0; the default 0
  // then stands.
  if (const Json* generation = Member(*record, "resetGeneration")) {
    if (!ReadInt(generation, 0, std::numeric_limits<std::int32_t>::max(), "resetGeneration",
                 data.resetGeneration, error)) {
      return std::nullopt;
    }
  }
  // Set before the key is looked for: EncodeSaveData writes unlocksShown only when it differs from
  // unlockedWorlds, so a missing key means the two are equal. unlockedWorlds must be complete by
  // this point.
  data.unlocksShown = data.unlockedWorlds;
  if (const Json* shown = Member(*record, "unlocksShown")) {
    if (!shown->is_array()) {
      error = "unlocksShown is not a list";
      return std::nullopt;
    }
    // Drops the copy made just above, or the listed worlds would be added behind it.
    data.unlocksShown.clear();
    std::set<std::int32_t> once;
    for (const Json& world : *shown) {
      std::int32_t id = 0;
      if (!ReadInt(&world, 0, kMaxWorldID, "a world shown open", id, error)) return std::nullopt;
      if (!once.insert(id).second) {
        error = "world " + std::to_string(id) + " is shown open twice";
        return std::nullopt;
      }
      data.unlocksShown.push_back(id);
    }
  }
  if (const Json* inProgress = Member(*record, "levelInProgress")) {
    const Json* level = Member(*inProgress, "LevelInProgress");
    const Json* moves = level ? Member(*level, "moves") : nullptr;
    LevelInProgress current;
    // The order decides the message: a missing or misshapen record stops before ReadInt and leaves
    // `error` empty for the general text below, while a bad number keeps ReadInt's own text.
    if (!level || !level->is_object() ||
        !ReadInt(Member(*level, "worldID"), 0, kMaxWorldID, "the level in progress's worldID",
                 current.worldID, error) ||
        !ReadInt(Member(*level, "levelID"), 1, kLevelsPerWorld, "the level in progress's levelID",
                 current.levelID, error)) {
      if (error.empty()) error = "levelInProgress is not a LevelInProgress record";
      return std::nullopt;
    }
    // is_string has to come before get_ref, which throws on another type. The letters are checked
    // because a record holds swipes only as R, L, U and D; an empty string passes.
    if (!moves || !moves->is_string() || moves->get_ref<const std::string&>().size() > kMaxMovesInProgress ||
        moves->get_ref<const std::string&>().find_first_not_of("RLUD") != std::string::npos) {
      error = "the level in progress's moves are not a list of up to " + std::to_string(kMaxMovesInProgress) +
              " swipes";
      return std::nullopt;
    }
    current.moves = moves->get<std::string>();
    data.levelInProgress = std::move(current);
  }
  return data;
}

// Gives the bytes as a std::string, the form that both Crc32 and the file writer are handed.
std::string Cbor(const Json& json) {
  const std::vector<std::uint8_t> bytes = Json::to_cbor(json);
  return std::string(bytes.begin(), bytes.end());
}

// 99 + the points of every level.
std::int32_t ScoreOfPoints(const GameSaveData& data) {
  // Goes through RaisedScore, so a very long list stops at the largest int32 instead of
  // overflowing. Levels with 3 and 2 points give 99 + 3 + 2 = 104; no levels give 99.
  std::int32_t score = kFreshScore;
  for (const LevelSaveData& level : data.levelSaveDatas) score = RaisedScore(score, level.points);
  return score;
}

// Why a write failed, as the player is told.
std::string WriteProblem(int code) {
  switch (code) {
    case EROFS:
    case EACCES:
    case EPERM:
      return "the data folder is read-only";
    case ENOSPC:
#ifdef EDQUOT
    // Guarded because not every platform defines this code for a used-up disk quota.
    case EDQUOT:
#endif
      return "the disk is full";
    default:
      return std::strerror(code);
  }
}

}  // namespace

// Members are written in a fixed order, which ordered_json keeps. The order matters:
// DecodeSaveData expects "GameSaveData" as the first key, and the checksum is taken over the
// encoded bytes, which change with the order. Members that decoding can fill in by itself are left
// out.
std::string EncodeSaveData(const GameSaveData& data) {
  Json levels = Json::array();
  for (const LevelSaveData& level : data.levelSaveDatas) {
    Json members;
    members["worldID"] = level.worldID;
    members["levelID"] = level.levelID;
    members["points"] = level.points;
    Json entry;
    entry["LevelSaveData"] = std::move(members);
    levels.push_back(std::move(entry));
  }
  Json record;
  record["score"] = data.score;
  record["levelSaveDatas"] = std::move(levels);
  record["unlockedWorlds"] = data.unlockedWorlds;
  record["firstPlay"] = data.firstPlay;
  if (data.resetGeneration != 0) record["resetGeneration"] = data.resetGeneration;
  if (data.levelInProgress) {
    Json members;
    members["worldID"] = data.levelInProgress->worldID;
    members["levelID"] = data.levelInProgress->levelID;
    members["moves"] = data.levelInProgress->moves;
    record["levelInProgress"]["LevelInProgress"] = std::move(members);
  }
  // The comparison covers order too: worlds unlocked as [0, 1, 2] but shown as [0, 2, 1] are
  // written out, so the order shown survives a load.
  if (data.unlocksShown != data.unlockedWorlds) record["unlocksShown"] = data.unlocksShown;
  Json root;
  root["GameSaveData"] = std::move(record);
  // The right side of an assignment is evaluated first, so the checksum is taken while the map
  // holds only "GameSaveData". Adding the key in an earlier statement would put it into its own
  // checksum.
  root["Checksum"] = Crc32(Cbor(root));
  return Cbor(root);
}

// Works from the outside in: size, CBOR syntax and depth, the root's keys, the checksum, then the
// values. The checksum comes before FromJson, so a damaged file is reported as damaged and not as
// some odd value inside it.
std::optional<GameSaveData> DecodeSaveData(std::string_view bytes, std::string& error) {
  if (bytes.size() > kMaxSaveBytes) {
    error = "larger than a save file can be (" + std::to_string(kMaxSaveBytes) + " bytes)";
    return std::nullopt;
  }
  std::string why;
  const std::optional<Json> root =
      engine::ParseJsonGuarded<Json>(bytes, engine::JsonFormat::Cbor, kMaxSaveDepth, why);
  if (!root) {
    error = "not a readable save file (" + why + ")";
    return std::nullopt;
  }
  // The record alone (a file of an earlier build), or the record and the
  // checksum of the map without it.
  const bool checked = root->is_object() && root->size() == 2 && root->contains("Checksum") &&
                       root->begin().key() == "GameSaveData";
  // Lets through a map of one key, or of exactly the two known ones. A single key with another
  // name gets past here and is turned down by FromJson.
  if (!root->is_object() || (root->size() != 1 && !checked)) {
    error = "the root is not a progress record";
    return std::nullopt;
  }
  if (checked) {
    // The checksum is worked out from the parsed map encoded again, not from the raw bytes. That
    // matches because ordered_json keeps the key order of the file and the same encoder wrote it.
    // The key is erased from a copy, as FromJson still reads *root.
    const Json& stored = root->at("Checksum");
    Json record = *root;
    record.erase("Checksum");
    // Compared as 64 bits, so a stored number above 32 bits cannot be cut down to a match.
    if (!stored.is_number_unsigned() || stored.get<std::uint64_t>() != Crc32(Cbor(record))) {
      error = "damaged (its checksum does not match)";
      return std::nullopt;
    }
  }
  std::optional<GameSaveData> data = FromJson(*root, error);
  // Only for files without a checksum: a score of 200 over levels with 3 and 2 points becomes 104.
  // A checked file keeps its score even when the sum differs.
  if (data && !checked && data->score != ScoreOfPoints(*data)) {
    engine::Log("Save file score " + std::to_string(data->score) + " is not 99 + its levels' points; " +
                std::to_string(ScoreOfPoints(*data)) + " is used");
    data->score = ScoreOfPoints(*data);
  }
  return data;
}

// Works a byte at a time from a table built on the first call. Each entry is its index after eight
// shift steps: for 128, seven steps bring it down to 1 and the eighth gives 0xEDB88320. No bytes
// give 0, as the start value and the final flip cancel out.
std::uint32_t Crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Adds in 64 bits and then caps: 2147483646 + 3 gives 2147483647. A negative rise counts as 0, so
// the result is never below `score`. ResetProgress uses it for the reset generation as well.
std::int32_t RaisedScore(std::int32_t score, std::int32_t rise) {
  const std::int64_t raised = static_cast<std::int64_t>(score) + std::max<std::int64_t>(rise, 0);
  return static_cast<std::int32_t>(std::min<std::int64_t>(raised, std::numeric_limits<std::int32_t>::max()));
}

// With equal generations, `mine` holding level 1 at 2 points and `theirs` holding level 1 at 3 and
// level 2 at 1 give 3 and 1 points and a score of 103. Merging the same `theirs` again changes
// nothing, so a save that failed after its merge can simply be repeated.
GameSaveData MergeSaveData(const GameSaveData& mine, const GameSaveData& theirs) {
  if (theirs.resetGeneration != mine.resetGeneration) {
    // The other holds progress from before a reset, its level in progress too.
    return theirs.resetGeneration > mine.resetGeneration ? theirs : mine;
  }
  GameSaveData merged = mine;
  for (const LevelSaveData& level : theirs.levelSaveDatas) {
    // Searched afresh for every level, because a push_back may move the list and leave an older
    // iterator dangling.
    const auto same = std::find_if(
        merged.levelSaveDatas.begin(), merged.levelSaveDatas.end(),
        [&](const LevelSaveData& m) { return m.worldID == level.worldID && m.levelID == level.levelID; });
    if (same == merged.levelSaveDatas.end()) {
      merged.levelSaveDatas.push_back(level);
    } else {
      same->points = std::max(same->points, level.points);
    }
  }
  for (const std::int32_t world : theirs.unlockedWorlds) {
    if (std::find(merged.unlockedWorlds.begin(), merged.unlockedWorlds.end(), world) ==
        merged.unlockedWorlds.end()) {
      merged.unlockedWorlds.push_back(world);
    }
  }
  for (const std::int32_t world : theirs.unlocksShown) {
    if (std::find(merged.unlocksShown.begin(), merged.unlocksShown.end(), world) ==
        merged.unlocksShown.end()) {
      merged.unlocksShown.push_back(world);
    }
  }
  // Cleared by either game's menu: the first run is over.
  merged.firstPlay = mine.firstPlay && theirs.firstPlay;
  // Has to follow the level loop. Neither old score is used, as adding them would count the levels
  // both games have twice.
  merged.score = ScoreOfPoints(merged);
  return merged;
}

// An empty path is the sign of a run without a data folder; callers test for it before they touch
// the disk.
std::string Overlord::SavePath() {
  const std::string& folder = engine::Engine::Current().DataFolder();
  return folder.empty() ? std::string{} : engine::JoinPath(folder, kFileName);
}

std::string Overlord::TakeNotice() { return std::exchange(notice_, std::string{}); }

// Each kind is one bit, so Unreadable (1) and Locked (4) together make noticesGiven_ 5, and either
// is then silent until Load clears the bits. There is room for one text only: a new kind replaces
// a notice not yet taken.
void Overlord::Notify(Notice kind, std::string text) {
  const auto bit = static_cast<unsigned>(kind);
  if ((noticesGiven_ & bit) != 0) return;
  noticesGiven_ |= bit;
  notice_ = std::move(text);
}

// Sets the protection both ways: a failed move forbids saving over the file, and a successful one
// lifts the ban because the path is free again.
std::optional<std::string> Overlord::KeepAside(const std::string& path, const std::string& why) {
  const engine::FileResult<std::string> aside = engine::MoveAside(path);
  protectUnreadableFile_ = !aside;
  if (!aside) {
    engine::Log("Save file " + path + " could not be used (" + why + ") nor moved aside (" +
                aside.error().message + "); it is not saved over in this run");
    return std::nullopt;
  }
  engine::Log("Save file " + path + " could not be used (" + why + "); the old file is kept as " + *aside);
  return *aside;
}

// Reads the copy without changing it. A missing copy is passed over silently, an unusable one gets
// a log line, and both give the caller nothing.
std::optional<GameSaveData> Overlord::LastSave(const std::string& path) {
  const std::string last = path + kLastSaveSuffix;
  if (engine::KindOf(last) != engine::FileKind::Regular) return std::nullopt;
  const engine::FileResult<std::string> bytes = engine::ReadFile(last, kMaxSaveBytes + 1);
  std::string error = bytes ? std::string{} : bytes.error().message;
  std::optional<GameSaveData> data = bytes ? DecodeSaveData(*bytes, error) : std::nullopt;
  if (!data) engine::Log("The save before the last, " + last + ", cannot be used either (" + error + ")");
  return data;
}

// A missing record is created before the early returns, so saveData is set whatever the outcome.
// Protection is tested before the lock, so a protected file costs no waiting. `lock` lives until
// the return and so covers all of SaveLocked.
bool Overlord::SaveWaiting(int waitMs) {
  if (!saveData) saveData = std::make_unique<GameSaveData>();
  const std::string path = SavePath();
  if (path.empty()) return false;  // a run without a data folder keeps progress in memory
  if (protectUnreadableFile_) {
    engine::Log("Progress not saved: the unusable save file " + path + " is left as it is");
    return false;
  }
  const engine::FolderLock lock(engine::FolderOf(path), waitMs);
  if (!lock.Locked()) {
    engine::Log("Progress not saved: another copy of the game holds the data folder " +
                engine::FolderOf(path) + "; it stays in memory and the next save tries again");
    Notify(Notice::Locked,
           "Progress cannot be saved now: another copy of the game is busy with the save file. It is kept "
           "and saved with your next step");
    return false;
  }
  return SaveLocked(path);
}

// Needs the folder's lock held and saveData set. The order is fixed: read and merge what is on
// disk, keep that file as the copy, then replace it. Merging after the write, or copying after it,
// would lose the other game's progress or the previous save.
bool Overlord::SaveLocked(const std::string& path) {
  // Under the lock no other game is writing: every temporary file is a
  // leftover of one that stopped.
  engine::RemoveStaleTemporaryFiles(path, 0);
  const engine::FileKind kind = engine::KindOf(path);
  if (kind == engine::FileKind::Other) {
    engine::Log("Progress not saved: " + path + " is not a plain file; it is left as it is");
    Notify(Notice::NotSaved, std::string("Progress cannot be saved: ") + kFileName +
                                 " is not a plain file, and it is left as it is");
    return false;
  }
  std::optional<std::string> lastBytes;  // the save on disk, when it is whole
  if (kind == engine::FileKind::Regular) {
    const engine::FileResult<std::string> bytes = engine::ReadFile(path, kMaxSaveBytes + 1);
    // An unreadable file is neither moved nor marked as protected here, so the next save tries it
    // again.
    if (!bytes) {
      engine::Log("Progress not saved: the save file on disk cannot be read (" + bytes.error().message + ")");
      Notify(Notice::NotSaved, "Progress cannot be saved: the save file cannot be read");
      return false;
    }
    std::string error;
    std::optional<GameSaveData> onDisk = DecodeSaveData(*bytes, error);
    if (!onDisk) {
      const std::optional<std::string> aside = KeepAside(path, error);
      if (!aside) {
        Notify(Notice::Unreadable,
               std::string(
                   "Your saved progress could not be read or kept aside; this game will not be saved over ") +
                   kFileName);
        return false;
      }
      // No return here: with the bad file out of the way the save goes on. lastBytes stays empty,
      // so the damaged bytes do not replace the good ".last" copy.
      Notify(Notice::Unreadable, "Your saved progress could not be read; it was kept as " +
                                     engine::FileNameOf(*aside) + " and this game's progress saved");
    } else {
      lastBytes = *bytes;
      // Equal records mean nobody else has written since, and memory is simply newer. When onDisk_
      // is empty, as after a load that found no file, any record met here differs and is merged.
      if (onDisk != onDisk_) *saveData = MergeSaveData(*saveData, *onDisk);
    }
  }
  // A second link costs no write; where there are no links (the web's file
  // system) the bytes are written out.
  if (lastBytes && !engine::KeepCopy(path, path + kLastSaveSuffix)) {
    if (const engine::FileResult<void> kept = engine::WriteFileAtomic(path + kLastSaveSuffix, *lastBytes);
        !kept) {
      engine::Log("The last save is not kept as a copy (" + kept.error().message + ")");
    }
  }
  // A failure leaves onDisk_ as it was, so the next save judges the file on disk by the same
  // measure; the progress itself stays in saveData.
  if (const engine::FileResult<void> written = engine::WriteFileAtomic(path, EncodeSaveData(*saveData));
      !written) {
    engine::Log("Progress not saved (" + written.error().message + "); the previous save file is unchanged");
    Notify(Notice::NotSaved, "Progress cannot be saved: " + WriteProblem(written.error().code));
    return false;
  }
  // Remembers what this run wrote, so that its next save does not take its own file for another
  // game's.
  onDisk_ = *saveData;
  engine::Engine::Current().GetPlatform().FileWritten(path);
  return true;
}

// Clears the run's file state and puts a fresh record in place first, so every early return leaves
// a playable saveData. It takes no lock. A missing file is no failure: nothing is protected, and
// the first save creates it.
void Overlord::Load() {
  protectUnreadableFile_ = false;
  onDisk_.reset();
  notice_.clear();
  noticesGiven_ = 0;
  continueOffer_.reset();
  resume.reset();
  saveData = std::make_unique<GameSaveData>();
  const std::string path = SavePath();
  if (path.empty()) return;
  engine::RemoveStaleTemporaryFiles(path);
  const engine::FileKind kind = engine::KindOf(path);
  if (kind == engine::FileKind::None) return;
  if (kind == engine::FileKind::Other) {
    // Makes SaveWaiting refuse for the rest of the run, or until a reset has moved the file away.
    protectUnreadableFile_ = true;
    engine::Log("Save file " + path +
                " is not a plain file; playing with fresh progress that is not saved over it in this run");
    Notify(Notice::Unreadable, std::string("Your saved progress could not be read (") + kFileName +
                                   " is not a plain file); it is left as it was, and this game will not be "
                                   "saved over it");
    return;
  }
  const engine::FileResult<std::string> bytes = engine::ReadFile(path, kMaxSaveBytes + 1);
  if (!bytes) {
    // Nothing was read, so nothing says the file is damaged: it stays.
    const std::string reason = std::strerror(bytes.error().code);
    protectUnreadableFile_ = true;
    engine::Log("Save file " + path + " cannot be read (" + bytes.error().message +
                "); playing with fresh progress that is not saved over it in this run");
    Notify(Notice::Unreadable, "Your saved progress could not be read (" + reason +
                                   "); it is left as it was, and this game will not be saved over it");
    return;
  }
  std::string error;
  if (std::optional<GameSaveData> data = DecodeSaveData(*bytes, error)) {
    *saveData = std::move(*data);
    // Set only for a record read from the save file itself. After a fallback to the ".last" copy
    // it stays empty, so a file another game puts there meanwhile is merged at the next save.
    onDisk_ = *saveData;
    if (saveData->levelInProgress && !saveData->levelInProgress->moves.empty()) {
      continueOffer_ = saveData->levelInProgress;
    }
    return;
  }
  // The outcome of the move does not decide what is played: even when the file has to stay and is
  // protected, the copy is still tried, and only the notice differs.
  const std::optional<std::string> aside = KeepAside(path, error);
  std::optional<GameSaveData> last = LastSave(path);
  if (last) {
    *saveData = std::move(*last);
    engine::Log("The save before the last, " + path + kLastSaveSuffix + ", is used");
  }
  const std::string after = last ? "the save before it was restored" : "a fresh game started";
  if (aside) {
    Notify(Notice::Unreadable, "Your saved progress could not be read; it was kept as " +
                                   engine::FileNameOf(*aside) + " and " + after);
  } else {
    Notify(Notice::Unreadable, "Your saved progress could not be read or kept aside; " + after +
                                   ", and it will not be saved over " + kFileName);
  }
}

// With "RL" kept for a level, a swipe U there gives "RLU", while a swipe U in another level starts
// again with "U". `move` is not checked here and must be R, L, U or D, because FromJson turns down
// a whole record that holds another letter.
void Overlord::RecordMove(std::int32_t worldID, std::int32_t levelID, char move) {
  if (!saveData) return;
  std::optional<LevelInProgress>& current = saveData->levelInProgress;
  if (!current || current->worldID != worldID || current->levelID != levelID) {
    current = LevelInProgress{worldID, levelID, {}};
  }
  // At the limit the swipe is neither kept nor saved: one more letter would make a file that
  // FromJson rejects.
  if (current->moves.size() >= kMaxMovesInProgress) return;
  current->moves.push_back(move);
  SaveWaiting(moveLockWaitMs);
}

// An unchanged level costs no write. A list that is too long keeps its first kMaxMovesInProgress
// swipes, so replaying it still starts from the beginning of the level.
void Overlord::KeepLevelInProgress(LevelInProgress level) {
  if (!saveData || saveData->levelInProgress == level) return;
  if (level.moves.size() > kMaxMovesInProgress) level.moves.resize(kMaxMovesInProgress);
  saveData->levelInProgress = std::move(level);
  SaveWaiting(moveLockWaitMs);
}

// Uses the long wait of Save, not the short one of a swipe, and writes nothing when no level was
// in progress.
void Overlord::ClearLevelInProgress() {
  if (!saveData || !saveData->levelInProgress) return;
  saveData->levelInProgress.reset();
  Save();
}

// Empties only the offer; saveData keeps its level in progress until that is replaced or cleared.
std::optional<LevelInProgress> Overlord::TakeContinueOffer() {
  return std::exchange(continueOffer_, std::nullopt);
}

// Nothing is changed in memory until the old file has been moved aside, so both failures leave the
// game as it was. The generation is read first, since the record that holds it is replaced later.
bool Overlord::ResetProgress(std::string& keptAs, std::string& error) {
  keptAs.clear();
  const std::string path = SavePath();
  std::int32_t generation = saveData ? saveData->resetGeneration : 0;
  if (path.empty()) {
    saveData = std::make_unique<GameSaveData>();
    saveData->resetGeneration = RaisedScore(generation, 1);
    menuChangeData.reset();
    return true;
  }
  const engine::FolderLock lock(engine::FolderOf(path), lockWaitMs);
  if (!lock.Locked()) {
    error = "another copy of the game holds the data folder";
    return false;
  }
  const engine::FileKind kind = engine::KindOf(path);
  if (kind == engine::FileKind::Other) {
    error = path + " is not a plain file";
    return false;
  }
  if (kind == engine::FileKind::Regular) {
    std::string readError;
    if (const engine::FileResult<std::string> bytes = engine::ReadFile(path, kMaxSaveBytes + 1)) {
      if (const std::optional<GameSaveData> onDisk = DecodeSaveData(*bytes, readError)) {
        // Another game may have reset since this one last read the file: with 1 in memory and 2 on
        // disk, the new record gets 3. A file that cannot be read or decoded adds nothing here and
        // is still moved aside.
        generation = std::max(generation, onDisk->resetGeneration);
      }
    }
    const engine::FileResult<std::string> aside = engine::MoveAside(path, ".reset-");
    if (!aside) {
      error = aside.error().message;
      return false;
    }
    keptAs = *aside;
  }
  // The save before the last holds progress from before the reset: it must
  // not come back as a fallback (the kept file holds newer progress still).
  std::remove((path + kLastSaveSuffix).c_str());
  saveData = std::make_unique<GameSaveData>();
  saveData->resetGeneration = RaisedScore(generation, 1);
  menuChangeData.reset();
  continueOffer_.reset();
  resume.reset();
  // The unusable file, if there was one, is no longer at this path, so saving may start again.
  protectUnreadableFile_ = false;
  onDisk_.reset();
  // Called directly because the lock is already held here. Its result is not passed on: true means
  // the old progress was put away, while a failed write reaches the player through Notify and the
  // fresh record waits in memory for the next save.
  SaveLocked(path);
  return true;
}

}  // namespace tilepath
