#include "solve/board_model.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <utility>

#include "board/map.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::IVec3;

// What a slide meets on a stopper's cell (slide_); a rotor's entry holds its
// quarter turns, 1 or 3.
constexpr std::uint8_t kSlideStop = 0x80;

// The opposite of a direction index: right and left, up and down.
constexpr int Opposite(int dir) { return dir ^ 1; }

// The code of a road end or crossing: direction index + 4 * level; -1 for an
// end the model does not know (not a unit step, or a level other than 0 and 1).
int EndCode(const IVec3& end) {
  const int dir = SwipeIndex(IVec2{end.x, end.y});
  if (dir < 0 || end.z < 0 || end.z > 1) return -1;
  return dir + 4 * end.z;
}

// A quarter turn anticlockwise seen from above, as Block::RotateRoads(true).
IVec3 TurnLeft(const IVec3& end) { return {-end.y, end.x, end.z}; }

std::string CellText(IVec2 cell) {
  return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

}  // namespace

int SwipeIndex(IVec2 step) {
  for (std::size_t i = 0; i < kSwipeSteps.size(); ++i) {
    if (kSwipeSteps[i] == step) return static_cast<int>(i);
  }
  return -1;
}

int SwipeIndex(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (std::size_t i = 0; i < kSwipeLetters.size(); ++i) {
    if (kSwipeLetters[i] == upper) return static_cast<int>(i);
  }
  return -1;
}

const char* BoardFaultText(BoardFault fault) {
  switch (fault) {
    case BoardFault::None:
      return "no fault";
    case BoardFault::BeltOut:
      return "a conveyor belt carries its block off the board";
    case BoardFault::BeltBlocked:
      return "a conveyor belt pushes its block onto an occupied cell";
    case BoardFault::BeltLoop:
      return "conveyor belts carry a block round a closed loop";
    case BoardFault::RoadLoop:
      return "the roads run round a closed loop";
    case BoardFault::NoRest:
      return "the board never comes to rest after the move";
  }
  return "an unknown fault";
}

// --- building the tables ---

std::shared_ptr<const BoardRules> BoardRules::Build(const LevelFile& level, int worldID, std::string& error) {
  const IVec2 size = level.size;
  if (size.x < 1 || size.y < 1 || size.x > LevelFile::kMaxSide || size.y > LevelFile::kMaxSide) {
    error = "/size: the grid's size " + std::to_string(size.x) + " x " + std::to_string(size.y) +
            " is not 1 to " + std::to_string(LevelFile::kMaxSide) + " on each side";
    return nullptr;
  }
  std::shared_ptr<BoardRules> rules(new BoardRules());
  rules->width_ = size.x;
  rules->height_ = size.y;
  rules->beltWorld_ = worldID == Map::kBeltWorldID;
  rules->LayOutWalks();
  if (!rules->ReadBlocks(level, error)) return nullptr;
  rules->IndexKindRoads();
  if (!rules->ReadFields(level, error)) return nullptr;
  rules->IndexFieldCells();
  if (!rules->ReadMapRoads(level, error)) return nullptr;
  rules->SizeLimits(level);
  return rules;
}

bool BoardRules::Inside(IVec2 cell) const {
  return cell.x >= 0 && cell.x < width_ && cell.y >= 0 && cell.y < height_;
}

