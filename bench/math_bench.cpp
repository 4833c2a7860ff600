/*
 * Times single steps of the engine's MoveTowards and RotateTowards, each step starting from the
 * result of the one before.
 */
#include <benchmark/benchmark.h>

#include "engine/math.hpp"

namespace {

void BM_MoveTowardsVec3(benchmark::State& state) {
  engine::Vec3 current{0.0f};
  const engine::Vec3 target{10.0f, -4.0f, 7.0f};
  for (auto _ : state) {
    current = engine::MoveTowards(current, target, 0.01f);
    // Starting over on arrival keeps the loop timing real steps rather than calls made already at
    // the target.
    if (current == target) current = engine::Vec3{0.0f};
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_MoveTowardsVec3);

void BM_RotateTowards(benchmark::State& state) {
  engine::Quat current = engine::kIdentity;
  const engine::Quat target = engine::Euler(30.0f, 120.0f, -10.0f);
  for (auto _ : state) {
    current = engine::RotateTowards(current, target, 0.5f);
    if (engine::Angle(current, target) == 0.0f) current = engine::kIdentity;
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_RotateTowards);

}  // namespace
