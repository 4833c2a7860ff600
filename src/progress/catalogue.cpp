/*
 * Checks catalogue JSON strictly, turns it into a WorldList and scores move counts against a
 * level's limits. LoadCatalogue refuses an oversized file, reads the text and hands it to
 * ParseCatalogue, which stops at the first problem and returns nothing, so no half-built list gets
 * out. The helpers describe a problem by its place, and the parser puts the file name in front.
 * World IDs, level IDs and scene indices come from position alone, so reordering the content
 * changes what FindLevelByScene finds for a given scene.
 */
#include "progress/catalogue.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/files.hpp"
#include "engine/json_read.hpp"

namespace tilepath {

namespace {

using Json = nlohmann::json;

constexpr engine::JsonTextRules kCatalogueRules{
    .document = "a catalogue",
    .maxBytes = kMaxCatalogueBytes,
    .maxDepth = kMaxCatalogueDepth,
    .comments = false,  // the web build and scripts/merge-catalogue.py read it as plain JSON
    .whenEmpty = "a catalogue needs at least {\"worlds\": [...]}",
};

// Reads `key` of `object` as a 32-bit integer; false with an error naming
// `place` otherwise.
bool ReadInt(const Json& object, const char* key, const std::string& place, std::int32_t& out,
             std::string& error) {
  auto it = object.find(key);
  if (it == object.end()) {
    error = engine::AtPlace(place, std::string("missing \"") + key + "\"");
    return false;
  }
  // `out` is written only on success. A bad value is reported at the key itself, a missing key at
  // the object that lacks it.
  const std::optional<std::int32_t> number = engine::Int32Of(*it);
  if (!number) {
    error = engine::AtPlace(engine::ChildPlace(place, key), engine::Int32Problem(*it));
    return false;
  }
  out = *number;
  return true;
}

// Refuses unknown keys, so a misspelt one is reported instead of ignored. Missing keys are left to
// the caller's own lookups.
bool CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed, const char* owner,
               const std::string& place, std::string& error) {
  if (auto problem = engine::UnknownKeyProblem(object, allowed, owner)) {
    error = engine::AtPlace(place, *problem);
    return false;
  }
  return true;
}

}  // namespace

// Both limits are inclusive, and the order of the tests relies on movesTo3 <= movesTo2. With
// limits 10 and 15, 10 moves earn 3 points, 11 earn 2 and 16 earn 1.
std::int32_t PointsFor(const LevelData& level, std::int32_t moves) {
  if (moves <= level.movesTo3) return 3;
  if (moves <= level.movesTo2) return 2;
  return 1;
}

// Must use the same comparisons as PointsFor, or the budget shown would disagree with the points
// given. With limits 10 and 15, 10 moves still show 10, 11 show 15 and 16 give -1.
std::int32_t NextThreshold(const LevelData& level, std::int32_t moves) {
  if (moves <= level.movesTo3) return level.movesTo3;
  if (moves <= level.movesTo2) return level.movesTo2;
  return -1;
}

