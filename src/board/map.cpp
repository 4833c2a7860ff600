#include "board/map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "board/road_completion_tester.hpp"
#include "board/special_field.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace tilepath {

namespace {

// Reads as none once the running level's scene is gone.
engine::Ref<Map> gInstance;

// Truncation towards zero of a scene coordinate, or nullopt when the value
// is not a number or too large for a cell index.
std::optional<int> Truncate(float value) {
  if (!std::isfinite(value) || std::fabs(value) > 1.0e9f) return std::nullopt;
  return static_cast<int>(value);
}

// The cell of a scene position: (truncate(x - 0.5), truncate(z - 0.5)).
std::optional<engine::IVec2> CellOf(const engine::Vec3& p) {
  const std::optional<int> x = Truncate(p.x - 0.5f);
  const std::optional<int> y = Truncate(p.z - 0.5f);
  if (!x || !y) return std::nullopt;
  return engine::IVec2{*x, *y};
}

// The cell below a teleporter's partner: (floor(x), floor(z)).
std::optional<engine::IVec2> FloorCellOf(const engine::Vec3& p) {
  const std::optional<int> x = Truncate(std::floor(p.x));
  const std::optional<int> y = Truncate(std::floor(p.z));
  if (!x || !y) return std::nullopt;
  return engine::IVec2{*x, *y};
}

constexpr engine::IVec2 kNoCell{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};

}  // namespace

Map* Map::instance() { return gInstance.Get(); }

Block* Map::GetBlock(int x, int y) const { return blocks.Contains(x, y) ? blocks.At(x, y).Get() : nullptr; }

SpecialField* Map::GetSpecialField(int x, int y) const {
  return specialFields.Contains(x, y) ? specialFields.At(x, y).Get() : nullptr;
}

// --- faults in the authored level ---

