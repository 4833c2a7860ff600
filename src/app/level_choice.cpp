/*
 * Turns the words a user names a level with into a ResolvedLevel that holds the level's file and
 * the catalogue records placing it in a world. Options and the positional argument first gather in
 * a LevelChoice; ResolveLevel then follows one of two paths. A world and level number are looked
 * up in the catalogue on disk, while a file or code gets a catalogue made up around it, so that
 * callers read World() and Level() the same way in both cases. The search limits shared by the
 * solving commands are parsed here too.
 */
#include "app/level_choice.hpp"

#include <algorithm>

#include "engine/files.hpp"
#include "progress/overlord.hpp"
#include "tools/level_checker.hpp"
#include "tools/level_proof.hpp"

namespace app {

std::vector<Option<LevelChoice>> LevelOptions() {
  using L = LevelChoice;
  // A world beyond what a save file can record would make the player's save
  // unreadable.
  return {
      Number("--world", "W", "the world, numbered from 0; with a level FILE, the world whose rules apply",
             &L::world, 0, tilepath::kMaxWorldID),
      Number("--level", "L", "the level of the catalogue's world W, numbered from 1", &L::level, 1,
             tilepath::kLevelsPerWorld),
      Number("--moves-to-3", "N", "with a level FILE: at most N moves earn 3 points", &L::movesTo3, 1,
             1000000),
      Number("--moves-to-2", "N", "with a level FILE: at most N moves earn 2 points", &L::movesTo2, 1,
             1000000),
  };
}

// The tests run in order: "level=" settles it at once, then a text under 8 characters or the name
// of an existing file is not a code. "MyLevel01" counts as a code unless such a file exists;
// "a/level.json" does not, because of its slash and dot.
bool LooksLikeLevelCode(const std::string& text) {
  if (text.rfind("level=") != std::string::npos) return true;
  if (text.size() < 8 || engine::FileExists(text)) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string TakeLevelFile(LevelChoice& choice, const std::string& file) {
  // Files and codes share this one field, so a second argument of either sort is refused.
  if (!choice.file.empty()) return "only one level file, not also '" + file + "'";
  choice.file = file;
  return "";
}

namespace {

// The search's limits.
std::vector<Option<tilepath::SolveOptions>> SolveLimitOptions() {
  using S = tilepath::SolveOptions;
  return {
      Number("--max-states", "N",
             "give up after N different boards (default " + std::to_string(S::kDefaultMaxStates) + ")",
             &S::maxStates, 1, 1'000'000'000),
      {"--max-memory", "SIZE",
       "give up before the boards kept take more than SIZE (default 1G; K, M and G are powers of 1024)",
       "1M to 1024G", "a size from 1M to 1024G, as 512M or 2G",
       [](S& out, const std::string& text) -> std::optional<std::string> {
         std::size_t bytes = 0;
         if (!ParseByteSize(text, bytes)) return text;
         out.maxMemory = bytes;
         return std::nullopt;
       }},
  };
}

}  // namespace

// Without a suffix the number is in bytes. "512M" gives 512 * 2^20 = 536870912; "1024K" is exactly
// the lower limit and passes, "1023K" does not. `bytes` is written only on success.
bool ParseByteSize(const std::string& text, std::size_t& bytes) {
  constexpr long long kMiB = 1LL << 20;
  long long unit = 1;
  std::string digits = text;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 'K':
        unit = 1LL << 10;
        break;
      case 'M':
        unit = kMiB;
        break;
      case 'G':
        unit = 1LL << 30;
        break;
      default:
        break;
    }
    // The unit differs from 1 exactly when a suffix was recognised, so only then is a character
    // dropped.
    if (unit != 1) digits.pop_back();
  }
  long long value = 0;
  // The upper limit is divided by the unit before parsing, 1024 for G and 1048576 for M, so value
  // * unit stays within 2^40 and cannot overflow.
  if (!ParseWhole(digits, 1, (1024 * (1LL << 30)) / unit, value) || value * unit < kMiB) return false;
  bytes = static_cast<std::size_t>(value * unit);
  return true;
}

std::vector<Option<SearchArgs>> SearchOptions() {
  return Rows<SearchArgs>({
      {ContentDirOption(&SearchArgs::contentDir)},
      Within(&SearchArgs::solve, SolveLimitOptions()),
  });
}

// Returns null with `error` set on failure. An empty choice.file selects the catalogue path,
// otherwise the file or code is used.
std::unique_ptr<ResolvedLevel> ResolveLevel(const LevelChoice& choice, const std::string& contentDir,
                                            std::string& error) {
  auto resolved = std::make_unique<ResolvedLevel>();
  if (choice.file.empty()) {
    if (!choice.world || !choice.level) {
      error = "name a level: --world W --level L, or a level file";
      return nullptr;
    }
    if (choice.movesTo3 || choice.movesTo2) {
      error = "--moves-to-3 and --moves-to-2 go with a level file; the catalogue has its own";
      return nullptr;
    }
    auto list = tilepath::LoadCatalogue(engine::JoinPath(contentDir, "catalogue.json"), error);
    if (!list) return nullptr;
    // The option's own limit is what a save can record; this one is what the loaded catalogue
    // really holds.
    if (*choice.world >= static_cast<int>(list->worlds.size())) {
      error = "there is no world " + std::to_string(*choice.world) + " (the catalogue has " +
              std::to_string(list->worlds.size()) + ", numbered from 0)";
      return nullptr;
    }
    // The list and both indexes must be in place before Level() is called below, as it reads
    // through them.
    resolved->list = std::move(*list);
    resolved->worldIndex = *choice.world;
    resolved->levelIndex = *choice.level - 1;
    const std::string path = engine::JoinPath(contentDir, resolved->Level().file);
    auto file = tilepath::LoadLevelFile(path, error);
    if (!file) return nullptr;
    resolved->file = std::move(*file);
    return resolved;
  }
  if (choice.level) {
    error = "--level names a catalogue level; a level file goes without it";
    return nullptr;
  }
  // A level code: the level, its world and its par, proven before play.
  std::optional<tilepath::LevelCode> code;
  if (LooksLikeLevelCode(choice.file)) {
    // Tested before the code is opened, so contradictory options are refused without that work.
    if (choice.world || choice.movesTo3 || choice.movesTo2) {
      error =
          "a level code names its own world and par: it goes without --world, --moves-to-3 and --moves-to-2";
      return nullptr;
    }
    code = tilepath::OpenLevelCode(choice.file, error);
    if (!code) return nullptr;
    resolved->file = code->level;
  } else {
    auto file = tilepath::LoadLevelFile(choice.file, error);
    if (!file) return nullptr;
    resolved->file = std::move(*file);
  }
  // A file of its own: placed as the first level of world W, so that world's
  // rules apply; without thresholds any play of fewer than 1000 moves earns
  // 3 points.
  const int world = code ? code->world : choice.world.value_or(0);
  constexpr int kNoThreshold = 999;
  const int movesTo3 = code ? code->movesTo3 : choice.movesTo3.value_or(kNoThreshold);
  // Without its own value movesTo2 equals movesTo3: --moves-to-3 12 alone gives 12 for both. The
  // maximum keeps it from falling below movesTo3.
  const int movesTo2 =
      code ? tilepath::MovesTo2For(code->movesTo3) : std::max(movesTo3, choice.movesTo2.value_or(movesTo3));
  // Compares the values as given, because the maximum above would hide the mistake: 10 and 8 would
  // have become 10 and 10.
  if (choice.movesTo3 && choice.movesTo2 && *choice.movesTo2 < *choice.movesTo3) {
    error = "--moves-to-2 must not be below --moves-to-3";
    return nullptr;
  }
  // Scene numbers run on across the worlds, so no two made-up levels share one.
  std::int32_t scene = 1;
  // Worlds before the chosen one are filled in so that its index in the list equals its number.
  // All places name the same file, though only the first place of the last world is selected.
  for (int w = 0; w <= world; ++w) {
    tilepath::WorldData data;
    data.ID = w;
    data.Name = w == world ? choice.file : "world " + std::to_string(w);
    for (int l = 0; l < tilepath::kLevelsPerWorld; ++l) {
      tilepath::LevelData level;
      level.ID = l + 1;
      level.SceneID = scene++;
      level.movesTo3 = movesTo3;
      level.movesTo2 = movesTo2;
      level.file = choice.file;
      data.levels.push_back(level);
    }
    resolved->list.worlds.push_back(std::move(data));
  }
  resolved->worldIndex = world;
  resolved->levelIndex = 0;
  return resolved;
}

}  // namespace app
