/*
 * Turns the entering crossing into its receiving end and copies the others: (1, 0, 0) skips (-1,
 * 0, 0).
 */
#include "format/road.hpp"

namespace tilepath {

std::vector<engine::IVec3> Road::GetEndsExcept(const engine::IVec3& exceptEnd) const {
  const engine::IVec3 entered = ReceivingEnd(exceptEnd);
  std::vector<engine::IVec3> exits;
  exits.reserve(ends.size());
  for (const engine::IVec3& end : ends) {
    if (end != entered) exits.push_back(end);
  }
  return exits;
}

}  // namespace tilepath