std::string Map::CellText(engine::IVec2 cell) const {
  if (cell == kNoCell) return "a cell that is not a number";
  return "cell (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

void Map::LogFaultOnce(const std::string& fault, engine::IVec2 cell, const std::string& line) {
  if (!loggedFaults_.insert({fault, cell.x, cell.y}).second) return;
  engine::Log("Level '" + levelName + "': " + line);
}

// --- set-up ---

void Map::Awake() { gInstance = this; }

void Map::Start() {
  gInstance = this;
  // The previous level's blocks are gone with their scene: nothing is busy.
  Block::movingBlockCount_ = 0;
  if (mapSize.x < 0 || mapSize.y < 0) {
    engine::Log("Level '" + levelName + "': the board's size " + std::to_string(mapSize.x) + " x " +
                std::to_string(mapSize.y) + " is negative; the board is empty");
  }
  PlaceBlocks(mapSize.x, mapSize.y);
  PlaceSpecialFields(mapSize.x, mapSize.y);
  PlaceMapRoads();
}

template <class T>
void Map::PlaceOnGrid(Grid<engine::Ref<T>>& grid, std::vector<engine::Ref<T>>& starting,
                      const std::string& what) {
  for (const engine::Ref<T>& ref : starting) {
    const T* item = ref.Get();
    if (!item) continue;
    const std::optional<engine::IVec2> cell = CellOf(item->GetObject().Position());
    if (!cell || !grid.Contains(*cell)) {
      const engine::IVec2 shown = cell.value_or(kNoCell);
      LogFaultOnce(what + " outside", shown,
                   "the " + what + " '" + item->GetObject().Name() + "' lies outside the board, on " +
                       CellText(shown) + "; it is not placed");
      continue;
    }
    grid.At(*cell) = ref;  // a later one on the same cell replaces an earlier one
  }
  starting.clear();
}

void Map::PlaceBlocks(int mapSizeX, int mapSizeY) {
  blocks = BlockGrid(mapSizeX, mapSizeY);
  PlaceOnGrid(blocks, startingBlocks, "block");
}

void Map::PlaceSpecialFields(int mapSizeX, int mapSizeY) {
  specialFields = FieldGrid(mapSizeX, mapSizeY);
  PlaceOnGrid(specialFields, startingSpecialFields, "special field");

  // Teleporter pairs: a partner that is missing, is not a teleporter, or
  // stands outside the board leaves its teleporter idle (the post-move phase
  // checks again and skips it).
  for (int x = 0; x < specialFields.Width(); ++x) {
    for (int y = 0; y < specialFields.Height(); ++y) {
      const auto* teleporter = dynamic_cast<const Teleporter*>(specialFields.At(x, y).Get());
      if (!teleporter) continue;
      const engine::Object* partner = teleporter->otherTeleporter.Get();
      const std::optional<engine::IVec2> partnerCell =
          partner ? FloorCellOf(partner->Position()) : std::optional<engine::IVec2>{};
      if (!partner || !partner->GetComponent<Teleporter>()) {
        LogFaultOnce("teleporter partner", {x, y},
                     "the teleporter on " + CellText({x, y}) + " has no partner teleporter; it does nothing");
      } else if (!partnerCell || !specialFields.Contains(*partnerCell)) {
        LogFaultOnce("teleporter partner", {x, y},
                     "the partner of the teleporter on " + CellText({x, y}) +
                         " stands outside the board, on " + CellText(partnerCell.value_or(kNoCell)) +
                         "; the teleporter does nothing");
      }
    }
  }
}

void Map::PlaceMapRoads() {
  mapRoads.assign(startingMapRoads.begin(), startingMapRoads.end());
  startingMapRoads.clear();
  NoteBorderRoads();
  for (const engine::Ref<MapRoad>& ref : mapRoads) {
    const MapRoad* road = ref.Get();
    if (!road || blocks.Contains(road->ServedCell())) continue;
    // The quick test counts such a served cell as empty, so the level can
    // never be completed.
    LogFaultOnce("map road serves outside", road->ServedCell(),
                 "the map road at (" + std::to_string(road->MapPosition().x) + ", " +
                     std::to_string(road->MapPosition().y) + ") serves " + CellText(road->ServedCell()) +
                     ", outside the board; the level cannot be completed");
  }
}

int Map::BorderSlot(engine::IVec2 position) const {
  const int width = blocks.Width();
  const int height = blocks.Height();
  if (position.y >= 0 && position.y < height) {
    if (position.x == -1) return position.y;
    if (position.x == width) return height + position.y;
  }
  if (position.x >= 0 && position.x < width) {
    if (position.y == -1) return 2 * height + position.x;
    if (position.y == height) return 2 * height + width + position.x;
  }
  return -1;
}

void Map::NoteBorderRoads() {
  borderRoads_.assign(2 * static_cast<std::size_t>(blocks.Width() + blocks.Height()), -1);
  for (std::size_t i = 0; i < mapRoads.size(); ++i) {
    const MapRoad* road = mapRoads[i].Get();
    const int slot = road ? BorderSlot(road->MapPosition()) : -1;
    if (slot >= 0 && borderRoads_[static_cast<std::size_t>(slot)] < 0) {
      borderRoads_[static_cast<std::size_t>(slot)] = static_cast<int>(i);
    }
  }
}

MapRoad* Map::FindMapRoadAt(engine::IVec2 position) const {
  // The neighbour scan asks this for every border side of every block after
  // every swipe, so the first road beside each border cell is looked up in
  // the table made at set-up (map roads never move). Only when that road has
  // been removed is the whole list searched for another one.
  const int slot = BorderSlot(position);
  if (slot >= 0 && static_cast<std::size_t>(slot) < borderRoads_.size()) {
    const int first = borderRoads_[static_cast<std::size_t>(slot)];
    if (first < 0) return nullptr;
    if (MapRoad* road = mapRoads[static_cast<std::size_t>(first)].Get()) return road;
  }
  for (const engine::Ref<MapRoad>& ref : mapRoads) {
    if (MapRoad* road = ref.Get(); road && road->MapPosition() == position) return road;
  }
  return nullptr;
}

// --- move resolution ---

void Map::Move(engine::IVec2 direction) {
  if (BlocksMoving()) {
    // Handing a busy block a new path would count it twice and the move
    // would never end; the level controller never does this.
    LogFaultOnce("swipe while moving", {0, 0}, "a swipe arrived while blocks were moving; it is ignored");
    return;
  }
  beltTrails_.clear();
  MoveBlocks(direction);
  moved = true;
}

void Map::MoveBlocks(engine::IVec2 direction) {
  const int width = blocks.Width();
  const int height = blocks.Height();
  bool anyMoved = false;
  // Cells farther in the swipe direction first, so that every block ahead of
  // a block is already in its final cell when the block's path is computed.
  for (int i = 0; i < width; ++i) {
    const int x = direction.x > 0 ? width - 1 - i : i;
    for (int j = 0; j < height; ++j) {
      const int y = direction.y > 0 ? height - 1 - j : j;
      Block* block = blocks.At(x, y).Get();
      if (!block || block->IsStatic()) continue;
      int distance = 0;
      GetMoveList(x, y, direction, pathBuffer_, distance);
      // The block hands back its old, empty buffer in exchange, so that once
      // every block has had a path no swipe allocates one.
      if (!pathBuffer_.empty()) block->TakeCommands(pathBuffer_);
      if (distance != 0) {
        // Moving the reference leaves the old cell empty without counting.
        blocks.At(x + direction.x * distance, y + direction.y * distance) = std::move(blocks.At(x, y));
        anyMoved = true;
      }
    }
  }
  if (!anyMoved) {
    NudgeBlocks(direction);
    return;
  }
  moveStartedSubject.Publish(engine::Signal{});
  ScanNeighbours();
}

std::vector<std::vector<Map::RoutePoint>> Map::FinishedRoutes() const {
  std::vector<std::vector<RoutePoint>> routes;
  std::vector<const MapRoad*> reached;
  const auto flat = [](const engine::Vec3& p) { return engine::Vec2(p.x, p.z); };
  for (const engine::Ref<MapRoad>& ref : mapRoads) {
    const MapRoad* start = ref.Get();
    if (!start || std::find(reached.begin(), reached.end(), start) != reached.end()) continue;
    reached.push_back(start);
    std::vector<RoutePoint> route{{flat(start->GetObject().LocalPosition()), start->End().z, false}};
    engine::IVec3 crossing = start->End();
    engine::IVec2 cell = start->ServedCell();
    // Each cell is entered at most once per level of road: a longer walk is a loop.
    for (int steps = 0; steps <= 2 * blocks.Width() * blocks.Height(); ++steps) {
      const engine::Vec2 edge = route.back().at + 0.5f * engine::Vec2(crossing.x, crossing.y);
      if (!blocks.Contains(cell)) {
        if (const MapRoad* end = FindMapRoadAt(cell); end && end->IsConnectedWith(crossing)) {
          route.push_back({edge, crossing.z, true});
          route.push_back({flat(end->GetObject().LocalPosition()), end->End().z, false});
          reached.push_back(end);
        }
        break;
      }
      const Block* block = GetBlock(cell.x, cell.y);
      const Road* road = block ? block->HasRoadFrom(crossing) : nullptr;
      if (!road) break;
      route.push_back({edge, crossing.z, true});
      route.push_back({edge + 0.5f * engine::Vec2(crossing.x, crossing.y), crossing.z, false});
      const std::vector<engine::IVec3> exits = road->GetEndsExcept(crossing);
      if (exits.empty()) break;
      crossing = exits.front();
      // A piece rising to a bridge: its middle lies halfway up.
      if (crossing.z != route.back().level) route.back().level = std::max(crossing.z, route.back().level);
      cell += engine::IVec2(crossing.x, crossing.y);
    }
    routes.push_back(std::move(route));
  }
  return routes;
}

void Map::NudgeBlocks(engine::IVec2 direction) {
  for (int x = 0; x < blocks.Width(); ++x) {
    for (int y = 0; y < blocks.Height(); ++y) {
      if (Block* block = blocks.At(x, y).Get(); block && !block->IsStatic()) block->Nudge(direction);
    }
  }
  moveBlockedSubject.Publish(direction);
}

std::vector<Map::Slide> Map::PreviewSlides(engine::IVec2 direction) const {
  std::vector<Slide> slides;
  BlockGrid grid = blocks;
  CommandQueue path;
  // In the order MoveBlocks walks the board, on a copy of its grid.
  for (int i = 0; i < grid.Width(); ++i) {
    const int x = direction.x > 0 ? grid.Width() - 1 - i : i;
    for (int j = 0; j < grid.Height(); ++j) {
      const int y = direction.y > 0 ? grid.Height() - 1 - j : j;
      Block* block = grid.At(x, y).Get();
      if (!block || block->IsStatic()) continue;
      int distance = 0;
      GetMoveList(grid, x, y, direction, path, distance);
      if (distance == 0) continue;
      const engine::IVec2 to{x + direction.x * distance, y + direction.y * distance};
      slides.push_back({block, {x, y}, to});
      grid.At(to) = std::move(grid.At(x, y));
    }
  }
  return slides;
}

void Map::GetMoveList(int x, int y, engine::IVec2 direction, CommandQueue& path, int& distance) const {
  GetMoveList(blocks, x, y, direction, path, distance);
}

void Map::GetMoveList(const BlockGrid& grid, int x, int y, engine::IVec2 direction, CommandQueue& path,
                      int& distance) const {
  distance = 0;
  path.clear();
  // Room for a path across the whole board and two field records; buffers
  // are reused from swipe to swipe, so this allocates only at first.
  path.reserve(static_cast<std::size_t>(std::max(grid.Width(), grid.Height())) + 2);
  engine::IVec2 p{x + direction.x, y + direction.y};
  while (grid.Contains(p)) {
    if (grid.At(p)) break;  // the path ends in front of any block
    path.push_back(NewSlideStep(direction));
    SpecialField* field = specialFields.At(p).Get();
    const bool stopper = dynamic_cast<Stopper*>(field) != nullptr;
    if ((stopper || dynamic_cast<Rotor*>(field)) && field->Command()) path.push_back(field->Command());
    ++distance;
    p += direction;
    if (stopper) break;  // the path ends on the stopper's cell
  }
}

void Map::ScanNeighbours() {
  const int width = blocks.Width();
  const int height = blocks.Height();
  // The four sides written out in the slot order of Block::directions, so
  // that each border test is a single comparison.
  static_assert(
      Block::directions[0] == engine::IVec3{1, 0, 0} && Block::directions[1] == engine::IVec3{-1, 0, 0} &&
      Block::directions[2] == engine::IVec3{0, 1, 0} && Block::directions[3] == engine::IVec3{0, -1, 0});
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      Block* block = blocks.At(x, y).Get();
      if (!block) continue;
      block->BeginNeighbourScan();
      ScanSide(*block, 0, x + 1 < width, {x + 1, y});
      ScanSide(*block, 1, x > 0, {x - 1, y});
      ScanSide(*block, 2, y + 1 < height, {x, y + 1});
      ScanSide(*block, 3, y > 0, {x, y - 1});
    }
  }
}