void BoardRules::LayOutWalks() {
  const int cells = CellCount();
  neighbours_.assign(static_cast<std::size_t>(cells) * 4, -1);
  room_.assign(static_cast<std::size_t>(cells) * 4, 0);
  for (int index = 0; index < cells; ++index) {
    for (int dir = 0; dir < 4; ++dir) {
      const IVec2 step = kSwipeSteps[static_cast<std::size_t>(dir)];
      const IVec2 next = CellOf(index) + step;
      if (Inside(next)) neighbours_[static_cast<std::size_t>(index * 4 + dir)] = Index(next.x, next.y);
      int room = 0;
      for (IVec2 c = next; Inside(c); c += step) ++room;
      room_[static_cast<std::size_t>(index * 4 + dir)] = static_cast<std::uint8_t>(room);
    }
  }
  // Map::MoveBlocks: cells farther in the swipe direction first, columns
  // outside, rows inside.
  for (int swipe = 0; swipe < 4; ++swipe) {
    const IVec2 d = kSwipeSteps[static_cast<std::size_t>(swipe)];
    delta_[static_cast<std::size_t>(swipe)] = d.x * height_ + d.y;
    for (int i = 0; i < width_; ++i) {
      const int x = d.x > 0 ? width_ - 1 - i : i;
      for (int j = 0; j < height_; ++j) {
        const int y = d.y > 0 ? height_ - 1 - j : j;
        order_[static_cast<std::size_t>(swipe)].push_back(static_cast<std::int16_t>(Index(x, y)));
      }
    }
  }
}

int BoardRules::InternKind(bool isStatic, std::vector<Road> roads) {
  for (std::size_t k = 1; k < kinds_.size(); ++k) {
    if (kinds_[k].isStatic == isStatic && kinds_[k].roads == roads) return static_cast<int>(k);
  }
  Kind kind;
  kind.isStatic = isStatic;
  kind.roads = std::move(roads);
  kinds_.push_back(std::move(kind));
  return static_cast<int>(kinds_.size()) - 1;
}

bool BoardRules::ReadBlocks(const LevelFile& level, std::string& error) {
  // Kinds: every block in its four orientations, alike ones merged.
  kinds_.emplace_back();  // the empty cell
  start_.assign(static_cast<std::size_t>(CellCount()), 0);
  for (std::size_t b = 0; b < level.blocks.size(); ++b) {
    const LevelBlock& block = level.blocks[b];
    const std::string place = "/blocks/" + std::to_string(b);
    if (!Inside(block.cell)) {
      error = place + "/cell: " + CellText(block.cell) + " lies outside the grid";
      return false;
    }
    const int index = Index(block.cell.x, block.cell.y);
    if (start_[static_cast<std::size_t>(index)] != 0) {
      error = place + "/cell: another block already stands on " + CellText(block.cell);
      return false;
    }
    std::vector<Road> roads = block.roads;
    for (std::size_t p = 0; p < roads.size(); ++p) {
      for (std::size_t e = 0; e < roads[p].ends.size(); ++e) {
        if (EndCode(roads[p].ends[e]) < 0) {
          error = place + "/roads/" + std::to_string(p) + "/" + std::to_string(e) + ": the road end " +
                  FormatEnd(roads[p].ends[e]) + " is not one of the four steps at level 0 or 1";
          return false;
        }
      }
    }
    std::array<int, 4> turns{};
    for (int t = 0; t < 4; ++t) {
      turns[static_cast<std::size_t>(t)] = InternKind(block.isStatic, roads);
      for (Road& road : roads) {
        for (IVec3& end : road.ends) end = TurnLeft(end);
      }
    }
    if (kinds_.size() > 256) {
      error = place + ": more than 255 different blocks (in all their turns)";
      return false;
    }
    for (int t = 0; t < 4; ++t) {
      for (int q = 0; q < 4; ++q) {
        turned_[static_cast<std::size_t>(turns[static_cast<std::size_t>(t)])][static_cast<std::size_t>(q)] =
            static_cast<Cell>(turns[static_cast<std::size_t>((t + q) % 4)]);
      }
    }
    start_[static_cast<std::size_t>(index)] = static_cast<Cell>(turns[0]);
  }
  return true;
}

