// The hint button's search on the worst shipped boards: of every level's
// start, and of every board one swipe from a start, the one whose hint search
// looks at the most boards, played in a real (headless) level scene. The
// search reads the live board and is spread over frames; each frame's slice
// must fit well inside a frame (16 ms at 60 frames a second; on a phone's
// browser, a few times slower than here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "level/level_play_scene.hpp"
#include "progress/catalogue.hpp"
#include "solve/board_model.hpp"
#include "solve/level_hint.hpp"
#include "solve/solver.hpp"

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

// The worst board of the shipped levels in a level scene of its own, at
// rest; `afterOneSwipe` as for FindWorstBoard.
class WorstBoardScene {
 public:
  explicit WorstBoardScene(bool afterOneSwipe) {
    std::string error;
    static const auto list = tilepath::LoadCatalogue(engine::JoinPath(ContentDir(), "catalogue.json"), error);
    if (!list) {
      error_ = error;
      return;
    }
    worst_ = FindWorstBoard(*list, afterOneSwipe);
    if (!worst_) {
      error_ = "no shipped level";
      return;
    }
    engine_ =
        std::make_unique<engine::Engine>(platform_, engine::EngineConfig{.contentFolder = ContentDir()});
    engine_->OpenScene("level", [&](engine::Scene& scene) {
      parts_ = tilepath::BuildPlayableLevel(scene, worst_->file, *worst_->level, *worst_->world, *list);
    });
    engine_->Step();
    if (worst_->firstSwipe >= 0) {
      static constexpr engine::Key kKeys[4] = {engine::Key::Right, engine::Key::Left, engine::Key::Up,
                                               engine::Key::Down};
      platform_.PressKey(kKeys[worst_->firstSwipe]);
      engine_->Step();
      for (int frame = 0; frame < 6000 && !parts_.board.map->MoveSettled(); ++frame) engine_->Step();
    }
    if (!parts_.hint || !parts_.hint->rules) error_ = "the level has no hint";
  }

  // Empty when the scene is ready.
  const std::string& Error() const { return error_; }
  const tilepath::Map& Board() const { return *parts_.board.map; }
  const tilepath::BoardRules& Rules() const { return *parts_.hint->rules; }
  std::string Label() const {
    return worst_->level->file +
           (worst_->firstSwipe >= 0
                ? std::string(" after ") +
                      tilepath::kSwipeLetters[static_cast<std::size_t>(worst_->firstSwipe)]
                : std::string(" at the start"));
  }

 private:
  std::string error_;
  std::optional<WorstBoard> worst_;
  engine::HeadlessPlatform platform_;
  std::unique_ptr<engine::Engine> engine_;
  tilepath::PlayableLevelParts parts_;
};

// The whole search at once: what a tap would cost if it were not spread.
void BM_HintOnWorstShippedBoard(benchmark::State& state) {
  const WorstBoardScene scene(state.range(0) != 0);
  if (!scene.Error().empty()) {
    state.SkipWithError(scene.Error().c_str());
    return;
  }
  std::size_t states = 0;
  for (auto _ : state) {
    const tilepath::LevelHint hint = tilepath::HintFor(scene.Board(), scene.Rules(), false);
    states = hint.states;
    benchmark::DoNotOptimize(hint);
  }
  state.SetLabel(scene.Label());
  state.counters["boards"] = static_cast<double>(states);
}
// 0: the worst start of a level; 1: the worst board one swipe from a start
// (a wrong first move), where the search has the most to look at.
BENCHMARK(BM_HintOnWorstShippedBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The search as the hint button makes it, kHintBoardsPerFrame boards a
// frame: the time is that of the slowest frame's slice (reading the board
// goes with the first), "frames" how many frames the search takes.
void BM_HintFrameOnWorstShippedBoard(benchmark::State& state) {
  const WorstBoardScene scene(state.range(0) != 0);
  if (!scene.Error().empty()) {
    state.SkipWithError(scene.Error().c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  int frames = 0;
  for (auto _ : state) {
    double slowest = 0.0;
    frames = 0;
    Clock::time_point began = Clock::now();
    tilepath::HintSearch search(scene.Board(), scene.Rules(), false);
    for (bool done = search.Done(); !done;) {
      done = search.Step(tilepath::kHintBoardsPerFrame);
      const Clock::time_point now = Clock::now();
      slowest = std::max(slowest, std::chrono::duration<double>(now - began).count());
      began = now;
      ++frames;
    }
    benchmark::DoNotOptimize(search.Hint());
    state.SetIterationTime(slowest);
  }
  state.SetLabel(scene.Label());
  state.counters["frames"] = frames;
  state.counters["boards/frame"] = static_cast<double>(tilepath::kHintBoardsPerFrame);
}
BENCHMARK(BM_HintFrameOnWorstShippedBoard)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
