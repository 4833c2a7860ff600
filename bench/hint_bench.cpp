// The hint button's answer on the worst shipped boards: of every level's
// start, and of every board one swipe from a start, the one whose hint search
// looks at the most boards, played in a real (headless) level scene. A tap's work
// is reading the live board and the search; it must fit well inside one
// frame (16 ms at 60 frames a second; on a phone's browser, a few times
// slower than here).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/map.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/headless/headless_platform.hpp"
#include "level/hint_display.hpp"
#include "level/level_hint.hpp"
#include "level/level_play_scene.hpp"
#include "progress/catalogue.hpp"
#include "tools/board_model.hpp"
#include "tools/solver.hpp"

namespace {

std::string ContentDir() {
  std::string here = __FILE__;
  const std::size_t slash = here.find_last_of('/');
  here = slash == std::string::npos ? "." : here.substr(0, slash);
  return here + "/../content";
}

struct WorstBoard {
  const tilepath::WorldData* world = nullptr;
  const tilepath::LevelData* level = nullptr;
  tilepath::LevelFile file;
  int firstSwipe = -1;  // -1: the start
  std::size_t states = 0;
};

// Searches every shipped level's start and, with `afterOneSwipe`, its boards
// one swipe away.
std::optional<WorstBoard> FindWorstBoard(const tilepath::WorldList& list, bool afterOneSwipe) {
  std::optional<WorstBoard> worst;
  std::string error;
  for (const tilepath::WorldData& world : list.worlds) {
    for (const tilepath::LevelData& level : world.levels) {
      auto file = tilepath::LoadLevelFile(engine::JoinPath(ContentDir(), level.file), error);
      if (!file) continue;
      auto rules = tilepath::BoardRules::Build(*file, world.ID, error);
      if (!rules) continue;
      for (int first = -1; first < (afterOneSwipe ? 4 : 0); ++first) {
        std::vector<tilepath::BoardRules::Cell> cells = rules->StartCells();
        if (first >= 0 && !rules->Move(cells.data(), first).counted) continue;
        tilepath::SolveOptions options;
        options.maxStates = tilepath::kHintMaxStates;
        const std::size_t states = tilepath::SolveFrom(*rules, cells, options).states;
        if (!worst || states > worst->states) worst = WorstBoard{&world, &level, *file, first, states};
      }
    }
  }
  return worst;
}

void BM_HintOnWorstShippedBoard(benchmark::State& state) {
  std::string error;
  static const auto list = tilepath::LoadCatalogue(engine::JoinPath(ContentDir(), "catalogue.json"), error);
  if (!list) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::optional<WorstBoard> worst = FindWorstBoard(*list, state.range(0) != 0);
  if (!worst) {
    state.SkipWithError("no shipped level");
    return;
  }
  engine::HeadlessPlatform platform;
  engine::Engine engine(platform, engine::EngineConfig{.contentFolder = ContentDir()});
  tilepath::PlayableLevelParts parts;
  engine.OpenScene("level", [&](engine::Scene& scene) {
    parts = tilepath::BuildPlayableLevel(scene, worst->file, *worst->level, *worst->world, *list);
  });
  engine.Step();
  if (worst->firstSwipe >= 0) {
    static constexpr engine::Key kKeys[4] = {engine::Key::Right, engine::Key::Left, engine::Key::Up,
                                             engine::Key::Down};
    platform.PressKey(kKeys[worst->firstSwipe]);
    engine.Step();
    for (int frame = 0; frame < 6000 && !parts.board.map->MoveSettled(); ++frame) engine.Step();
  }
  if (!parts.hint || !parts.hint->rules) {
    state.SkipWithError("the level has no hint");
    return;
  }
  std::size_t states = 0;
  for (auto _ : state) {
    const tilepath::LevelHint hint = tilepath::HintFor(*parts.board.map, *parts.hint->rules, false);
    states = hint.states;
    benchmark::DoNotOptimize(hint);
  }
  state.SetLabel(
      worst->level->file +
      (worst->firstSwipe >= 0
           ? std::string(" after ") + tilepath::kSwipeLetters[static_cast<std::size_t>(worst->firstSwipe)]
           : std::string(" at the start")));
  state.counters["boards"] = static_cast<double>(states);
}
// 0: the worst start of a level; 1: the worst board one swipe from a start
// (a wrong first move), where the search has the most to look at.
BENCHMARK(BM_HintOnWorstShippedBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