void Map::ScanSide(Block& block, std::size_t slot, bool inside, engine::IVec2 cell) const {
  if (inside) {
    block.SetNeighbour(slot, blocks.At(cell).Get(), nullptr);
  } else {
    block.SetNeighbour(slot, nullptr, FindMapRoadAt(cell));  // a side at the border faces its map road
  }
}

// --- turn cycle ---

void Map::Update() {
  if (blocksMovingLastFrame && !BlocksMoving()) {
    if (worldID == kBeltWorldID) {
      UseConveyorBelts();
    } else {
      UsePostMoveFields();
    }
    moveCompletedSubject.Publish(engine::Signal{});
    blocksMovingLastFrame = false;
  } else if (BlocksMoving()) {
    blocksMovingLastFrame = true;
  }

  if (moved && !BlocksMoving()) {
    moved = false;
    if (CheckLevelCompleted()) {
      lvlCompletedSubject.Publish(engine::Signal{});
      SetEnabled(false);  // the cycle never runs again in this level
    }
  }
}

// --- post-move phase ---

bool Map::CarryOnBelt(const ConveyorBelt& belt, Block& block, engine::IVec2 cell, bool stuckIsFault) {
  const engine::IVec2 target = cell + static_cast<const tilepath::Move&>(*belt.Command()).direction();
  if (!blocks.Contains(target) || blocks.At(target)) {
    // In the belt world a belt that points out of the board or at another
    // block is part of the game; elsewhere its block is carried without a
    // look ahead, and such a layout is faulty.
    if (!stuckIsFault) return false;
    if (!blocks.Contains(target)) {
      LogFaultOnce("belt out", cell,
                   "the conveyor belt on " + CellText(cell) + " points out of the board; its block stays");
    } else {
      LogFaultOnce("belt blocked", cell,
                   "the conveyor belt on " + CellText(cell) + " pushes its block onto the occupied " +
                       CellText(target) + "; the block stays");
    }
    return false;
  }
  // A block follows the belts' arrows; coming back to a cell it has already
  // been carried across since the swipe means it rides a closed loop of belts
  // that would carry it for ever.
  auto trail = std::find_if(beltTrails_.begin(), beltTrails_.end(),
                            [&](const BeltTrail& t) { return t.block.Get() == &block; });
  if (trail != beltTrails_.end() &&
      std::find(trail->cells.begin(), trail->cells.end(), target) != trail->cells.end()) {
    LogFaultOnce(
        "belt loop", target,
        "a closed loop of conveyor belts runs through " + CellText(target) + "; the blocks stop on it");
    return false;
  }
  block.EnqueueCommand(belt.Command());
  blocks.At(target) = std::move(blocks.At(cell));
  blocks.At(cell) = nullptr;
  if (trail != beltTrails_.end()) {
    trail->cells.push_back(target);
  } else {
    beltTrails_.push_back({engine::Ref<Block>(&block), {cell, target}});
  }
  return true;
}

