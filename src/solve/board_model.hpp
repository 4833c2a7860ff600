// A compact model of the board for the solver and those who use it (the level
// checker, the hint). It plays a swipe exactly as Map does — the same traversal order,
// the same paths ending at the grid's edge, in front of a block or on a
// stopper, a quarter turn of a block's road ends per rotor crossed, then the
// post-move passes of the level's world until nothing moves — and tests
// completion with the same search along the roads. It does so on a grid of
// bytes instead of scene objects, so that millions of boards can be tried in
// a second.
//
// A cell holds a block kind, or 0 for an empty cell. A kind is a block's road
// pieces in one of its four orientations together with its static flag:
// blocks that look the same behave the same, so two of them may change places
// without making a different board. Kinds are numbered per level; turning a
// block is a table lookup.
//
// The names follow Map's: MoveBlocks, the post-move passes UseConveyorBelts
// and UsePostMoveFields, CheckLevelCompleted. The differential test in
// tests/solve/board_model_test.cpp plays random swipes on every shipped level
// through both and requires the same board after every swipe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "format/level_file.hpp"

namespace tilepath {

// The four swipes, indexed like Block::directions: right, left, up, down.
inline constexpr std::array<engine::IVec2, 4> kSwipeSteps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
inline constexpr std::array<char, 4> kSwipeLetters{{'R', 'L', 'U', 'D'}};
// The index of a unit step in kSwipeSteps, or -1.
int SwipeIndex(engine::IVec2 step);
// The index of a letter (U, D, L, R, either case), or -1.
int SwipeIndex(char letter);

// Something the real board logs as a fault in the level's layout, met while
// playing a swipe or testing completion. The model then does what Map does
// (the block stays; the search fails there) and reports it.
enum class BoardFault : std::uint8_t {
  None,
  BeltOut,      // a belt would carry its block off the grid (outside the belt world)
  BeltBlocked,  // a belt would push its block onto an occupied cell (outside the belt world)
  BeltLoop,     // belts carried a block back onto a cell it had crossed since the swipe
  RoadLoop,     // the completion search came round a closed loop of roads
  NoRest,       // the post-move passes did not end (never expected: a guard of the model)
};
const char* BoardFaultText(BoardFault fault);

struct MoveOutcome {
  bool counted = false;  // some block slid: the game counts the swipe
  BoardFault fault = BoardFault::None;
  engine::IVec2 faultCell{0, 0};  // the belt's cell, or where the loop was met
};

// The immutable per-level tables, shared by every board of the level.
class BoardRules {
 public:
  using Cell = std::uint8_t;  // a block kind; 0 is an empty cell

  // The rules for `level` played in world `worldID` (Map::kBeltWorldID runs
  // the belts alone after a move). Nothing, with `error` saying why, for a
  // level the model cannot represent: a road end that is not one of the four
  // steps at level 0 or 1, more than 255 different block kinds, a teleporter
  // without a proper partner, or cells outside the grid.
  static std::shared_ptr<const BoardRules> Build(const LevelFile& level, int worldID, std::string& error);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int CellCount() const { return width_ * height_; }
  // Cells are stored column by column, like Map's grid: index x * height + y.
  int Index(int x, int y) const { return x * height_ + y; }
  engine::IVec2 CellOf(int index) const { return {index / height_, index % height_}; }
  bool BeltWorld() const { return beltWorld_; }
  // The board as the level file lays it out.
  const std::vector<Cell>& StartCells() const { return start_; }

  // Plays one swipe (an index into kSwipeSteps) on `cells`, in place.
  MoveOutcome Move(Cell* cells, int swipe) const;
  // The completion test the board runs once a move has come to rest. When the
  // search meets a closed loop of roads and `loop` is given, it says where.
  bool Solved(const Cell* cells, std::optional<engine::IVec2>* loop = nullptr) const;

  // What a kind is: the block's road pieces as they lie now, and its flag.
  const std::vector<Road>& KindRoads(Cell kind) const { return kinds_[kind].roads; }
  bool KindStatic(Cell kind) const { return kinds_[kind].isStatic; }
  int KindCount() const { return static_cast<int>(kinds_.size()); }  // the empty kind included

  // Packed boards for the solver's visited set: PackedSize() bytes a board.
  std::size_t PackedSize() const { return packedSize_; }
  void Pack(const Cell* cells, std::uint8_t* packed) const;
  void Unpack(const std::uint8_t* packed, Cell* cells) const;
  static std::uint64_t HashBytes(const std::uint8_t* bytes, std::size_t size);

 private:
  struct Kind {
    bool isStatic = false;
    std::vector<Road> roads;
    std::int32_t endCount = 0;
    std::int32_t firstPiece = 0;  // into pieces_
    std::int32_t pieceCount = 0;
    // Per crossing (direction index + 4 * level): the first piece that
    // receives it, as an index into pieces_, or -1.
    std::array<std::int32_t, 8> receiving{};
  };
  struct Piece {
    std::int32_t firstEnd = 0;  // into ends_
    std::int32_t endCount = 0;
  };
  enum class FieldCode : std::uint8_t { None, Stopper, Rotor, Belt, Teleporter, WreckingBall };
  struct Field {
    FieldCode code = FieldCode::None;
    std::uint8_t turn = 0;    // rotor: quarter turns anticlockwise (1, or 3 for a clockwise turn)
    std::int8_t dir = -1;     // belt: direction index
    std::int32_t other = -1;  // teleporter: the partner's cell
    std::int32_t pair = -1;   // teleporter: the pair's slot (0, 1, ...)
  };
  // Scratch space of one move's post-move phase.
  struct Scratch;