void BoardRules::IndexKindRoads() {
  for (std::size_t k = 0; k < kinds_.size(); ++k) {
    Kind& kind = kinds_[k];
    static_[k] = kind.isStatic ? 1 : 0;
    slides_[k] = k != 0 && !kind.isStatic ? 1 : 0;
    if (k == 0) turned_[0] = {0, 0, 0, 0};
    kind.firstPiece = static_cast<std::int32_t>(pieces_.size());
    kind.pieceCount = static_cast<std::int32_t>(kind.roads.size());
    kind.receiving.fill(-1);
    for (const Road& road : kind.roads) {
      Piece piece;
      piece.firstEnd = static_cast<std::int32_t>(ends_.size());
      piece.endCount = static_cast<std::int32_t>(road.ends.size());
      for (const IVec3& end : road.ends) ends_.push_back(static_cast<std::uint8_t>(EndCode(end)));
      kind.endCount += piece.endCount;
      pieces_.push_back(piece);
    }
    // Block::HasRoadFrom: the first piece with the crossing's receiving end.
    for (int crossing = 0; crossing < 8; ++crossing) {
      kind.receiving[static_cast<std::size_t>(crossing)] =
          FirstPieceWithEnd(kind, Opposite(crossing % 4) + 4 * (crossing / 4));
    }
  }
}

std::int32_t BoardRules::FirstPieceWithEnd(const Kind& kind, int end) const {
  for (std::int32_t p = 0; p < kind.pieceCount; ++p) {
    const Piece& piece = pieces_[static_cast<std::size_t>(kind.firstPiece + p)];
    for (std::int32_t e = 0; e < piece.endCount; ++e) {
      if (ends_[static_cast<std::size_t>(piece.firstEnd + e)] == end) return kind.firstPiece + p;
    }
  }
  return -1;
}

bool BoardRules::ReadFields(const LevelFile& level, std::string& error) {
  fields_.assign(static_cast<std::size_t>(CellCount()), Field{});
  std::vector<int> pairNumbers;
  for (std::size_t f = 0; f < level.fields.size(); ++f) {
    const LevelField& data = level.fields[f];
    const std::string place = "/fields/" + std::to_string(f);
    if (!Inside(data.cell)) {
      error = place + "/cell: " + CellText(data.cell) + " lies outside the grid";
      return false;
    }
    Field& field = fields_[static_cast<std::size_t>(Index(data.cell.x, data.cell.y))];
    if (field.code != FieldCode::None) {
      error = place + "/cell: another field already lies on " + CellText(data.cell);
      return false;
    }
    switch (data.kind) {
      case FieldKind::Stopper:
        field.code = FieldCode::Stopper;
        break;
      case FieldKind::Rotor:
        // Block::ExecuteNextCommand turns left only for a negative turn.
        field.code = FieldCode::Rotor;
        field.turn = data.turn < 0 ? 1 : 3;
        break;
      case FieldKind::Belt:
        field.code = FieldCode::Belt;
        field.dir = static_cast<std::int8_t>(SwipeIndex(data.dir));
        if (field.dir < 0) {
          error = place + "/dir: a belt carries blocks by one of the four steps";
          return false;
        }
        break;
      case FieldKind::WreckingBall:
        field.code = FieldCode::WreckingBall;
        break;
      case FieldKind::Teleporter: {
        field.code = FieldCode::Teleporter;
        const bool partnerOk = data.partner >= 0 &&
                               static_cast<std::size_t>(data.partner) < level.fields.size() &&
                               static_cast<std::size_t>(data.partner) != f;
        const LevelField* partner =
            partnerOk ? &level.fields[static_cast<std::size_t>(data.partner)] : nullptr;
        if (!partner || partner->kind != FieldKind::Teleporter || !Inside(partner->cell) ||
            partner->cell == data.cell) {
          error = place + ": the teleporter has no partner teleporter on another cell of the board";
          return false;
        }
        field.other = Index(partner->cell.x, partner->cell.y);
        auto it = std::find(pairNumbers.begin(), pairNumbers.end(), data.pair);
        field.pair = static_cast<std::int32_t>(it - pairNumbers.begin());
        if (it == pairNumbers.end()) pairNumbers.push_back(data.pair);
        break;
      }
    }
  }
  pairCount_ = static_cast<int>(pairNumbers.size());
  return true;
}

