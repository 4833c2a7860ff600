// The level generator's speed. A daily level must be ready in at most 0.5 s
// natively: BM_DailyLevel generates the daily levels of a fixed week (the
// one the browser test makes in the page), one date per iteration;
// BM_DailyQuarter those of the 91 days from 2027-01-01. Each reports the
// slowest day beside the mean, per world the mean and the slowest day in
// milliseconds (w3_mean_ms, w3_max_ms), and the boards searched per second
// (the budget is counted in boards, so the time follows from this rate).
// BM_GenerateWorld makes one level of each world in the generate command's
// default range of moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "generate/daily.hpp"
#include "generate/generator.hpp"

namespace {

// Generates the daily levels of `days` days from `first`, one a iteration
// (round again when there are more iterations than days).
void DailyDays(benchmark::State& state, const tilepath::CalendarDate& first, int days) {
  const std::int64_t start = tilepath::DayNumber(first);
  int day = 0;
  double slowest = 0.0;
  std::int64_t slowestDay = start;
  std::size_t boards = 0;
  std::array<double, tilepath::kGeneratedWorlds> worldSum{}, worldMax{};
  std::array<int, tilepath::kGeneratedWorlds> worldDays{};
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    std::string error;
    const auto daily = tilepath::GenerateDaily(tilepath::DateOfDay(start + day), error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (seconds > slowest) {
      slowest = seconds;
      slowestDay = start + day;
    }
    if (!daily) state.SkipWithError(error.c_str());
    if (daily) {
      boards += daily->level.boards;
      const auto w = static_cast<std::size_t>(daily->plan.world);
      worldSum[w] += seconds;
      worldMax[w] = std::max(worldMax[w], seconds);
      ++worldDays[w];
    }
    benchmark::DoNotOptimize(daily);
    day = (day + 1) % days;
  }
  state.counters["slowest_s"] = slowest;
  state.SetLabel("slowest day " + tilepath::FormatDate(tilepath::DateOfDay(slowestDay)));
  for (std::size_t w = 0; w < worldDays.size(); ++w) {
    if (worldDays[w] == 0) continue;
    const std::string name = "w" + std::to_string(w);
    state.counters[name + "_mean_ms"] = 1000.0 * worldSum[w] / worldDays[w];
    state.counters[name + "_max_ms"] = 1000.0 * worldMax[w];
  }
  state.counters["boards_per_s"] =
      benchmark::Counter(static_cast<double>(boards), benchmark::Counter::kIsRate);
}

void BM_DailyLevel(benchmark::State& state) { DailyDays(state, {2027, 1, 4}, 7); }
BENCHMARK(BM_DailyLevel)->Iterations(14)->Unit(benchmark::kMillisecond);

void BM_DailyQuarter(benchmark::State& state) { DailyDays(state, {2027, 1, 1}, 91); }
BENCHMARK(BM_DailyQuarter)->Iterations(91)->Unit(benchmark::kMillisecond);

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
