// Road pieces. A road end is an integer triple (x, y, z): (x, y) is the grid
// step from the block's cell across the edge the road crosses, z the level at
// which it crosses (0 on the ground, 1 on the bridge level). A direction of
// travel d (a crossing from one cell into the next) is received by the end
// (-d.x, -d.y, d.z); an end followed outward is itself a direction of travel.
#pragma once

#include <vector>

#include "engine/math.hpp"

namespace tilepath {

// The end that receives the crossing `fromDir`.
inline engine::IVec3 ReceivingEnd(const engine::IVec3& fromDir) {
  return {-fromDir.x, -fromDir.y, fromDir.z};
}

// One road piece of a block: a plain record, authored with its block, and
// the same record in a level file.
struct Road {
  // Authored: the edges (and levels) through which the piece leaves the cell,
  // in the order searches examine them.
  std::vector<engine::IVec3> ends;

  const std::vector<engine::IVec3>& Ends() const { return ends; }
  // The ends by which one can leave this piece after entering it with the
  // crossing `exceptEnd`: every end except the receiving end of `exceptEnd`
  // (all copies of it), in list order.
  std::vector<engine::IVec3> GetEndsExcept(const engine::IVec3& exceptEnd) const;

  // Two pieces are the same when they list the same ends in the same order.
  bool operator==(const Road& other) const { return ends == other.ends; }
};

}  // namespace tilepath
