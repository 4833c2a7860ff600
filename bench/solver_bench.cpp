// The level solver's speed: every catalogue level solved optimally (the
// whole catalogue should take under 2 seconds on one core), and the rate at
// which the search explores boards on the hardest catalogue level and on a
// crowded board of its own (at least 2 million boards a second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/files.hpp"
#include "format/level_file.hpp"
#include "progress/catalogue.hpp"
#include "solve/board_model.hpp"
#include "solve/solver.hpp"

namespace {

using tilepath::BoardRules;
using tilepath::SolveOptions;
using tilepath::SolveResult;

// The content folder next to this file's folder.
std::string ContentDir() {
  std::string here = __FILE__;
  const std::size_t slash = here.find_last_of('/');
  here = slash == std::string::npos ? "." : here.substr(0, slash);
  return here + "/../content";
}

struct CatalogueLevel {
  std::string file;
  std::shared_ptr<const BoardRules> rules;
};

std::vector<CatalogueLevel> LoadCatalogueLevels() {
  std::vector<CatalogueLevel> levels;
  std::string error;
  const std::string content = ContentDir();
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(content, "catalogue.json"), error);
  if (!list) {
    std::fprintf(stderr, "solver_bench: %s\n", error.c_str());
    return levels;
  }
  for (const tilepath::WorldData& world : list->worlds) {
    for (const tilepath::LevelData& level : world.levels) {
      const auto file = tilepath::LoadLevelFile(engine::JoinPath(content, level.file), error);
      if (!file) {
        std::fprintf(stderr, "solver_bench: %s\n", error.c_str());
        continue;
      }
      auto rules = BoardRules::Build(*file, world.ID, error);
      if (!rules) {
        std::fprintf(stderr, "solver_bench: %s: %s\n", level.file.c_str(), error.c_str());
        continue;
      }
      levels.push_back({level.file, std::move(rules)});
    }
  }
  return levels;
}

const std::vector<CatalogueLevel>& CatalogueLevels() {
  static const std::vector<CatalogueLevel> levels = LoadCatalogueLevels();
  return levels;
}

// Every catalogue level, solved one after another; "seconds" is the time
// one pass over the whole catalogue takes.
void BM_SolveCatalogue(benchmark::State& state) {
  const auto& levels = CatalogueLevels();
  if (levels.empty()) {
    state.SkipWithError("no catalogue levels");
    return;
  }
  std::size_t states = 0;
  for (auto _ : state) {
    for (const CatalogueLevel& level : levels) {
      const SolveResult result = tilepath::Solve(*level.rules);
      states += result.states;
      benchmark::DoNotOptimize(result.solution.data());
    }
  }
  state.counters["levels"] = static_cast<double>(levels.size());
  state.counters["boards/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveCatalogue)->Unit(benchmark::kMillisecond);

void ExploreRate(benchmark::State& state, const BoardRules& rules, const SolveOptions& options) {
  std::size_t states = 0;
  for (auto _ : state) {
    const SolveResult result = tilepath::Solve(rules, options);
    states += result.states;
    benchmark::DoNotOptimize(result.solution.data());
  }
  state.counters["boards"] = static_cast<double>(states) / static_cast<double>(state.iterations());
  state.counters["boards/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}

// The catalogue level whose shortest solution needs the most boards.
void BM_HardestCatalogueLevel(benchmark::State& state) {
  const auto& levels = CatalogueLevels();
  const CatalogueLevel* hardest = nullptr;
  std::size_t most = 0;
  for (const CatalogueLevel& level : levels) {
    const std::size_t states = tilepath::Solve(*level.rules).states;
    if (!hardest || states > most) {
      hardest = &level;
      most = states;
    }
  }
  if (!hardest) {
    state.SkipWithError("no catalogue levels");
    return;
  }
  state.SetLabel(hardest->file);
  ExploreRate(state, *hardest->rules, {});
}
BENCHMARK(BM_HardestCatalogueLevel);

// A crowded 6 x 6 board with rotors, a stopper, static rocks and eight loose
// pieces of different shapes, searched through every board it can reach: a
// stand-in for a hard level, large enough to measure the search's rate.
const char* const kCrowdedBoard = R"({
  "size": [6, 6],
  "blocks": [
    {"cell": [0, 0], "roads": [["L", "R"]]},
    {"cell": [1, 0], "roads": [["L", "U"]]},
    {"cell": [2, 1], "roads": [["U", "D"]]},
    {"cell": [3, 3], "roads": [["R", "D"]]},
    {"cell": [4, 5], "roads": [["L", "R", "U"]]},
    {"cell": [5, 2], "roads": [["D"]]},
    {"cell": [0, 4], "roads": [["L", "R"], ["U1", "D1"]]},
    {"cell": [1, 5], "roads": [["U", "R"]]},
    {"cell": [2, 3], "static": true},
    {"cell": [4, 1], "static": true, "roads": [["L", "R"]]}
  ],
  "fields": [
    {"kind": "rotor", "cell": [1, 2], "turn": 90},
    {"kind": "rotor", "cell": [4, 3], "turn": -90},
    {"kind": "stopper", "cell": [3, 1]}
  ],
  "mapRoads": [{"at": [-1, 1], "entry": "R"}, {"at": [6, 4], "entry": "L"}]
})";

void BM_CrowdedBoard(benchmark::State& state) {
  std::string error;
  const auto file = tilepath::ParseLevelFile(kCrowdedBoard, "crowded board", error);
  const auto rules = file ? BoardRules::Build(*file, 0, error) : nullptr;
  if (!rules) {
    state.SkipWithError(error.c_str());
    return;
  }
  SolveOptions options;
  options.exploreAll = true;
  options.maxStates = 2'000'000;
  ExploreRate(state, *rules, options);
}
BENCHMARK(BM_CrowdedBoard)->Unit(benchmark::kMillisecond);

// The largest board, 64 x 64, with 100 loose pieces, searched until the
// memory limit stops it: the rate on boards of kilobytes, and the bytes the
// search kept at most ("bytes", which must stay within the limit).
void BM_LargeBoardToTheMemoryLimit(benchmark::State& state) {
  std::string error;
  const auto file = tilepath::LoadLevelFile(ContentDir() + "/../bench/levels/crowd_64x64.json", error);
  const auto rules = file ? BoardRules::Build(*file, 0, error) : nullptr;
  if (!rules) {
    state.SkipWithError(error.c_str());
    return;
  }
  SolveOptions options;
  options.maxMemory = std::size_t{64} << 20;
  std::size_t bytes = 0;
  std::size_t states = 0;
  for (auto _ : state) {
    const SolveResult result = tilepath::Solve(*rules, options);
    bytes = std::max(bytes, result.bytes);
    states += result.states;
  }
  state.counters["boards/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LargeBoardToTheMemoryLimit)->Unit(benchmark::kMillisecond);

}  // namespace