  BoardRules() = default;
  // The steps of Build, in its order. The Read steps check one part of the
  // level file and say what is wrong with it in `error`.
  bool Inside(engine::IVec2 cell) const;
  // The neighbours, free runs, index steps and traversal orders of the grid.
  void LayOutWalks();
  // The kinds of the blocks in their four turns, their turn tables, the
  // starting board.
  bool ReadBlocks(const LevelFile& level, std::string& error);
  // The kind of a block with `roads`, made when it is new.
  int InternKind(bool isStatic, std::vector<Road> roads);
  // Each kind's flags, its pieces and ends, and the pieces that receive each
  // crossing.
  void IndexKindRoads();
  // The first of the kind's pieces with the end code `end` (into pieces_), or
  // -1.
  std::int32_t FirstPieceWithEnd(const Kind& kind, int end) const;
  bool ReadFields(const LevelFile& level, std::string& error);
  // What a slide meets on each cell, and the cells the post-move passes walk.
  void IndexFieldCells();
  bool ReadMapRoads(const LevelFile& level, std::string& error);
  // The bound on the post-move passes and the packed board's size.
  void SizeLimits(const LevelFile& level);
  bool MoveBlocks(Cell* cells, int swipe) const;
  // One block's slide from `from`; true when it moved.
  bool Slide(Cell* cells, int from, int swipe) const;
  bool UseConveyorBelts(Cell* cells, Scratch& scratch, MoveOutcome& outcome) const;
  bool UsePostMoveFields(Cell* cells, Scratch& scratch, MoveOutcome& outcome) const;
  // Map's guard against a closed loop of belts: false (and the fault noted)
  // when the block on `from` has been carried across `to` since the swipe.
  bool BeltCarryAllowed(const Scratch& scratch, int from, int to, MoveOutcome& outcome) const;
  static void NoteFault(MoveOutcome& outcome, BoardFault fault, engine::IVec2 cell);
  // The neighbour of cell `index` in direction `dir`, or -1 off the grid.
  int Step(int index, int dir) const { return neighbours_[static_cast<std::size_t>(index * 4 + dir)]; }

  int width_ = 0;
  int height_ = 0;
  bool beltWorld_ = false;
  std::vector<Cell> start_;
  std::vector<Kind> kinds_;  // kinds_[0] is the empty cell
  // The hot part of the kinds: whether a kind never slides, and the kind a
  // block becomes after r quarter turns anticlockwise.
  std::array<std::uint8_t, 256> static_{};
  std::array<std::uint8_t, 256> slides_{};  // 1 for a kind that slides (not empty, not static)
  std::array<std::array<Cell, 4>, 256> turned_{};
  std::vector<Piece> pieces_;
  std::vector<std::uint8_t> ends_;        // end codes: direction index + 4 * level
  std::vector<Field> fields_;             // per cell
  std::vector<std::int32_t> neighbours_;  // per cell and direction
  // For the slides: each swipe's traversal order, the index step of each
  // direction, the free run from each cell to the grid's edge per direction,
  // and per cell what a slide meets there (kSlideStop, or a rotor's quarter
  // turns anticlockwise in the low bits).
  std::array<std::vector<std::int16_t>, 4> order_;
  std::array<int, 4> delta_{};
  std::vector<std::uint8_t> room_;
  std::vector<std::uint8_t> slide_;
  std::vector<std::uint8_t> mapRoadBeside_;  // per cell and direction: a map road stands there
  std::vector<std::int32_t> postMoveCells_;  // cells with a belt, teleporter or wrecking ball, in walk order
  std::vector<std::int32_t> beltCells_;      // cells with a belt, in walk order
  struct Entry {
    std::int32_t servedCell;  // -1: the served cell lies off the grid
    std::uint8_t crossing;    // the entry as a crossing code
  };
  std::vector<Entry> mapRoads_;
  int pairCount_ = 0;
  int passLimit_ = 0;
  int bitsPerCell_ = 8;
  std::size_t packedSize_ = 0;
};

// One board of a level as a value: the cells and the level's shared rules.
class BoardModel {
 public:
  // The level's starting board; nothing (with `error`) when BoardRules::Build
  // refuses the level.
  static std::optional<BoardModel> FromLevel(const LevelFile& level, int worldID, std::string& error);
  explicit BoardModel(std::shared_ptr<const BoardRules> rules);

  // One swipe in `direction` (one of the four unit steps), with every
  // post-move pass until rest.
  MoveOutcome Move(engine::IVec2 direction);
  bool Solved() const { return rules_->Solved(cells_.data()); }
  std::uint64_t Hash() const { return BoardRules::HashBytes(cells_.data(), cells_.size()); }

  bool Occupied(int x, int y) const { return At(x, y) != 0; }
  // The road pieces of the block on (x, y) as they lie now; empty for an
  // empty cell or a block without roads.
  const std::vector<Road>& RoadsAt(int x, int y) const { return rules_->KindRoads(At(x, y)); }
  BoardRules::Cell At(int x, int y) const { return cells_[static_cast<std::size_t>(rules_->Index(x, y))]; }

  const BoardRules& Rules() const { return *rules_; }
  const std::vector<BoardRules::Cell>& Cells() const { return cells_; }
  bool operator==(const BoardModel& other) const { return cells_ == other.cells_; }

 private:
  std::shared_ptr<const BoardRules> rules_;
  std::vector<BoardRules::Cell> cells_;
};

}  // namespace tilepath
