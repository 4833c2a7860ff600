// One square tile on the board. A block never decides what to do by itself:
// it executes the command queue handed to it (a swipe's path, or one more
// record from the post-move phase), animating slides and turns as frame tasks
// on its own object. It carries the road pieces, keeps the record of its four
// neighbours from the last scan, and plays the connection effects of new road
// joins when its queue runs empty.
#pragma once

#include <array>
#include <vector>

#include "board/block_command.hpp"
#include "board/map_road.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/task.hpp"
#include "format/road.hpp"

namespace tilepath {

class Block : public engine::ComponentOf<Block> {
 public:
  // Four slots, indexed like `directions`.
  using NeighbourArray = std::array<engine::Ref<Block>, 4>;
  using MapRoadArray = std::array<engine::Ref<MapRoad>, 4>;

  Block() = default;
  // A copy (a block made from a template) takes the authored values only and
  // starts idle, with an empty queue and empty neighbour records.
  Block(const Block& other);
  Block& operator=(const Block&) = delete;

 private:
  // Slide speed in cells per second (a one-cell slide takes 0.2 s).
  static constexpr float moveSpeed = 5.0f;
  // Turn speed in degrees per second (a quarter turn takes 0.15 s).
  static constexpr float rotationSpeed = 600.0f;

 public:
  // --- authored (public so that the scene builder can set them) ---
  // A static block never moves and stops every path that reaches it.
  bool isStatic = false;
  // The road pieces, in the order searches examine them.
  std::vector<Road> roads;

  // The grid steps right, left, up, down as triples (x, y, 0); every
  // four-slot array of a block is indexed in this order.
  static constexpr std::array<engine::IVec3, 4> directions{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};

  bool IsStatic() const { return isStatic; }
  // True while the block executes commands or waits to be removed.
  bool IsMoving() const { return isMoving_; }
  // The number of blocks that are executing commands or waiting to be
  // removed; the single test of whether a move is in progress.
  static int MovingBlockCount() { return movingBlockCount_; }

  // Identity of scene objects: true when `other` is this block; a block that
  // has been removed compares equal to no block at all.
  bool Equals(const engine::Ref<Block>& other) const { return other.Get() == this; }

  // Makes `commands` the block's queue and starts executing it at once.
  // Called by move resolution on an idle block.
  void IssueCommands(CommandQueue commands);
  // The same, but swapping buffers: `commands` is left empty, holding the
  // block's previous buffer, so that the caller can fill it again without
  // allocating (move resolution does this for every block of every swipe).
  void TakeCommands(CommandQueue& commands);
  // Appends one command; an idle block with an empty queue starts it at once.
  void EnqueueCommand(CommandPtr command);

  // A swipe that moved nothing: the idle block bumps a little way towards
  // `direction` and back (kNudgeSeconds), against what stops it. Only its
  // picture moves: it stays on its cell and does not count as moving, and a
  // move that starts meanwhile puts it back on its cell first.
  void Nudge(engine::IVec2 direction);
  static constexpr float kNudgeDistance = 0.08f;  // cells
  static constexpr float kNudgeSeconds = 0.16f;
  bool Nudging() const { return nudging_; }

  // The first piece (in `roads` order, then `ends` order) that receives the
  // crossing `fromDir`, or nullptr.
  const Road* HasRoadFrom(const engine::IVec3& fromDir) const {
    const engine::IVec3 receiving = ReceivingEnd(fromDir);
    for (const Road& road : roads) {
      for (const engine::IVec3& end : road.ends) {
        if (end == receiving) return &road;
      }
    }
    return nullptr;
  }

  // Stores the records of a new neighbour scan; the current ones become the
  // last ones.
  void SetNeighbours(NeighbourArray newNeighbours, MapRoadArray newMapRoads);
  // The same in place, as the scan after every swipe does it: the current
  // records become the last ones, then SetNeighbour fills every slot. A slot
  // that keeps its block or map road costs no reference counting.
  void BeginNeighbourScan() {
    // Swapping hands the current records to the last ones without counting;
    // the slots now holding the older records are all written again next.
    std::swap(lastNeighbours, neighbours);
    std::swap(lastMapRoads, mapRoads);
  }
  void SetNeighbour(std::size_t slot, Block* block, MapRoad* road) {
    // Compared before assigned: a slot often holds the same block as two
    // scans ago, and then nothing changes.
    if (!neighbours[slot].Is(block)) neighbours[slot] = block;
    if (!mapRoads[slot].Is(road)) mapRoads[slot] = road;
  }

  // --- neighbour records of the latest scan (slot i: direction i) ---
  MapRoadArray mapRoads;
  MapRoadArray lastMapRoads;
  NeighbourArray neighbours;

 private:
  // Kept beside the three above: the scan after every swipe touches all four,
  // and together they share fewer cache lines.
  NeighbourArray lastNeighbours;

 protected:
  // Keeps the count of busy blocks right when a busy block is removed with
  // its scene (a level left or restarted in the middle of a move).
  void OnDestroy() override;

 private:
  friend struct BoardTestPeer;
  friend class Map;  // a level's set-up resets the count of busy blocks

  void ExecuteNextCommand();
  engine::Task NudgeTask(engine::IVec2 direction, int nudge);
  bool nudging_ = false;
  int nudges_ = 0;  // a newer nudge ends the one before
  engine::Vec3 nudgeRest_{0.0f};
  // Frame-task starters for the command kinds.
  void Move(engine::IVec2 direction);
  void Rotate(engine::Quat deltaRotation);
  void Teleport(engine::Vec3 toPos);
  void Stop();
  void DestroyDelay(float delay);
  engine::Task SlideTask(engine::IVec2 direction);
  engine::Task TurnTask(engine::Quat deltaRotation);
  engine::Task RemovalTask(float delay);

  // A quarter turn of every road end about the vertical axis: anticlockwise
  // seen from above when `left` ((1, 0) becomes (0, 1)), else clockwise.
  void RotateRoads(bool left);
  // Plays the effects of the road joins that are new since the last scan.
  void HandleConnectionEffects();
  template <class T>
  static bool ContainsArr(const std::array<engine::Ref<T>, 4>& arr, const engine::Ref<T>& element);

  void EnterBusy();
  void LeaveBusy();

  static inline int movingBlockCount_ = 0;

  bool isMoving_ = false;
  int counted_ = 0;  // how often this block is included in movingBlockCount_
  CommandQueue currentCommands;
};

}  // namespace tilepath
