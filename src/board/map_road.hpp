// A fixed road end standing one step outside the board, next to the border
// cell it serves.
#pragma once

#include "engine/math.hpp"
#include "engine/object.hpp"
#include "format/road.hpp"

namespace tilepath {

class MapRoad : public engine::ComponentOf<MapRoad> {
 public:
  // --- authored; never changed during play ---
  // The map road's own grid position, one step outside the grid.
  engine::IVec2 mapPosition{0, 0};
  // The direction of travel from the map road into the board: (end.x, end.y)
  // is the step to the served border cell, end.z the level of its road.
  engine::IVec3 end{0, 0, 0};

  engine::IVec2 MapPosition() const { return mapPosition; }
  engine::IVec3 End() const { return end; }
  // The border cell this map road serves.
  engine::IVec2 ServedCell() const { return mapPosition + engine::IVec2(end.x, end.y); }
  // True when a road leaving the board with the crossing `fromDir` arrives at
  // this map road's end, at the same level.
  bool IsConnectedWith(const engine::IVec3& fromDir) const { return end == ReceivingEnd(fromDir); }
};

}  // namespace tilepath