void BoardRules::IndexFieldCells() {
  const int cells = CellCount();
  slide_.assign(static_cast<std::size_t>(cells), 0);
  for (int index = 0; index < cells; ++index) {
    const Field& field = fields_[static_cast<std::size_t>(index)];
    if (field.code == FieldCode::Stopper) slide_[static_cast<std::size_t>(index)] = kSlideStop;
    if (field.code == FieldCode::Rotor) slide_[static_cast<std::size_t>(index)] = field.turn;
  }
  // The post-move passes walk the cells column by column, bottom to top.
  for (int index = 0; index < cells; ++index) {
    const FieldCode code = fields_[static_cast<std::size_t>(index)].code;
    if (code == FieldCode::Belt) beltCells_.push_back(index);
    if (code == FieldCode::Belt || code == FieldCode::Teleporter || code == FieldCode::WreckingBall) {
      postMoveCells_.push_back(index);
    }
  }
}

bool BoardRules::ReadMapRoads(const LevelFile& level, std::string& error) {
  const int cells = CellCount();
  mapRoadBeside_.assign(static_cast<std::size_t>(cells) * 4, 0);
  for (std::size_t m = 0; m < level.mapRoads.size(); ++m) {
    const LevelMapRoad& road = level.mapRoads[m];
    const int crossing = EndCode(road.entry);
    if (crossing < 0) {
      error = "/mapRoads/" + std::to_string(m) + "/entry: the entry " + FormatEnd(road.entry) +
              " is not one of the four steps at level 0 or 1";
      return false;
    }
    const IVec2 served = road.at + IVec2{road.entry.x, road.entry.y};
    mapRoads_.push_back(
        {Inside(served) ? Index(served.x, served.y) : -1, static_cast<std::uint8_t>(crossing)});
    for (int index = 0; index < cells; ++index) {
      for (int dir = 0; dir < 4; ++dir) {
        if (CellOf(index) + kSwipeSteps[static_cast<std::size_t>(dir)] == road.at) {
          mapRoadBeside_[static_cast<std::size_t>(index * 4 + dir)] = 1;
        }
      }
    }
  }
  return true;
}

void BoardRules::SizeLimits(const LevelFile& level) {
  const int cells = CellCount();
  // Every busy pass carries a block across a cell it has not crossed since
  // the swipe, or destroys one: there cannot be more busy passes than this.
  const int blockCount = static_cast<int>(level.blocks.size());
  passLimit_ = (blockCount + 1) * (cells + 1) + 2;

  const int largest = static_cast<int>(kinds_.size()) - 1;
  bitsPerCell_ = largest < 2 ? 1 : largest < 4 ? 2 : largest < 16 ? 4 : 8;
  packedSize_ = (static_cast<std::size_t>(cells) * static_cast<std::size_t>(bitsPerCell_) + 7) / 8;
}

// --- one swipe ---

struct BoardRules::Scratch {
  // Which block is which during the post-move phase (only when belts need
  // it): a label per cell that travels with its block.
  std::vector<std::uint16_t> ident;
  // Map's belt trails: the cells each block has been carried across since
  // the swipe, as (label, cell).
  std::vector<std::pair<std::uint16_t, std::int32_t>> trails;
  std::vector<std::uint8_t> usedPairs;
};

void BoardRules::NoteFault(MoveOutcome& outcome, BoardFault fault, IVec2 cell) {
  if (outcome.fault != BoardFault::None) return;  // the first one is reported
  outcome.fault = fault;
  outcome.faultCell = cell;
}

