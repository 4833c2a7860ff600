#include <benchmark/benchmark.h>

#include "menu/world_look.hpp"

namespace {

// Painting one world's look for the menu: it happens the first time that
// world's panel is drawn, inside that frame.
void BM_PaintWorldLook(benchmark::State& state) {
  const auto world = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(tilepath::PaintWorldLook(world));
}
BENCHMARK(BM_PaintWorldLook)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Its small board, a picture of its own, painted with it for a locked world.
void BM_PaintWorldBoard(benchmark::State& state) {
  const auto world = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(tilepath::PaintWorldBoard(world));
}
BENCHMARK(BM_PaintWorldBoard)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