std::optional<WorldList> ParseCatalogue(const std::string& text, const std::string& fileName,
                                        std::string& error) {
  // Returns nullopt so that each check can set the error and leave in one statement.
  auto fail = [&](const std::string& what) {
    error = fileName + ": " + what;
    return std::nullopt;
  };
  std::string message;
  const std::optional<Json> read = engine::ReadJsonText(text, kCatalogueRules, message);
  if (!read) return fail(message);
  const Json& root = *read;
  if (!root.is_object()) return fail("/: the catalogue must be a JSON object with \"worlds\"");
  if (!CheckKeys(root, {"worlds"}, "a catalogue", "", message)) return fail(message);
  auto worlds = root.find("worlds");
  if (worlds == root.end() || !worlds->is_array() || worlds->empty()) {
    return fail("/: \"worlds\" must be a list of at least one world");
  }
  WorldList list;
  // Runs on across worlds and is not reset: with twelve levels each, world 0 takes scenes 1 to 12
  // and world 1 starts at 13.
  std::int32_t sceneID = 1;  // scene 0 is the menu
  for (std::size_t w = 0; w < worlds->size(); ++w) {
    const Json& world = (*worlds)[w];
    const std::string place = "/worlds/" + std::to_string(w);
    if (!world.is_object()) return fail(place + ": a world must be an object");
    if (!CheckKeys(world, {"name", "scoreToUnlock", "levels"}, "a world", place, message))
      return fail(message);
    WorldData data;
    data.ID = static_cast<std::int32_t>(w);
    auto name = world.find("name");
    if (name == world.end() || !name->is_string()) return fail(place + ": missing \"name\" (text)");
    data.Name = name->get<std::string>();
    if (!ReadInt(world, "scoreToUnlock", place, data.ScoreToUnlock, message)) return fail(message);
    auto levels = world.find("levels");
    if (levels == world.end() || !levels->is_array()) return fail(place + ": missing \"levels\" (a list)");
    // The menu's opening animation is timed with the same constant, so a new count has to be
    // changed there, not only in the content.
    if (levels->size() != static_cast<std::size_t>(kLevelsPerWorld)) {
      return fail(place + "/levels: a world holds exactly " + std::to_string(kLevelsPerWorld) +
                  " levels, not " + std::to_string(levels->size()));
    }
    for (std::size_t l = 0; l < levels->size(); ++l) {
      const Json& level = (*levels)[l];
      const std::string at = place + "/levels/" + std::to_string(l);
      if (!level.is_object()) return fail(at + ": a level must be an object");
      if (!CheckKeys(level, {"file", "pointsToUnlock", "movesTo3", "movesTo2"}, "a level", at, message))
        return fail(message);
      LevelData entry;
      // Counts from 1, unlike the world's ID. WorldPanel::SetUp looks up saved points by button
      // index + 1, so the two must stay in step.
      entry.ID = static_cast<std::int32_t>(l + 1);
      entry.SceneID = sceneID++;
      auto file = level.find("file");
      if (file == level.end() || !file->is_string() || file->get<std::string>().empty()) {
        return fail(at + ": missing \"file\" (the level file)");
      }
      entry.file = file->get<std::string>();
      // The reads stop at the first failure, so `message` describes that one.
      if (!ReadInt(level, "pointsToUnlock", at, entry.pointsToUnlock, message) ||
          !ReadInt(level, "movesTo3", at, entry.movesTo3, message) ||
          !ReadInt(level, "movesTo2", at, entry.movesTo2, message)) {
        return fail(message);
      }
      // Together these two checks also put movesTo2 at 1 or more. Equal limits are allowed and
      // leave no way to earn 2 points: with both at 8, 8 moves earn 3 and 9 earn 1.
      if (entry.movesTo3 < 1) return fail(at + "/movesTo3: must be at least 1");
      if (entry.movesTo3 > entry.movesTo2) return fail(at + ": movesTo3 must not exceed movesTo2");
      data.levels.push_back(std::move(entry));
    }
    list.worlds.push_back(std::move(data));
  }
  return list;
}

std::optional<WorldList> LoadCatalogue(const std::string& path, std::string& error) {
  // A file far too large for a catalogue is refused before it is read.
  std::error_code ec;
  // If the size can't be had, as for a missing path, this check is passed over and the read below
  // reports the problem.
  if (const auto bytes = std::filesystem::file_size(path, ec); !ec && bytes > kMaxCatalogueBytes) {
    error = path + ": " + engine::TooLargeProblem(bytes, kCatalogueRules);
    return std::nullopt;
  }
  auto text = engine::ReadFile(path, kMaxCatalogueBytes + 1);
  if (!text) {
    error = text.error().message;
    return std::nullopt;
  }
  return ParseCatalogue(*text, path, error);
}

// The result and `*world` point into `list`, so they last only as long as it does, unchanged.
// `*world` is set only when a level is found.
const LevelData* FindLevelByScene(const WorldList& list, std::int32_t sceneID, const WorldData** world) {
  for (const WorldData& w : list.worlds) {
    for (const LevelData& level : w.levels) {
      if (level.SceneID == sceneID) {
        if (world) *world = &w;
        return &level;
      }
    }
  }
  return nullptr;
}

}  // namespace tilepath
