/*
 * Pairs each target function with the name it is looked up by, in a static table, so the returned
 * span stays valid for the whole run.
 */
#include "targets.hpp"

#include <array>

namespace tilepath::fuzz {

std::span<const NamedTarget> Targets() {
  static constexpr std::array<NamedTarget, 5> kTargets{{{"level", FuzzLevelFile},
                                                        {"play", FuzzPlay},
                                                        {"catalogue", FuzzCatalogue},
                                                        {"save", FuzzSave},
                                                        {"prefs", FuzzPrefs}}};
  return kTargets;
}

}  // namespace tilepath::fuzz