void Map::UseConveyorBelts() {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int x = 0; x < blocks.Width(); ++x) {
      for (int y = 0; y < blocks.Height(); ++y) {
        const auto* belt = dynamic_cast<const ConveyorBelt*>(specialFields.At(x, y).Get());
        Block* block = blocks.At(x, y).Get();
        if (!belt || !block || !belt->Command()) continue;
        if (CarryOnBelt(*belt, *block, {x, y}, /*stuckIsFault=*/false)) changed = true;
      }
    }
  }
}

void Map::UsePostMoveFields() {
  std::vector<int> usedTeleporters;
  for (int x = 0; x < blocks.Width(); ++x) {
    for (int y = 0; y < blocks.Height(); ++y) {
      SpecialField* field = specialFields.At(x, y).Get();
      Block* block = blocks.At(x, y).Get();
      if (!field || !block) continue;
      const engine::IVec2 cell{x, y};

      if (auto* teleporter = dynamic_cast<Teleporter*>(field)) {
        const int index = teleporter->teleporterIndex;
        if (std::find(usedTeleporters.begin(), usedTeleporters.end(), index) != usedTeleporters.end())
          continue;
        const engine::Object* other = teleporter->otherTeleporter.Get();
        const Teleporter* partner = other ? other->GetComponent<Teleporter>() : nullptr;
        const std::optional<engine::IVec2> partnerCell =
            other ? FloorCellOf(other->Position()) : std::optional<engine::IVec2>{};
        if (!partner || !partner->Command() || !teleporter->Command() || !partnerCell ||
            !blocks.Contains(*partnerCell)) {
          LogFaultOnce("teleporter partner", cell,
                       "the teleporter on " + CellText(cell) +
                           " has no partner teleporter on the board; it does nothing");
          continue;
        }
        block->EnqueueCommand(teleporter->Command());
        Swap(blocks.At(cell), blocks.At(*partnerCell));
        if (Block* otherBlock = blocks.At(cell).Get()) otherBlock->EnqueueCommand(partner->Command());
        usedTeleporters.push_back(index);
        continue;
      }

      if (dynamic_cast<WreckingBall*>(field)) {
        if (!field->Command()) continue;
        block->EnqueueCommand(field->Command());
        blocks.At(cell) = nullptr;  // the grid forgets it now; the block goes 0.25 s later
        continue;
      }

      if (const auto* belt = dynamic_cast<const ConveyorBelt*>(field); belt && belt->Command()) {
        CarryOnBelt(*belt, *block, cell, /*stuckIsFault=*/true);
      }
    }
  }
}

// --- completion ---

bool Map::CheckLevelCompleted() {
  ++completionTests_;
  // Quick test: every map road's served cell must hold a block (a served cell
  // outside the board holds none).
  for (const engine::Ref<MapRoad>& ref : mapRoads) {
    const MapRoad* road = ref.Get();
    if (!road) continue;
    const engine::IVec2 served = road->ServedCell();
    if (!blocks.Contains(served) || !blocks.At(served)) return false;
  }
  RoadCompletionTester tester;
  std::optional<engine::IVec2> loopCell;
  const bool complete = tester.CheckIfCompleted(blocks, mapRoads, &loopCell);
  if (loopCell) {
    LogFaultOnce("road loop", *loopCell,
                 "the roads run round a closed loop through " + CellText(*loopCell) +
                     "; the completion search stops there and fails");
  }
  return complete;
}

}  // namespace tilepath