MoveOutcome BoardRules::Move(Cell* cells, int swipe) const {
  MoveOutcome outcome;
  outcome.counted = MoveBlocks(cells, swipe);
  // The post-move phase runs only once blocks have been busy.
  if (!outcome.counted) return outcome;
  if (beltWorld_ ? beltCells_.empty() : postMoveCells_.empty()) return outcome;

  // Kept from move to move so that the solver's inner loop allocates nothing.
  thread_local Scratch scratch;
  scratch.trails.clear();
  scratch.ident.clear();
  if (!beltCells_.empty()) {
    scratch.ident.resize(static_cast<std::size_t>(CellCount()));
    for (std::size_t i = 0; i < scratch.ident.size(); ++i) scratch.ident[i] = static_cast<std::uint16_t>(i);
  }
  scratch.usedPairs.resize(static_cast<std::size_t>(pairCount_));
  // A pass that left a block busy (a belt's slide, a wrecking ball's removal)
  // is followed by another once it is at rest; a pass that only teleports is
  // the last.
  for (int pass = 0;; ++pass) {
    if (pass >= passLimit_) {
      NoteFault(outcome, BoardFault::NoRest, {0, 0});
      break;
    }
    const bool busy =
        beltWorld_ ? UseConveyorBelts(cells, scratch, outcome) : UsePostMoveFields(cells, scratch, outcome);
    if (!busy) break;
  }
  return outcome;
}

// Inlined into MoveBlocks' loops: the solver's hottest code.
#if defined(__GNUC__) || defined(__clang__)
#define TILEPATH_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define TILEPATH_ALWAYS_INLINE inline
#endif

TILEPATH_ALWAYS_INLINE bool BoardRules::Slide(Cell* cells, int from, int swipe) const {
  const std::size_t dir = static_cast<std::size_t>(swipe);
  const int delta = delta_[dir];
  // The path: into every free cell ahead up to the grid's edge, ending on a
  // stopper; each rotor crossed turns the block a quarter.
  int at = from;
  unsigned turns = 0;
  for (int room = room_[static_cast<std::size_t>(from) * 4 + dir]; room > 0; --room) {
    const int next = at + delta;
    if (cells[next] != 0) break;
    at = next;
    const std::uint8_t met = slide_[static_cast<std::size_t>(next)];
    turns += met;
    if (met & kSlideStop) break;
  }
  if (at == from) return false;
  const Cell kind = cells[from];
  cells[from] = 0;
  cells[at] = turned_[kind][turns & 3u];
  return true;
}

bool BoardRules::MoveBlocks(Cell* cells, int swipe) const {
  bool anyMoved = false;
  const int count = CellCount();
  if (count <= 64) {
    // Cells are stored column by column, so for a swipe left or down the
    // traversal order is the order of the cells, and for a swipe right or up
    // its reverse within every line (rows for a sideways swipe, columns for
    // an upright one; lines do not meet). A block only ever moves onto cells
    // already visited, so the blocks to visit are known at the start.
    std::uint64_t sliding = 0;
    for (int i = 0; i < count; ++i) sliding |= static_cast<std::uint64_t>(slides_[cells[i]]) << i;
    const IVec2 d = kSwipeSteps[static_cast<std::size_t>(swipe)];
    if (d.x > 0 || d.y > 0) {
      while (sliding != 0) {
        const int from = 63 - std::countl_zero(sliding);
        sliding &= ~(std::uint64_t{1} << from);
        anyMoved = Slide(cells, from, swipe) || anyMoved;
      }
    } else {
      while (sliding != 0) {
        const int from = std::countr_zero(sliding);
        sliding &= sliding - 1;
        anyMoved = Slide(cells, from, swipe) || anyMoved;
      }
    }
    return anyMoved;
  }
  // Map::MoveBlocks' own order: cells farther in the swipe direction first,
  // columns outside, rows inside.
  for (const std::int16_t from : order_[static_cast<std::size_t>(swipe)]) {
    if (slides_[cells[from]]) anyMoved = Slide(cells, from, swipe) || anyMoved;
  }
  return anyMoved;
}

bool BoardRules::BeltCarryAllowed(const Scratch& scratch, int from, int to, MoveOutcome& outcome) const {
  const std::uint16_t block = scratch.ident[static_cast<std::size_t>(from)];
  for (const auto& [who, cell] : scratch.trails) {
    if (who == block && cell == to) {
      NoteFault(outcome, BoardFault::BeltLoop, CellOf(to));
      return false;
    }
  }
  return true;
}

