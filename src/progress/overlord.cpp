#include "progress/overlord.hpp"

#include <algorithm>
#include <cerrno>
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
constexpr std::int32_t kMaxScore = std::numeric_limits<std::int32_t>::max() - kMaxPoints;

const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// `value` as a whole number from `low` to `high`; false with `error` naming
// `what` otherwise.
bool ReadInt(const Json* value, std::int32_t low, std::int32_t high, const std::string& what,
             std::int32_t& out, std::string& error) {
  const std::optional<std::int32_t> number = value ? engine::Int32Of(*value) : std::nullopt;
  if (!number || *number < low || *number > high) {
    error = what + " is missing or not a whole number from " + std::to_string(low) + " to " +
            std::to_string(high);
    return false;
  }
  out = *number;
  return true;
}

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
  return data;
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
    case EDQUOT:
#endif
      return "the disk is full";
    default:
      return std::strerror(code);
  }
}

}  // namespace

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
  Json root;
  root["GameSaveData"] = std::move(record);
  const std::vector<std::uint8_t> bytes = Json::to_cbor(root);
  return std::string(bytes.begin(), bytes.end());
}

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
  return FromJson(*root, error);
}

std::int32_t RaisedScore(std::int32_t score, std::int32_t rise) {
  const std::int64_t raised = static_cast<std::int64_t>(score) + std::max<std::int64_t>(rise, 0);
  return static_cast<std::int32_t>(std::min<std::int64_t>(raised, std::numeric_limits<std::int32_t>::max()));
}

GameSaveData MergeSaveData(const GameSaveData& mine, const GameSaveData& theirs) {
  GameSaveData merged = mine;
  for (const LevelSaveData& level : theirs.levelSaveDatas) {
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
  // Cleared by either game's menu: the first run is over.
  merged.firstPlay = mine.firstPlay && theirs.firstPlay;
  std::int32_t score = kFreshScore;
  for (const LevelSaveData& level : merged.levelSaveDatas) score = RaisedScore(score, level.points);
  merged.score = score;
  return merged;
}

std::string Overlord::SavePath() {
  const std::string& folder = engine::Engine::Current().DataFolder();
  return folder.empty() ? std::string{} : engine::JoinPath(folder, kFileName);
}

std::string Overlord::TakeNotice() { return std::exchange(notice_, std::string{}); }

void Overlord::Notify(Notice kind, std::string text) {
  const auto bit = static_cast<unsigned>(kind);
  if ((noticesGiven_ & bit) != 0) return;
  noticesGiven_ |= bit;
  notice_ = std::move(text);
}

bool Overlord::KeepAside(const std::string& path, const std::string& why, bool loading) {
  const engine::FileResult<std::string> aside = engine::MoveAside(path);
  protectUnreadableFile_ = !aside;
  // At a load the game starts afresh; at a save it keeps the progress it has.
  const std::string after =
      loading ? "starting from fresh progress" : "this game's progress is saved instead";
  if (aside) {
    engine::Log("Save file " + path + " could not be used (" + why + "); " + after +
                ", the old file is kept as " + *aside);
    Notify(Notice::Unreadable,
           "Your saved progress could not be read; it was kept as " + engine::FileNameOf(*aside) +
               (loading ? " and a fresh game started" : " and this game's progress saved"));
  } else {
    engine::Log("Save file " + path + " could not be used (" + why + ") nor moved aside (" +
                aside.error().message + "); it is not saved over in this run");
    Notify(Notice::Unreadable, std::string("Your saved progress could not be read or kept aside; ") +
                                   (loading ? "a fresh game started, and it" : "this game") +
                                   " will not be saved over " + kFileName);
  }
  return aside.ok();
}

void Overlord::Save() {
  if (!saveData) saveData = std::make_unique<GameSaveData>();
  const std::string path = SavePath();
  if (path.empty()) return;  // a run without a data folder keeps progress in memory
  if (protectUnreadableFile_) {
    engine::Log("Progress not saved: the unusable save file " + path + " is left as it is");
    return;
  }
  const engine::FolderLock lock(engine::FolderOf(path));
  if (engine::FileExists(path)) {
    const engine::FileResult<std::string> bytes = engine::ReadFile(path, kMaxSaveBytes + 1);
    if (!bytes) {
      engine::Log("Progress not saved: the save file on disk cannot be read (" + bytes.error().message + ")");
      Notify(Notice::NotSaved, "Progress cannot be saved: the save file cannot be read");
      return;
    }
    std::string error;
    std::optional<GameSaveData> onDisk = DecodeSaveData(*bytes, error);
    if (!onDisk) {
      if (!KeepAside(path, error, /*loading=*/false)) return;
    } else if (onDisk != onDisk_) {
      *saveData = MergeSaveData(*saveData, *onDisk);
    }
  }
  if (const engine::FileResult<void> written = engine::WriteFileAtomic(path, EncodeSaveData(*saveData));
      !written) {
    engine::Log("Progress not saved (" + written.error().message + "); the previous save file is unchanged");
    Notify(Notice::NotSaved, "Progress cannot be saved: " + WriteProblem(written.error().code));
    return;
  }
  onDisk_ = *saveData;
  engine::Engine::Current().GetPlatform().FileWritten(path);
}

void Overlord::Load() {
  protectUnreadableFile_ = false;
  onDisk_.reset();
  notice_.clear();
  noticesGiven_ = 0;
  saveData = std::make_unique<GameSaveData>();
  const std::string path = SavePath();
  if (path.empty()) return;
  engine::RemoveStaleTemporaryFiles(path);
  if (!engine::FileExists(path)) return;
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
    onDisk_ = *saveData;
    return;
  }
  KeepAside(path, error, /*loading=*/true);
}

bool Overlord::ResetProgress(std::string& keptAs, std::string& error) {
  keptAs.clear();
  const std::string path = SavePath();
  if (!path.empty() && engine::FileExists(path)) {
    const engine::FileResult<std::string> aside = engine::MoveAside(path, ".reset-");
    if (!aside) {
      error = aside.error().message;
      return false;
    }
    keptAs = *aside;
  }
  saveData = std::make_unique<GameSaveData>();
  menuChangeData.reset();
  protectUnreadableFile_ = false;
  Save();
  return true;
}

}  // namespace tilepath
