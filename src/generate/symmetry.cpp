/*
 * Turns and mirrors a level's coordinates, and reduces a level to a text that is equal for all its
 * turned and mirrored copies. A BoardSymmetry becomes one integer matrix, which moves directions
 * directly and cells about the board's centre. PuzzleKey transforms the level eight ways,
 * describes each copy and keeps the least text. No state is shared: the functions read the level
 * they are given and return new values.
 */
#include "generate/symmetry.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace tilepath {

namespace {

// The symmetry as a matrix on steps: quarter turns anticlockwise, then the
// mirror x -> -x.
struct Matrix {
  int a = 1, b = 0, c = 0, d = 1;  // (x, y) -> (a x + b y, c x + d y)
  engine::IVec2 Step(const engine::IVec2& v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
  int Determinant() const { return a * d - b * c; }
};

// The order matters: a quarter turn and then the mirror sends (1, 0) to (0, 1), the other way
// round to (0, -1). The mask keeps the count in 0 to 3, so 5 turns equal 1.
Matrix MatrixOf(const BoardSymmetry& symmetry) {
  Matrix m;
  for (int i = 0; i < (symmetry.quarterTurns & 3); ++i)
    m = Matrix{-m.c, -m.d, m.a, m.b};  // (x, y) -> (-y, x)
  if (symmetry.mirror) m = Matrix{-m.a, -m.b, m.c, m.d};
  return m;
}

// A cell (or a place beside the grid) moved with the board: its centre,
// doubled and measured from the board's centre, is turned, then taken back.
engine::IVec2 MoveCell(const Matrix& m, const engine::IVec2& cell, const engine::IVec2& size,
                       const engine::IVec2& newSize) {
  // Doubling keeps half-cell centres whole. On a 3 x 2 board turned once, cell (0, 0) gives (-2,
  // -1), turned to (1, -2), which on the 2 x 3 board is cell (1, 0). The sums halved below are
  // even, so the division is exact for negative places too.
  const engine::IVec2 q = m.Step({2 * cell.x + 1 - size.x, 2 * cell.y + 1 - size.y});
  return {(q.x + newSize.x - 1) / 2, (q.y + newSize.y - 1) / 2};
}

engine::IVec3 MoveEnd(const Matrix& m, const engine::IVec3& end) {
  const engine::IVec2 step = m.Step({end.x, end.y});
  return {step.x, step.y, end.z};
}

std::string CellText(const engine::IVec2& cell) {
  return std::to_string(cell.x) + "," + std::to_string(cell.y);
}

// The three lists are sorted as text, so their order in the level does not count; a block's roads
// and their ends keep their stored order. A 3 x 2 level with just a static, roadless block at (1,
// 0) gives "3,2|1,0s;||".
std::string Describe(const LevelFile& level) {
  std::vector<std::string> blocks;
  for (const LevelBlock& block : level.blocks) {
    std::string text = CellText(block.cell) + (block.isStatic ? "s" : "m");
    for (const Road& road : block.roads) {
      text += "(";
      for (const engine::IVec3& end : road.ends) text += FormatEnd(end);
      text += ")";
    }
    blocks.push_back(text);
  }
  std::vector<std::string> fields;
  for (const LevelField& field : level.fields) {
    std::string text = CellText(field.cell) + FieldKindName(field.kind);
    switch (field.kind) {
      case FieldKind::Belt:
        text += FormatEnd({field.dir.x, field.dir.y, 0});
        break;
      case FieldKind::Rotor:
        text += std::to_string(field.turn);
        break;
      case FieldKind::Teleporter:
        // The address test leaves out the field itself. Writing the partner's cell keeps the text
        // the same when pairs are renumbered.
        for (const LevelField& other : level.fields) {
          if (&other != &field && other.kind == FieldKind::Teleporter && other.pair == field.pair)
            text += ">" + CellText(other.cell);
        }
        break;
      case FieldKind::Stopper:
      case FieldKind::WreckingBall:
        break;
    }
    fields.push_back(text);
  }
  std::vector<std::string> roads;
  for (const LevelMapRoad& road : level.mapRoads) roads.push_back(CellText(road.at) + FormatEnd(road.entry));
  std::sort(blocks.begin(), blocks.end());
  std::sort(fields.begin(), fields.end());
  std::sort(roads.begin(), roads.end());
  std::string text = CellText(level.size);
  for (const auto* list : {&blocks, &fields, &roads}) {
    text += "|";
    for (const std::string& item : *list) text += item + ";";
  }
  return text;
}

}  // namespace

LevelFile TransformLevel(const LevelFile& level, const BoardSymmetry& symmetry) {
  const Matrix m = MatrixOf(symmetry);
  const engine::IVec2 turned = m.Step(level.size);
  // A turned side can come out negative: 3 x 2 becomes (-2, 3), hence the absolute values.
  const engine::IVec2 size{std::abs(turned.x), std::abs(turned.y)};
  LevelFile out = level;
  out.size = size;
  for (LevelBlock& block : out.blocks) {
    // Places are still measured on the old board here, so level.size is passed; out.size already
    // holds the new one.
    block.cell = MoveCell(m, block.cell, level.size, size);
    for (Road& road : block.roads) {
      for (engine::IVec3& end : road.ends) end = MoveEnd(m, end);
    }
  }
  for (LevelField& field : out.fields) {
    field.cell = MoveCell(m, field.cell, level.size, size);
    field.dir = m.Step(field.dir);
    // The determinant is 1 for turns alone and -1 with the mirror.
    field.turn *= m.Determinant();
  }
  for (LevelMapRoad& road : out.mapRoads) {
    road.at = MoveCell(m, road.at, level.size, size);
    road.entry = MoveEnd(m, road.entry);
  }
  for (engine::IVec2& barrier : out.barriers) barrier = MoveCell(m, barrier, level.size, size);
  return out;
}

// The copies of a copy are the same eight boards, so whichever one comes in, the same least text
// comes out.
std::string PuzzleKey(const LevelFile& level) {
  std::string least;
  for (int turns = 0; turns < 4; ++turns) {
    for (const bool mirror : {false, true}) {
      std::string text = Describe(TransformLevel(level, {turns, mirror}));
      // A description starts with the size and is never empty, so an empty `least` means nothing
      // has been compared yet.
      if (least.empty() || text < least) least = std::move(text);
    }
  }
  return least;
}

}  // namespace tilepath
