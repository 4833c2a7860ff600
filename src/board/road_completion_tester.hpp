// The completion test: the roads on the blocks must lead, without a gap, from
// every map road to a map road. A depth-first search along the road pieces,
// one search per map road; nothing is marked as visited.
#pragma once

#include <optional>
#include <vector>

#include "board/block.hpp"
#include "board/grid.hpp"
#include "board/map_road.hpp"
#include "engine/math.hpp"

namespace tilepath {

class RoadCompletionTester {
 public:
  RoadCompletionTester() = default;

  // True when the search from every map road, in array order, succeeds; stops
  // at the first that fails. A board without map roads is complete.
  //
  // A road that leads around a closed loop (possible with junctions, or with
  // pieces of one block sharing an end) would make the search recurse without
  // end. The search notices when it enters a cell with a crossing it is
  // already following further up, fails that branch, and reports the cell in
  // `loopCell` (when given). Boards without such a loop get the plain result.
  bool CheckIfCompleted(const Grid<engine::Ref<Block>>& blocks,
                        const std::vector<engine::Ref<MapRoad>>& mapRoads,
                        std::optional<engine::IVec2>* loopCell = nullptr) const;

 private:
  struct Search;
  bool IsCompleted(const Grid<engine::Ref<Block>>& blocks, const std::vector<engine::Ref<MapRoad>>& mapRoads,
                   engine::IVec2 targetPos, engine::IVec3 fromRoad, Search& search) const;
};

}  // namespace tilepath