namespace {

// Moves the block on `from` to the free `to`, with its label, and records the
// carry in its trail.
void Carry(BoardRules::Cell* cells, std::vector<std::uint16_t>& ident,
           std::vector<std::pair<std::uint16_t, std::int32_t>>& trails, int from, int to) {
  const std::uint16_t block = ident[static_cast<std::size_t>(from)];
  bool known = false;
  for (const auto& entry : trails) known = known || entry.first == block;
  if (!known) trails.emplace_back(block, from);
  trails.emplace_back(block, to);
  cells[to] = cells[from];
  cells[from] = 0;
  std::swap(ident[static_cast<std::size_t>(from)], ident[static_cast<std::size_t>(to)]);
}

}  // namespace

bool BoardRules::UseConveyorBelts(Cell* cells, Scratch& scratch, MoveOutcome& outcome) const {
  bool any = false;
  bool changed = true;
  for (int walk = 0; changed; ++walk) {
    if (walk >= passLimit_) {  // Map's trail guard makes this unreachable
      NoteFault(outcome, BoardFault::NoRest, {0, 0});
      return false;
    }
    changed = false;
    for (const std::int32_t cell : beltCells_) {
      if (cells[cell] == 0) continue;
      const int target = Step(cell, fields_[static_cast<std::size_t>(cell)].dir);
      // In the belt world a blocked or outward belt is part of the game.
      if (target < 0 || cells[target] != 0) continue;
      if (!BeltCarryAllowed(scratch, cell, target, outcome)) continue;
      Carry(cells, scratch.ident, scratch.trails, cell, target);
      changed = true;
      any = true;
    }
  }
  return any;
}

bool BoardRules::UsePostMoveFields(Cell* cells, Scratch& scratch, MoveOutcome& outcome) const {
  std::fill(scratch.usedPairs.begin(), scratch.usedPairs.end(), std::uint8_t{0});
  const bool labelled = !scratch.ident.empty();
  bool busy = false;
  for (const std::int32_t cell : postMoveCells_) {
    if (cells[cell] == 0) continue;
    const Field& field = fields_[static_cast<std::size_t>(cell)];
    switch (field.code) {
      case FieldCode::Teleporter: {
        std::uint8_t& used = scratch.usedPairs[static_cast<std::size_t>(field.pair)];
        if (used) break;
        // The blocks on the pair's two cells change places (the other may be
        // missing); the pair is done for this pass.
        std::swap(cells[cell], cells[field.other]);
        if (labelled) {
          std::swap(scratch.ident[static_cast<std::size_t>(cell)],
                    scratch.ident[static_cast<std::size_t>(field.other)]);
        }
        used = 1;
        break;
      }
      case FieldCode::WreckingBall:
        cells[cell] = 0;
        busy = true;
        break;
      case FieldCode::Belt: {
        const int target = Step(cell, field.dir);
        if (target < 0) {
          NoteFault(outcome, BoardFault::BeltOut, CellOf(cell));
          break;
        }
        if (cells[target] != 0) {
          NoteFault(outcome, BoardFault::BeltBlocked, CellOf(cell));
          break;
        }
        if (!BeltCarryAllowed(scratch, cell, target, outcome)) break;
        Carry(cells, scratch.ident, scratch.trails, cell, target);
        busy = true;
        break;
      }
      case FieldCode::None:
      case FieldCode::Stopper:
      case FieldCode::Rotor:
        break;
    }
  }
  return busy;
}

// --- completion ---

namespace {

struct Frame {
  std::int32_t cell;
  std::uint8_t from;  // the crossing by which the piece was entered
  std::int32_t piece;
  std::int32_t next;  // the next end of the piece to follow
};

thread_local std::vector<Frame> tStack;

}  // namespace

