/*
 * Pairs each target's name with its function in one table, which fuzz_main.cpp searches by name
 * for its harness.
 */
#include "targets.hpp"

#include <array>

namespace tilepath::fuzz {

std::span<const NamedTarget> Targets() {
  // Static, because the returned span only points at the array and must outlive the call.
  static constexpr std::array<NamedTarget, 6> kTargets{{{"level", FuzzLevelFile},
                                                        {"play", FuzzPlay},
                                                        {"catalogue", FuzzCatalogue},
                                                        {"save", FuzzSave},
                                                        {"prefs", FuzzPrefs},
                                                        {"code", FuzzLevelCode}}};
  return kTargets;
}

}  // namespace tilepath::fuzz
