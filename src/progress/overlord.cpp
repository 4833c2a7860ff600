#include "progress/overlord.hpp"

#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"

namespace tilepath {

namespace {

using Json = nlohmann::ordered_json;

bool IsInt32(const Json& value) {
  if (!value.is_number_integer()) return false;
  const auto v = value.get<std::int64_t>();
  return v >= INT32_MIN && v <= INT32_MAX;
}

std::optional<GameSaveData> FromJson(const Json& root, std::string& error) {
  if (!root.is_object() || !root.contains("GameSaveData") || !root["GameSaveData"].is_object()) {
    error = "the root is not a progress record";
    return std::nullopt;
  }
  const Json& record = root["GameSaveData"];
  GameSaveData data;
  if (!record.contains("score") || !IsInt32(record["score"])) {
    error = "score is missing or not a 32-bit integer";
    return std::nullopt;
  }
  data.score = record["score"].get<std::int32_t>();
  if (!record.contains("levelSaveDatas") || !record["levelSaveDatas"].is_array()) {
    error = "levelSaveDatas is missing or not a list";
    return std::nullopt;
  }
  for (const Json& entry : record["levelSaveDatas"]) {
    const Json* level =
        entry.is_object() && entry.contains("LevelSaveData") ? &entry["LevelSaveData"] : nullptr;
    if (!level || !level->is_object() || !level->contains("worldID") || !level->contains("levelID") ||
        !level->contains("points") || !IsInt32((*level)["worldID"]) || !IsInt32((*level)["levelID"]) ||
        !IsInt32((*level)["points"])) {
      error = "a level entry is not a LevelSaveData record";
      return std::nullopt;
    }
    data.levelSaveDatas.emplace_back((*level)["worldID"].get<std::int32_t>(),
                                     (*level)["levelID"].get<std::int32_t>(),
                                     (*level)["points"].get<std::int32_t>());
  }
  if (!record.contains("unlockedWorlds") || !record["unlockedWorlds"].is_array()) {
    error = "unlockedWorlds is missing or not a list";
    return std::nullopt;
  }
  data.unlockedWorlds.clear();
  for (const Json& world : record["unlockedWorlds"]) {
    if (!IsInt32(world)) {
      error = "unlockedWorlds holds something that is not a 32-bit integer";
      return std::nullopt;
    }
    data.unlockedWorlds.push_back(world.get<std::int32_t>());
  }
  if (!record.contains("firstPlay") || !record["firstPlay"].is_boolean()) {
    error = "firstPlay is missing or not a boolean";
    return std::nullopt;
  }
  data.firstPlay = record["firstPlay"].get<bool>();
  return data;
}

// A free name beside the bad file, so that nothing already kept is replaced.
std::string AsideName(const std::string& path, const char* why = ".bad-") {
  const std::string stem = path + why + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string candidate = stem;
  for (int n = 1; engine::FileExists(candidate); ++n) candidate = stem + "-" + std::to_string(n);
  return candidate;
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

std::optional<GameSaveData> DecodeSaveData(const std::string& bytes, std::string& error) {
  const Json root = Json::from_cbor(bytes, /*strict=*/true, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    error = "not a readable save file (damaged or truncated)";
    return std::nullopt;
  }
  return FromJson(root, error);
}

std::string Overlord::SavePath() {
  const std::string& folder = engine::Engine::Current().DataFolder();
  return folder.empty() ? std::string{} : engine::JoinPath(folder, kFileName);
}

void Overlord::Save() {
  if (!saveData) saveData = std::make_unique<GameSaveData>();
  const std::string path = SavePath();
  if (path.empty()) return;  // a run without a data folder keeps progress in memory
  if (protectUnreadableFile_) {
    engine::Log("Progress not saved: the unusable save file " + path + " could not be moved aside");
    return;
  }
  std::string error;
  if (!engine::WriteFileAtomic(path, EncodeSaveData(*saveData), error)) {
    engine::Log("Progress not saved (" + error + "); the previous save file is unchanged");
    return;
  }
  engine::Engine::Current().GetPlatform().FileWritten(path);
}

void Overlord::Load() {
  const std::string path = SavePath();
  if (path.empty() || !engine::FileExists(path)) {
    saveData = std::make_unique<GameSaveData>();
    return;
  }
  std::string error;
  std::optional<GameSaveData> data;
  if (auto bytes = engine::ReadFile(path, error)) data = DecodeSaveData(*bytes, error);
  if (data) {
    saveData = std::make_unique<GameSaveData>(std::move(*data));
    protectUnreadableFile_ = false;
    return;
  }
  const std::string aside = AsideName(path);
  std::string moveError;
  const bool moved = engine::RenameFile(path, aside, moveError);
  protectUnreadableFile_ = !moved;
  engine::Log("Save file " + path + " could not be used (" + error + "); starting from fresh progress" +
              (moved ? ", the old file is kept as " + aside : " (" + moveError + ")"));
  saveData = std::make_unique<GameSaveData>();
}

bool Overlord::ResetProgress(std::string& keptAs, std::string& error) {
  keptAs.clear();
  const std::string path = SavePath();
  if (!path.empty() && engine::FileExists(path)) {
    const std::string aside = AsideName(path, ".reset-");
    if (!engine::RenameFile(path, aside, error)) return false;
    keptAs = aside;
  }
  saveData = std::make_unique<GameSaveData>();
  menuChangeData.reset();
  protectUnreadableFile_ = false;
  Save();
  return true;
}

}  // namespace tilepath