bool BoardRules::Solved(const Cell* cells, std::optional<IVec2>* loop) const {
  // Quick test: every map road's served cell holds a block.
  for (const Entry& road : mapRoads_) {
    if (road.servedCell < 0 || cells[road.servedCell] == 0) return false;
  }
  // RoadCompletionTester: a depth-first search from every map road; a piece
  // followed while its own search is still open means a closed loop.
  std::size_t limit = 0;
  const int count = CellCount();
  for (int i = 0; i < count; ++i) limit += static_cast<std::size_t>(kinds_[cells[i]].endCount);
  std::vector<Frame>& stack = tStack;
  auto enter = [&](int cell, int crossing) {
    if (cell < 0 || cells[cell] == 0) return false;
    const std::int32_t piece = kinds_[cells[cell]].receiving[static_cast<std::size_t>(crossing)];
    if (piece < 0) return false;
    if (stack.size() >= limit) {
      if (loop) *loop = CellOf(cell);
      return false;
    }
    stack.push_back({cell, static_cast<std::uint8_t>(crossing), piece, 0});
    return true;
  };
  for (const Entry& road : mapRoads_) {
    stack.clear();
    if (!enter(road.servedCell, road.crossing)) return false;
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const Piece& piece = pieces_[static_cast<std::size_t>(frame.piece)];
      const std::uint8_t* ends = &ends_[static_cast<std::size_t>(piece.firstEnd)];
      const int entered = Opposite(frame.from % 4) + 4 * (frame.from / 4);
      while (frame.next < piece.endCount && ends[frame.next] == entered) ++frame.next;
      if (frame.next == piece.endCount) {
        stack.pop_back();  // every exit succeeded, or a dead end
        continue;
      }
      const int exit = ends[frame.next++];
      const int dir = exit % 4;
      const int cell = frame.cell;
      if (mapRoadBeside_[static_cast<std::size_t>(cell * 4 + dir)]) {
        stack.pop_back();  // arrived: the piece's later exits are not looked at
        continue;
      }
      if (!enter(Step(cell, dir), exit)) return false;
    }
  }
  return true;
}

// --- packing ---

void BoardRules::Pack(const Cell* cells, std::uint8_t* packed) const {
  const int count = CellCount();
  if (bitsPerCell_ == 8) {
    std::memcpy(packed, cells, static_cast<std::size_t>(count));
    return;
  }
  const int perByte = 8 / bitsPerCell_;
  std::memset(packed, 0, packedSize_);
  for (int i = 0; i < count; ++i) {
    packed[i / perByte] =
        static_cast<std::uint8_t>(packed[i / perByte] | (cells[i] << ((i % perByte) * bitsPerCell_)));
  }
}

void BoardRules::Unpack(const std::uint8_t* packed, Cell* cells) const {
  const int count = CellCount();
  if (bitsPerCell_ == 8) {
    std::memcpy(cells, packed, static_cast<std::size_t>(count));
    return;
  }
  const int perByte = 8 / bitsPerCell_;
  const unsigned mask = (1u << bitsPerCell_) - 1u;
  for (int i = 0; i < count; ++i) {
    cells[i] = static_cast<Cell>((packed[i / perByte] >> ((i % perByte) * bitsPerCell_)) & mask);
  }
}

std::uint64_t BoardRules::HashBytes(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  for (std::size_t shift = 0; i < size; ++i, shift += 8)
    tail |= static_cast<std::uint64_t>(bytes[i]) << shift;
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  // Final mix (splitmix64's).
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

// --- the value type ---

std::optional<BoardModel> BoardModel::FromLevel(const LevelFile& level, int worldID, std::string& error) {
  std::shared_ptr<const BoardRules> rules = BoardRules::Build(level, worldID, error);
  if (!rules) return std::nullopt;
  return BoardModel(std::move(rules));
}

BoardModel::BoardModel(std::shared_ptr<const BoardRules> rules)
    : rules_(std::move(rules)), cells_(rules_->StartCells()) {}

MoveOutcome BoardModel::Move(IVec2 direction) {
  const int swipe = SwipeIndex(direction);
  if (swipe < 0) return {};
  return rules_->Move(cells_.data(), swipe);
}

}  // namespace tilepath
