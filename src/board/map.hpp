// The board of one level: the grid of blocks and special fields, the map
// roads around it, the resolution of a swipe into per-block command queues,
// the turn cycle that notices when a move is over, the post-move phase of the
// fields, the completion test call and the level's three event streams.
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "board/block.hpp"
#include "board/grid.hpp"
#include "board/map_road.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/stream.hpp"

namespace tilepath {

class SpecialField;
class ConveyorBelt;

using BlockGrid = Grid<engine::Ref<Block>>;
using FieldGrid = Grid<engine::Ref<SpecialField>>;

class Map : public engine::ComponentOf<Map> {
 public:
  // The world whose post-move phase runs conveyor belts only.
  static constexpr int kBeltWorldID = 5;

  // --- authored (set by the scene builder) ---
  // Number of columns (x) and rows (y).
  engine::IVec2 mapSize{0, 0};
  // Every block, field and map road of the level; emptied by the set-up.
  std::vector<engine::Ref<Block>> startingBlocks;
  std::vector<engine::Ref<SpecialField>> startingSpecialFields;
  std::vector<engine::Ref<MapRoad>> startingMapRoads;
  // The world the level belongs to; written by the level controller before
  // the first frame.
  int worldID = 0;
  // Names the level in log lines; set by whoever builds the scene.
  std::string levelName;

  // The map of the running level, or nullptr once its scene is gone.
  static Map* instance();

  engine::Stream<engine::Signal> lvlCompletedStream() const { return lvlCompletedSubject.AsStream(); }
  engine::Stream<engine::Signal> moveCompletedStream() const { return moveCompletedSubject.AsStream(); }
  engine::Stream<engine::Signal> moveStartedStream() const { return moveStartedSubject.AsStream(); }
  // One direction per swipe in which no block could move (the blocks nudge
  // against what stops them).
  engine::Stream<engine::IVec2> moveBlockedStream() const { return moveBlockedSubject.AsStream(); }

  // True while some block executes commands or waits to be removed.
  bool BlocksMoving() const { return Block::MovingBlockCount() > 0; }
  // True when nothing moves and the last swipe's completion test has run.
  bool MoveSettled() const { return !moved && !BlocksMoving(); }

  // Resolves one swipe in `direction` (one of the four unit steps). Called
  // only while no block is moving and the level is not completed; a swipe
  // while blocks move is ignored.
  void Move(engine::IVec2 direction);

  // A point of a finished road: where it lies on the board's plane (scene x
  // and z), the level of its road there (0, or 1 for a bridge), and whether
  // it is a join (the edge where two pieces meet) rather than a piece's
  // middle or a map road's.
  struct RoutePoint {
    engine::Vec2 at{0.0f};
    int level = 0;
    bool join = false;
  };
  // The roads of the board as they lead from map road to map road, each
  // route from one map road's middle to the other's; a road that leads
  // nowhere ends where it stops. Every map road starts or ends one route.
  std::vector<std::vector<RoutePoint>> FinishedRoutes() const;

  // What a swipe in `direction` would slide, as Move resolves it, with
  // nothing moved: each loose block that would move, the cell it leaves and
  // the cell its slide ends on (before the fields' post-move phase).
  struct Slide {
    engine::Ref<Block> block;
    engine::IVec2 from{0};
    engine::IVec2 to{0};
  };
  std::vector<Slide> PreviewSlides(engine::IVec2 direction) const;

  // The block stored on cell (x, y), or nullptr; the cell must lie inside the
  // grid.
  Block* GetBlock(int x, int y) const;
  // The special field lying on cell (x, y), or nullptr; likewise.
  SpecialField* GetSpecialField(int x, int y) const;

 protected:
  void Awake() override;
  void Start() override;   // the set-up
  void Update() override;  // the turn cycle

 private:
  friend struct BoardTestPeer;

  // --- set-up ---
  void PlaceBlocks(int mapSizeX, int mapSizeY);
  void PlaceSpecialFields(int mapSizeX, int mapSizeY);
  void PlaceMapRoads();
  // Stores each live entry of `starting` on the cell below it (a later one
  // on the same cell replaces an earlier one), logs those outside the grid as
  // `what` outside the board, and empties `starting`.
  template <class T>
  void PlaceOnGrid(Grid<engine::Ref<T>>& grid, std::vector<engine::Ref<T>>& starting,
                   const std::string& what);
  // The first live map road standing at `position`, or nullptr.
  MapRoad* FindMapRoadAt(engine::IVec2 position) const;
  // Where a position just beside a border cell (not a corner) is kept in
  // borderRoads_, or -1 for any other position.
  int BorderSlot(engine::IVec2 position) const;
  void NoteBorderRoads();
  template <class T>
  static void Swap(T& a, T& b) {
    T saved = a;
    a = b;
    b = saved;
  }

  // --- move resolution ---
  void MoveBlocks(engine::IVec2 direction);
  // A swipe that moved nothing: every loose block bumps against what stops it.
  void NudgeBlocks(engine::IVec2 direction);
  // Writes the path of the block on (x, y) into `path` (emptied first) and
  // the number of cells it slides into `distance`.
  void GetMoveList(int x, int y, engine::IVec2 direction, CommandQueue& path, int& distance) const;
  // The same on `grid` in place of the board's blocks.
  void GetMoveList(const BlockGrid& grid, int x, int y, engine::IVec2 direction, CommandQueue& path,
                   int& distance) const;
  void ScanNeighbours();
  // Writes slot `slot` of `block`: the block on `cell` when that cell lies
  // inside the grid, else the map road standing there.
  void ScanSide(Block& block, std::size_t slot, bool inside, engine::IVec2 cell) const;

  // --- post-move phase ---
  void UseConveyorBelts();
  void UsePostMoveFields();
  // Carries the block on `cell` one cell along `belt` (queues the belt's
  // slide and moves the block on the grid) unless the next cell lies outside
  // the grid or holds a block, which is logged once when `stuckIsFault`, or
  // the block has already been carried across it by belts since the swipe
  // (which only a closed loop of belts can do; logged once). Returns whether
  // it carried the block.
  bool CarryOnBelt(const ConveyorBelt& belt, Block& block, engine::IVec2 cell, bool stuckIsFault);

  // --- completion ---
  bool CheckLevelCompleted();

  // One log line per fault and place for the life of the level.
  void LogFaultOnce(const std::string& fault, engine::IVec2 cell, const std::string& line);
  std::string CellText(engine::IVec2 cell) const;

  engine::Subject<engine::Signal> lvlCompletedSubject;
  engine::Subject<engine::Signal> moveCompletedSubject;
  engine::Subject<engine::Signal> moveStartedSubject;
  engine::Subject<engine::IVec2> moveBlockedSubject;
  BlockGrid blocks;
  FieldGrid specialFields;
  std::vector<engine::Ref<MapRoad>> mapRoads;
  // For each position beside a border cell, the index in mapRoads of the
  // first map road standing there, or -1 (made at set-up).
  std::vector<int> borderRoads_;
  bool moved = false;
  bool blocksMovingLastFrame = false;
  // The path being built during a swipe; kept so that its buffer is reused.
  CommandQueue pathBuffer_;

  // Cells each block has been carried across by belts since the last swipe.
  struct BeltTrail {
    engine::Ref<Block> block;
    std::vector<engine::IVec2> cells;
  };
  std::vector<BeltTrail> beltTrails_;
  std::set<std::tuple<std::string, int, int>> loggedFaults_;
  int completionTests_ = 0;  // how many completion tests ran (diagnostics)
};

}  // namespace tilepath
