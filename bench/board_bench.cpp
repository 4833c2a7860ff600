// The board's costs per swipe and per frame: move resolution with the
// neighbour scan, the completion test, and whole engine frames of a level
// scene (headless: nothing is drawn).
//
// Targets on a 10 x 10 board: a swipe's resolution with 40 blocks below 5 us,
// the completion test of a board whose roads all connect below 5 us, a frame
// at rest or with every block sliding below 50 us.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "board/block.hpp"
#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "board/map_road.hpp"
#include "board/special_field.hpp"
#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"

namespace tilepath {
// The benchmarks time the completion test on its own.
struct BoardTestPeer {
  static bool CheckLevelCompleted(Map& map) { return map.CheckLevelCompleted(); }
};
}  // namespace tilepath

namespace {

using engine::IVec2;
using engine::IVec3;
using engine::Vec3;
using tilepath::Block;
using tilepath::Map;
using tilepath::Road;

constexpr int kSize = 10;

Vec3 Centre(IVec2 cell) {
  return {static_cast<float>(cell.x) + 0.5f, 0.0f, static_cast<float>(cell.y) + 0.5f};
}

// A headless engine with one level scene of a 10 x 10 board.
class Level {
 public:
  Level() : engine_(platform_) { engine::SetLogEcho(false); }

  // 40 movable blocks in a fixed scatter, a few fields, map roads that never
  // connect (so the level never ends), an effects manager.
  void BuildScatter() {
    engine_.OpenScene("bench", [this](engine::Scene& scene) {
      Map& map = AddMap(scene);
      unsigned state = 12345u;
      std::vector<bool> used(kSize * kSize, false);
      int placed = 0;
      while (placed < 40) {
        state = state * 1103515245u + 12345u;
        const int cell = static_cast<int>((state >> 16) % (kSize * kSize));
        if (used[static_cast<std::size_t>(cell)]) continue;
        used[static_cast<std::size_t>(cell)] = true;
        AddBlock(scene, map, {cell / kSize, cell % kSize},
                 {Road{{{-1, 0, 0}, {1, 0, 0}}}, Road{{{0, 1, 1}, {0, -1, 1}}}});
        ++placed;
      }
      for (int i = 0; i < kSize; ++i) {
        AddMapRoad(scene, map, {-1, i}, {1, 0, 2});  // level 2: nothing receives it
        AddMapRoad(scene, map, {kSize, i}, {-1, 0, 2});
      }
    });
    engine_.Step();
  }

  // Every cell on one road from (-1, 0) to (-1, 9), snaking row by row.
  void BuildSnake() {
    engine_.OpenScene("bench", [this](engine::Scene& scene) {
      Map& map = AddMap(scene);
      AddMapRoad(scene, map, {-1, 0}, {1, 0, 0});
      AddMapRoad(scene, map, {-1, kSize - 1}, {1, 0, 0});
      for (int y = 0; y < kSize; ++y) {
        const bool rightwards = y % 2 == 0;
        for (int x = 0; x < kSize; ++x) {
          const IVec3 in = y == 0 && x == 0 ? IVec3{-1, 0, 0}
                           : rightwards     ? (x == 0 ? IVec3{0, -1, 0} : IVec3{-1, 0, 0})
                                            : (x == kSize - 1 ? IVec3{0, -1, 0} : IVec3{1, 0, 0});
          const IVec3 out =
              rightwards ? (x == kSize - 1 ? IVec3{0, 1, 0} : IVec3{1, 0, 0})
                         : (x == 0 ? (y == kSize - 1 ? IVec3{-1, 0, 0} : IVec3{0, 1, 0}) : IVec3{-1, 0, 0});
          AddBlock(scene, map, {x, y}, {Road{{in, out}}});
        }
      }
    });
    engine_.Step();
  }

  Map& GetMap() { return *map_; }
  engine::Engine& GetEngine() { return engine_; }
  engine::HeadlessPlatform& Platform() { return platform_; }
  const std::vector<Block*>& Blocks() const { return blocks_; }

  // Runs frames until no block moves and the turn cycle is done with it.
  void Settle() {
    for (int i = 0; i < 2000 && (map_->BlocksMoving() || i < 2); ++i) engine_.Step();
  }

