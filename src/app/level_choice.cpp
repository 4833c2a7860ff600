#include "app/level_choice.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/files.hpp"

namespace app {

bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool ReadLevelOption(const std::vector<std::string>& args, std::size_t& i, LevelChoice& choice,
                     std::string& error) {
  const std::string& flag = args[i];
  auto number = [&](long long low, long long high, std::optional<int>& out) {
    if (i + 1 >= args.size()) {
      error = flag + " needs a number";
      return true;
    }
    long long value = 0;
    if (!ParseNumber(args[i + 1], low, high, value)) {
      error = flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
              ", not '" + args[i + 1] + "'";
      return true;
    }
    out = static_cast<int>(value);
    i += 2;
    return true;
  };
  if (flag == "--world") return number(0, 1000, choice.world);
  if (flag == "--level") return number(1, tilepath::kLevelsPerWorld, choice.level);
  if (flag == "--moves-to-3") return number(1, 1000000, choice.movesTo3);
  if (flag == "--moves-to-2") return number(1, 1000000, choice.movesTo2);
  if (!flag.empty() && flag[0] != '-') {
    if (!choice.file.empty()) {
      error = "only one level file, not also '" + flag + "'";
      return true;
    }
    choice.file = flag;
    ++i;
    return true;
  }
  return false;
}

bool ReadSearchOption(const std::vector<std::string>& args, std::size_t& i, std::string& contentDir,
                      tilepath::SolveOptions& options, std::string& error) {
  const std::string& flag = args[i];
  if (flag == "--content-dir") {
    if (i + 1 >= args.size()) {
      error = "--content-dir needs a folder";
    } else {
      contentDir = args[i + 1];
      i += 2;
    }
    return true;
  }
  if (flag == "--max-states") {
    long long value = 0;
    if (i + 1 >= args.size() || !ParseNumber(args[i + 1], 1, 1'000'000'000, value)) {
      error = "--max-states takes a whole number from 1 to 1000000000" +
              (i + 1 < args.size() ? ", not '" + args[i + 1] + "'" : std::string());
    } else {
      options.maxStates = static_cast<std::size_t>(value);
      i += 2;
    }
    return true;
  }
  if (flag == "--max-memory") {
    std::size_t bytes = 0;
    if (i + 1 >= args.size() || !ParseByteSize(args[i + 1], bytes)) {
      error = "--max-memory takes a size from 1M to 1024G, as 512M or 2G (K, M, G: powers of 1024)" +
              (i + 1 < args.size() ? ", not '" + args[i + 1] + "'" : std::string());
    } else {
      options.maxMemory = bytes;
      i += 2;
    }
    return true;
  }
  return false;
}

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
    if (unit != 1) digits.pop_back();
  }
  long long value = 0;
  if (!ParseNumber(digits, 1, (1024 * (1LL << 30)) / unit, value) || value * unit < kMiB) return false;
  bytes = static_cast<std::size_t>(value * unit);
  return true;
}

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
    if (*choice.world >= static_cast<int>(list->worlds.size())) {
      error = "there is no world " + std::to_string(*choice.world) + " (the catalogue has " +
              std::to_string(list->worlds.size()) + ", numbered from 0)";
      return nullptr;
    }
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
  auto file = tilepath::LoadLevelFile(choice.file, error);
  if (!file) return nullptr;
  resolved->file = std::move(*file);
  // A file of its own: placed as the first level of world W, so that world's
  // rules apply; without thresholds any play of fewer than 1000 moves earns
  // 3 points.
  const int world = choice.world.value_or(0);
  constexpr int kNoThreshold = 999;
  const int movesTo3 = choice.movesTo3.value_or(kNoThreshold);
  const int movesTo2 = std::max(movesTo3, choice.movesTo2.value_or(movesTo3));
  if (choice.movesTo3 && choice.movesTo2 && *choice.movesTo2 < *choice.movesTo3) {
    error = "--moves-to-2 must not be below --moves-to-3";
    return nullptr;
  }
  std::int32_t scene = 1;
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
