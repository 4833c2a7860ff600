#include "board/road_completion_tester.hpp"

#include <algorithm>
#include <cstddef>

namespace tilepath {

// The state of one test: the pieces being followed (the recursion of the
// search, kept on a stack of our own so that long roads cannot exhaust the
// call stack) and the bound that tells a closed loop.
struct RoadCompletionTester::Search {
  struct Frame {
    engine::IVec2 cell;
    engine::IVec3 from;  // the crossing by which the piece was entered
    const Road* piece;
    std::size_t next;  // the next end of the piece to follow
  };
  std::vector<Frame> stack;
  // A piece being followed is identified by its cell and the end it was
  // entered by, so no more pieces than there are ends on the board can be
  // followed at once unless one of them is followed twice: the search has
  // come round a closed loop and, unchecked, would never end.
  // Counting the ends takes a walk over the board, so the search first
  // allows one piece per cell and counts only when it gets that deep.
  std::size_t limit = 0;
  bool limitCounted = false;
  std::optional<engine::IVec2> loop;
  // Where the map roads stand: arriving on any of them ends a road.
  std::vector<engine::IVec2> mapRoadPositions;

  bool IsMapRoadPosition(engine::IVec2 position) const {
    for (const engine::IVec2& p : mapRoadPositions) {
      if (p == position) return true;
    }
    return false;
  }
};

bool RoadCompletionTester::CheckIfCompleted(const Grid<engine::Ref<Block>>& blocks,
                                            const std::vector<engine::Ref<MapRoad>>& mapRoads,
                                            std::optional<engine::IVec2>* loopCell) const {
  Search search;
  for (const engine::Ref<MapRoad>& road : mapRoads) {
    if (const MapRoad* m = road.Get()) search.mapRoadPositions.push_back(m->MapPosition());
  }
  search.limit = static_cast<std::size_t>(blocks.Width()) * static_cast<std::size_t>(blocks.Height());
  search.stack.resize(std::min<std::size_t>(search.limit, 1024));
  bool complete = true;
  for (const engine::Ref<MapRoad>& road : mapRoads) {
    const MapRoad* m = road.Get();
    if (!m) continue;
    if (!IsCompleted(blocks, mapRoads, m->ServedCell(), m->End(), search)) {
      complete = false;
      break;
    }
  }
  if (loopCell) *loopCell = search.loop;
  return complete;
}

bool RoadCompletionTester::IsCompleted(
    const Grid<engine::Ref<Block>>& blocks,
    const std::vector<engine::Ref<MapRoad>>& /*mapRoads: read once, into search*/, engine::IVec2 targetPos,
    engine::IVec3 fromRoad, Search& search) const {
  // The stack holds `depth` frames; it never needs more than `limit`.
  std::vector<Search::Frame>& stack = search.stack;
  std::size_t depth = 0;
  // Enters the cell with the crossing: false when the branch fails there.
  auto enter = [&](engine::IVec2 cell, engine::IVec3 from) {
    if (!blocks.Contains(cell)) return false;
    const Block* block = blocks.At(cell).Get();
    if (!block) return false;
    const Road* piece = block->HasRoadFrom(from);
    if (!piece) return false;
    if (depth >= search.limit && !search.limitCounted) {
      search.limitCounted = true;
      search.limit = 0;
      for (int x = 0; x < blocks.Width(); ++x) {
        for (int y = 0; y < blocks.Height(); ++y) {
          if (const Block* b = blocks.At(x, y).Get()) {
            for (const Road& road : b->roads) search.limit += road.ends.size();
          }
        }
      }
    }
    if (depth >= search.limit) {
      search.loop = cell;
      return false;
    }
    if (depth == stack.size()) stack.resize(std::max<std::size_t>(16, 2 * depth));
    stack[depth++] = {cell, from, piece, 0};
    return true;
  };

  if (!enter(targetPos, fromRoad)) return false;
  while (depth > 0) {
    Search::Frame& frame = stack[depth - 1];
    const std::vector<engine::IVec3>& ends = frame.piece->ends;
    const engine::IVec3 entered = ReceivingEnd(frame.from);
    while (frame.next < ends.size() && ends[frame.next] == entered) ++frame.next;
    if (frame.next == ends.size()) {
      --depth;  // every exit succeeded (or a dead end)
      continue;
    }
    const engine::IVec3 exit = ends[frame.next++];
    const engine::IVec2 next = frame.cell + engine::IVec2(exit.x, exit.y);
    if (search.IsMapRoadPosition(next)) {
      --depth;  // arrived: the piece's later exits are not looked at
      continue;
    }
    if (!enter(next, exit)) return false;  // the first failing exit fails the whole search
  }
  return true;
}

}  // namespace tilepath