 private:
  Map& AddMap(engine::Scene& scene) {
    blocks_.clear();
    Map& map = scene.CreateObject("Board").AddComponent<Map>();
    map.mapSize = {kSize, kSize};
    map.levelName = "bench";
    map_ = &map;
    engine::Object& effectsObject = scene.CreateObject("Effects");
    auto& effects = effectsObject.AddComponent<tilepath::EffectsManager>();
    engine::Object& connection = scene.CreateTemplate("connection");
    connection.AddComponent<engine::ParticleSystem>().deactivateOnEnd = true;
    connection.SetActive(false);
    effects.roadConnectionEffectTemplate = &connection;
    effects.startingRoadConnectionEffectsCount = 8;
    return map;
  }
  void AddBlock(engine::Scene& scene, Map& map, IVec2 cell, std::vector<Road> roads) {
    engine::Object& object = scene.CreateObject("block");
    object.SetLocalPosition(Centre(cell));
    Block& block = object.AddComponent<Block>();
    block.roads = std::move(roads);
    map.startingBlocks.emplace_back(&block);
    blocks_.push_back(&block);
  }
  static void AddMapRoad(engine::Scene& scene, Map& map, IVec2 position, IVec3 end) {
    auto& road = scene.CreateObject("map road").AddComponent<tilepath::MapRoad>();
    road.mapPosition = position;
    road.end = end;
    map.startingMapRoads.emplace_back(&road);
  }

  engine::HeadlessPlatform platform_;
  engine::Engine engine_;
  Map* map_ = nullptr;
  std::vector<Block*> blocks_;
};

// One swipe: paths for every block, the grid written, the move-started
// signal and the neighbour scan. Between swipes (not timed) the blocks are
// played to rest with long frames.
void BM_MapMove(benchmark::State& state) {
  Level level;
  level.BuildScatter();
  level.Platform().SetFrameDuration(1.0);
  const IVec2 swipes[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  std::size_t next = 0;
  for (auto _ : state) {
    level.GetMap().Move(swipes[next]);
    state.PauseTiming();
    next = (next + 1) % 4;
    level.Settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MapMove)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The same swipes timed by hand around Move alone, so that the cost of
// pausing and resuming the benchmark's clock (about 1.4 us on a virtual
// machine) is not part of the figure: this is the one the 5 us target is
// read from.
void BM_MapMoveManualTime(benchmark::State& state) {
  Level level;
  level.BuildScatter();
  level.Platform().SetFrameDuration(1.0);
  const IVec2 swipes[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  std::size_t next = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    level.GetMap().Move(swipes[next]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    next = (next + 1) % 4;
    level.Settle();
  }
}
BENCHMARK(BM_MapMoveManualTime)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CompletionTest(benchmark::State& state) {
  Level level;
  level.BuildSnake();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tilepath::BoardTestPeer::CheckLevelCompleted(level.GetMap()));
  }
  if (!tilepath::BoardTestPeer::CheckLevelCompleted(level.GetMap()))
    state.SkipWithError("the snake must connect");
}
BENCHMARK(BM_CompletionTest)->Unit(benchmark::kMicrosecond);

void BM_FrameAtRest(benchmark::State& state) {
  Level level;
  level.BuildScatter();
  for (auto _ : state) level.GetEngine().Step();
}
BENCHMARK(BM_FrameAtRest)->Unit(benchmark::kMicrosecond);

// Every block slides to and fro, one cell each way, for the whole run.
void BM_FrameAllSliding(benchmark::State& state) {
  Level level;
  level.BuildScatter();
  const auto right = std::make_shared<tilepath::Move>(tilepath::CommandType::Move, nullptr, IVec2{1, 0});
  const auto left = std::make_shared<tilepath::Move>(tilepath::CommandType::Move, nullptr, IVec2{-1, 0});
  const auto refill = [&] {
    for (Block* block : level.Blocks()) {
      for (int i = 0; i < 200; ++i) block->EnqueueCommand(i % 2 == 0 ? right : left);
    }
  };
  refill();
  long long frames = 0;
  for (auto _ : state) {
    level.GetEngine().Step();
    if (++frames % 1000 == 0) {
      state.PauseTiming();
      refill();  // 200 slides last about 2600 frames
      state.ResumeTiming();
    }
  }
  if (!level.GetMap().BlocksMoving()) state.SkipWithError("the blocks stopped");
}
BENCHMARK(BM_FrameAllSliding)->Unit(benchmark::kMicrosecond);

}  // namespace
