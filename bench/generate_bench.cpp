// The level generator's speed. A daily level must be ready in at most 0.5 s
// natively: BM_DailyLevel generates the daily levels of a fixed week, one
// date per iteration, and reports the slowest day beside the mean, with the
// boards searched per second (the budget is counted in boards, so the time
// follows from this rate). BM_GenerateWorld makes one level of each world in
// the generate command's default range of moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "generate/daily.hpp"
#include "generate/generator.hpp"

namespace {

void BM_DailyLevel(benchmark::State& state) {
  const std::int64_t monday = tilepath::DayNumber({2027, 1, 4});
  int day = 0;
  double slowest = 0.0;
  std::size_t boards = 0;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    std::string error;
    const auto daily = tilepath::GenerateDaily(tilepath::DateOfDay(monday + day), error);
    slowest =
        std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    if (!daily) state.SkipWithError(error.c_str());
    if (daily) boards += daily->level.boards;
    benchmark::DoNotOptimize(daily);
    day = (day + 1) % 7;
  }
  state.counters["slowest_s"] = slowest;
  state.counters["boards_per_s"] =
      benchmark::Counter(static_cast<double>(boards), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DailyLevel)->Iterations(14)->Unit(benchmark::kMillisecond);

void BM_GenerateWorld(benchmark::State& state) {
  tilepath::GenerateOptions options;
  options.world = static_cast<int>(state.range(0));
  std::uint64_t seed = 1;
  std::size_t boards = 0;
  for (auto _ : state) {
    options.seed = seed++;
    const tilepath::GenerateResult result = tilepath::GenerateLevels(options);
    if (!result.error.empty()) state.SkipWithError(result.error.c_str());
    boards += result.boards;
    benchmark::DoNotOptimize(result);
  }
  state.counters["boards_per_s"] =
      benchmark::Counter(static_cast<double>(boards), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateWorld)->DenseRange(0, 5)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
