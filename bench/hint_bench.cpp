// The hint button's search on the worst shipped boards: of every level's
// start, and of every board one swipe from a start, the one whose hint search
// looks at the most boards, played in a real (headless) level scene. The
// search reads the live board and is spread over frames; each frame's share
// is measured in time and must leave the frame its budget (16 ms at 60
// frames a second), the answer coming within 15 frames.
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

// The headless platform with the real clock for the work within a frame, so
// that the hint's search takes the time it really takes.
class RealWorkClockPlatform : public engine::HeadlessPlatform {
 public:
  double WorkSeconds() override { return engine::Platform::WorkSeconds(); }
};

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
    // Found once a run: the search solves every shipped board, and the
    // benchmark library makes a scene for every run of a benchmark.
    static std::optional<WorstBoard> found[2];
    static bool searched[2] = {false, false};
    if (!searched[afterOneSwipe]) {
      found[afterOneSwipe] = FindWorstBoard(*list, afterOneSwipe);
      searched[afterOneSwipe] = true;
    }
    worst_ = found[afterOneSwipe];
    if (!worst_) {
      error_ = "no shipped level";
      return;
    }
    list_ = &*list;
    engine_ =
        std::make_unique<engine::Engine>(platform_, engine::EngineConfig{.contentFolder = ContentDir()});
    Open();
    if (!parts_.hint || !parts_.hint->rules) error_ = "the level has no hint";
  }

  // Opens the level again and plays the first swipe: the hint's search
  // begins in the frame the board comes to rest. Returns that frame's number.
  long long Open() {
    engine_->OpenScene("level", [&](engine::Scene& scene) {
      parts_ = tilepath::BuildPlayableLevel(scene, worst_->file, *worst_->level, *worst_->world, *list_);
    });
    engine_->Step();
    if (worst_->firstSwipe >= 0) {
      static constexpr engine::Key kKeys[4] = {engine::Key::Right, engine::Key::Left, engine::Key::Up,
                                               engine::Key::Down};
      platform_.PressKey(kKeys[worst_->firstSwipe]);
      engine_->Step();
      for (int frame = 0; frame < 6000 && !parts_.board.map->MoveSettled(); ++frame) engine_->Step();
    }
    return engine_->FrameCount();
  }
  engine::Engine& Engine() { return *engine_; }
  const tilepath::HintDisplay& Hint() const { return *parts_.hint; }
  tilepath::HintDisplay& Hint() { return *parts_.hint; }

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
  const tilepath::WorldList* list_ = nullptr;
  RealWorkClockPlatform platform_;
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

// The hint button's search as the level plays it, in a headless level scene
// with the real clock: "frames" is how many frames it takes from the frame
// the board comes to rest to its answer (a tap at rest waits that long at
// most), the time is that of the slowest of those frames (all of the frame's
// work, the search's slices included).
void BM_HintFramesToAnswerOnWorstShippedBoard(benchmark::State& state) {
  WorstBoardScene scene(state.range(0) != 0);
  const bool asked = state.range(1) != 0;
  if (!scene.Error().empty()) {
    state.SkipWithError(scene.Error().c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  int frames = 0;
  for (auto _ : state) {
    scene.Open();
    if (asked) scene.Hint().Ask();
    double slowest = 0.0;
    for (int frame = 0; !scene.Hint().Ready() && frame < 100'000; ++frame) {
      const Clock::time_point began = Clock::now();
      scene.Engine().Step();
      slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - began).count());
    }
    if (!scene.Hint().Ready()) {
      state.SkipWithError("the search never ended");
      return;
    }
    frames = scene.Hint().LastSearchFrames();
    state.SetIterationTime(slowest);
  }
  state.SetLabel(scene.Label() + (asked ? ", a tap waiting from the rest" : ""));
  state.counters["frames"] = frames;
  state.counters["budget ms"] =
      (asked ? tilepath::kHintWaitingSecondsPerFrame : tilepath::kHintSecondsPerFrame) * 1000.0;
}
// A few rounds: each opens the level again and plays its first swipe. The
// second argument: a tap waits on the answer from the frame of the rest.
BENCHMARK(BM_HintFramesToAnswerOnWorstShippedBoard)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
