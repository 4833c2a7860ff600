/*
 * Keeps a level being edited as a list of whole snapshots with an index to the current one, so
 * undo and redo only move that index. Tap, Move and Resize copy the current level, change the copy
 * and hand it to Commit, and Replace hands over a given level. Commit links the teleporters, tests
 * the result and appends it as a new snapshot, or returns a fault and leaves the snapshots alone.
 * The helpers above the class code work on plain levels: grid tests, lookup by cell, the turns of
 * road pieces and the pairing of teleporters.
 */
#include "editor/level_draft.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <utility>

#include "format/level_writer.hpp"
#include "tools/level_checker.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::IVec3;

// Sides of a cell, with x growing to the right and y upwards. The third component is the road's
// level, 0 for the ground and 1 for the bridge; it is zero here because Raised fills it in.
constexpr IVec3 kR{1, 0, 0}, kL{-1, 0, 0}, kU{0, 1, 0}, kD{0, -1, 0};

IVec3 Raised(IVec3 end, int level) { return {end.x, end.y, level}; }

Road Piece(std::initializer_list<IVec3> ends, int level) {
  Road road;
  for (const IVec3& end : ends) road.ends.push_back(Raised(end, level));
  return road;
}

using Variant = std::vector<Road>;

// Every way a road tool's piece can lie, in the order taps go through
// them: its turns on the ground, then on the bridge level.
std::vector<Variant> Variants(EditTool tool) {
  // The order of the pushes matters, because Tap finds a block's roads in this list and takes the
  // entry after them. Straight yields 4 variants, Crossing 2, and Curve, Junction and DeadEnd 8
  // each, the four ground turns clockwise and then the same four on the bridge. A tool that lays
  // no road gets an empty list, which has no front() to take.
  std::vector<Variant> out;
  switch (tool) {
    case EditTool::Straight:
      for (int level : {0, 1}) {
        out.push_back({Piece({kL, kR}, level)});
        out.push_back({Piece({kU, kD}, level)});
      }
      break;
    case EditTool::Curve:
      for (int level : {0, 1}) {
        out.push_back({Piece({kL, kU}, level)});
        out.push_back({Piece({kU, kR}, level)});
        out.push_back({Piece({kR, kD}, level)});
        out.push_back({Piece({kD, kL}, level)});
      }
      break;
    case EditTool::Junction:
      for (int level : {0, 1}) {
        out.push_back({Piece({kL, kR, kU}, level)});
        out.push_back({Piece({kU, kD, kR}, level)});
        out.push_back({Piece({kL, kR, kD}, level)});
        out.push_back({Piece({kU, kD, kL}, level)});
      }
      break;
    case EditTool::Crossing:
      // One road over the other: the bridge carries either.
      out.push_back({Piece({kL, kR}, 0), Piece({kU, kD}, 1)});
      out.push_back({Piece({kU, kD}, 0), Piece({kL, kR}, 1)});
      break;
    case EditTool::DeadEnd:
      for (int level : {0, 1}) {
        for (const IVec3& end : {kR, kD, kL, kU}) out.push_back({Piece({end}, level)});
      }
      break;
    default:
      break;
  }
  return out;
}

bool OnGrid(const LevelFile& level, IVec2 cell) {
  return cell.x >= 0 && cell.y >= 0 && cell.x < level.size.x && cell.y < level.size.y;
}

// The step from a place one outside the grid into its border cell, or none
// for a place that is not beside exactly one border cell.
std::optional<IVec2> InwardStep(const LevelFile& level, IVec2 at) {
  // At a corner outside the grid neither flag holds, and on a cell inside no edge test matches, so
  // both give none. On a 6 x 6 board (-1, 2) gives (1, 0), (6, 2) gives (-1, 0) and (6, 6) gives
  // nothing.
  const bool column = at.x >= 0 && at.x < level.size.x;
  const bool row = at.y >= 0 && at.y < level.size.y;
  if (row && at.x == -1) return IVec2{1, 0};
  if (row && at.x == level.size.x) return IVec2{-1, 0};
  if (column && at.y == -1) return IVec2{0, 1};
  if (column && at.y == level.size.y) return IVec2{0, -1};
  return std::nullopt;
}

// The board plus a ring one cell wide. Unlike InwardStep it accepts the ring's corners: on a 6 x 6
// board both coordinates may run from -1 to 6.
bool AroundGrid(const LevelFile& level, IVec2 cell) {
  return cell.x >= -1 && cell.y >= -1 && cell.x <= level.size.x && cell.y <= level.size.y;
}

// Index of the first item on the cell, or -1. It serves blocks and fields, which both have a
// `cell`; the index holds only until the vector is next changed by an erase or insert.
template <class T>
int IndexAt(const std::vector<T>& items, IVec2 cell) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].cell == cell) return static_cast<int>(i);
  }
  return -1;
}

int MapRoadAt(const LevelFile& level, IVec2 at) {
  for (std::size_t i = 0; i < level.mapRoads.size(); ++i) {
    if (level.mapRoads[i].at == at) return static_cast<int>(i);
  }
  return -1;
}

std::string CellText(IVec2 cell) {
  return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

EditFault Refusal(std::string sentence, IVec2 cell) { return EditFault{std::move(sentence), cell}; }

// Links every teleporter to the other one of its pair; a lone one keeps
// none.
void LinkTeleporters(LevelFile& level) {
  // A partner is an index into `fields`, not a cell, so erasing or inserting a field can make it
  // stale. The links are therefore reset and rebuilt from the pair numbers on each call, and
  // Commit does this for every edit. Only a pair number held by exactly two teleporters is linked.
  std::map<std::int32_t, std::vector<int>> pairs;
  for (std::size_t i = 0; i < level.fields.size(); ++i) {
    level.fields[i].partner = -1;
    if (level.fields[i].kind == FieldKind::Teleporter)
      pairs[level.fields[i].pair].push_back(static_cast<int>(i));
  }
  for (const auto& [pair, members] : pairs) {
    if (members.size() != 2) continue;
    level.fields[static_cast<std::size_t>(members[0])].partner = members[1];
    level.fields[static_cast<std::size_t>(members[1])].partner = members[0];
  }
}

// The level as it is checked: without the teleporters still waiting for
// their partner.
LevelFile WithoutLoneTeleporters(const LevelFile& level) {
  LevelFile out = level;
  LinkTeleporters(out);
  std::erase_if(out.fields, [](const LevelField& field) {
    return field.kind == FieldKind::Teleporter && field.partner < 0;
  });
  // The erase shifted the indices. With a lone teleporter at 0 and a linked pair at 1 and 2, the
  // pair moves to 0 and 1, and its partners must become 1 and 0.
  LinkTeleporters(out);
  return out;
}

// The pair a new teleporter joins: the one waiting for its partner, else a
// new one.
std::int32_t PairForNewTeleporter(const LevelFile& level) {
  std::map<std::int32_t, int> counts;
  std::int32_t highest = 0;
  for (const LevelField& field : level.fields) {
    if (field.kind != FieldKind::Teleporter) continue;
    ++counts[field.pair];
    highest = std::max(highest, field.pair);
  }
  // The map runs in ascending order, so the lowest waiting pair number wins. Pairs 1, 1, 2 give 2,
  // which completes that pair; 1, 1 also give 2, as a new number; no teleporters at all give 1.
  for (const auto& [pair, count] : counts) {
    if (count == 1) return pair;
  }
  return highest + 1;
}

// Clockwise from the right: right, down, left, up. Tap steps through the belt's directions in this
// order.
constexpr std::array<IVec2, 4> kBeltTurns{IVec2{1, 0}, IVec2{0, -1}, IVec2{-1, 0}, IVec2{0, 1}};

}  // namespace

const char* EditToolName(EditTool tool) {
  switch (tool) {
    case EditTool::LooseBlock:
      return "Block";
    case EditTool::FixedBlock:
      return "Fixed";
    case EditTool::Rock:
      return "Rock";
    case EditTool::Straight:
      return "Straight";
    case EditTool::Curve:
      return "Curve";
    case EditTool::Junction:
      return "Junction";
    case EditTool::Crossing:
      return "Crossing";
    case EditTool::DeadEnd:
      return "Dead end";
    case EditTool::Rotor:
      return "Rotor";
    case EditTool::Stopper:
      return "Stopper";
    case EditTool::Belt:
      return "Belt";
    case EditTool::Teleporter:
      return "Teleporter";
    case EditTool::WreckingBall:
      return "Ball";
    case EditTool::MapRoad:
      return "Map road";
    case EditTool::Barrier:
      return "Barrier";
    case EditTool::Bin:
      return "Bin";
  }
  return "?";
}

std::optional<IVec2> FaultCell(const LevelFile& level, const std::string& place) {
  const auto indexAfter = [&](std::string_view prefix) -> std::optional<std::size_t> {
    if (place.rfind(prefix, 0) != 0) return std::nullopt;
    std::size_t index = 0;
    const char* begin = place.data() + prefix.size();
    const char* end = place.data() + place.size();
    const auto [rest, error] = std::from_chars(begin, end, index);
    // The number must fill its whole path segment: "/blocks/2" and "/blocks/2/roads/0" both give
    // 2, while "/blocks/2x" and "/blocks/" give nothing. The callers below still compare the index
    // with the size of the list.
    if (error != std::errc{} || rest == begin || (rest != end && *rest != '/')) return std::nullopt;
    return index;
  };
  if (const auto i = indexAfter("/blocks/"); i && *i < level.blocks.size()) return level.blocks[*i].cell;
  if (const auto i = indexAfter("/fields/"); i && *i < level.fields.size()) return level.fields[*i].cell;
  if (const auto i = indexAfter("/mapRoads/"); i && *i < level.mapRoads.size()) return level.mapRoads[*i].at;
  if (const auto i = indexAfter("/barriers/"); i && *i < level.barriers.size()) return level.barriers[*i];
  return std::nullopt;
}

EditFault FaultAt(const LevelFile& level, const std::string& placeAndWhat) {
  const std::size_t colon = placeAndWhat.find(": ");
  // Text that doesn't open with a place is kept whole as the sentence, without a cell. "/fields/1:
  // WHAT" becomes "WHAT" with the cell of field 1, so `level` must be the very level the checker
  // counted its indices in.
  if (placeAndWhat.empty() || placeAndWhat[0] != '/' || colon == std::string::npos) return {placeAndWhat, {}};
  return {placeAndWhat.substr(colon + 2), FaultCell(level, placeAndWhat.substr(0, colon))};
}

LevelDraft::LevelDraft(IVec2 size) {
  LevelFile level;
  level.size = glm::clamp(size, IVec2(1), IVec2(LevelFile::kMaxSide));
  // The history holds at least one snapshot from construction on, and at_ indexes an existing one.
  // Level() relies on both.
  history_.push_back(std::move(level));
}

LevelDraft::LevelDraft(LevelFile level) {
  LinkTeleporters(level);
  history_.push_back(std::move(level));
}

bool LevelDraft::Undo() {
  if (!CanUndo()) return false;
  // The later snapshots stay in place for Redo until Commit cuts them off.
  --at_;
  return true;
}

bool LevelDraft::Redo() {
  if (!CanRedo()) return false;
  ++at_;
  return true;
}

bool LevelDraft::HasLoneTeleporter() const {
  // Lone teleporters are the only fields the helper removes, so a smaller count means that at
  // least one is waiting.
  return WithoutLoneTeleporters(Level()).fields.size() != Level().fields.size();
}

std::optional<EditFault> LevelDraft::Commit(LevelFile next) {
  LinkTeleporters(next);
  // The reader's rules first (what a file may hold), then the checker's
  // (what the whole layout must keep), as a level file meets them.
  const LevelFile checked = WithoutLoneTeleporters(next);
  std::string error;
  // The level is written out and read back only to test it; the parsed result is dropped. What
  // gets stored is `next`, so a lone teleporter stays in the draft although `checked` lacks it.
  // Faults are looked up in `checked`, because removing teleporters shifts the field indices and
  // the same index in `next` could name another cell.
  if (!ParseLevelFile(LevelFileText(checked), "", error)) {
    // "FILE: PLACE: WHAT", the file's name empty.
    return FaultAt(checked, error.rfind(": ", 0) == 0 ? error.substr(2) : error);
  }
  const std::vector<std::string> faults = LayoutFaults(checked);
  if (!faults.empty()) return FaultAt(checked, faults.front());
  if (LevelFileText(next) == LevelFileText(Level())) return std::nullopt;  // nothing changed
  // A new edit ends the redo branch. With five snapshots and at_ 2, the last two are cut, the new
  // one lands at index 3 and at_ follows it. An edit that leaves the text unchanged has returned
  // before this, so it adds no undo step and keeps the redo branch.
  history_.resize(at_ + 1);
  history_.push_back(std::move(next));
  ++at_;
  return std::nullopt;
}

std::optional<EditFault> LevelDraft::Tap(EditTool tool, IVec2 cell) {
  LevelFile next = Level();
  const bool onGrid = OnGrid(next, cell);
  const int block = IndexAt(next.blocks, cell);
  const int field = IndexAt(next.fields, cell);

  if (tool == EditTool::MapRoad || tool == EditTool::Barrier) {
    if (tool == EditTool::Barrier) {
      if (!AroundGrid(next, cell))
        return Refusal("a barrier stands on the board or one step around it", cell);
      const auto found = std::find(next.barriers.begin(), next.barriers.end(), cell);
      if (found != next.barriers.end()) {
        next.barriers.erase(found);
      } else {
        next.barriers.push_back(cell);
      }
      return Commit(std::move(next));
    }
    const std::optional<IVec2> step = InwardStep(next, cell);
    if (!step) {
      return Refusal("a map road stands one step outside the board, beside a border cell (never at a corner)",
                     cell);
    }
    const int road = MapRoadAt(next, cell);
    if (road < 0) {
      // A new map road enters on the ground level, heading inwards, and brings a barrier on its
      // own cell. Bin, Move and Resize treat the two as a unit, so code that adds or removes map
      // roads must handle both.
      next.mapRoads.push_back({cell, IVec3(*step, 0)});
      next.barriers.push_back(cell);
    } else {
      IVec3& entry = next.mapRoads[static_cast<std::size_t>(road)].entry;
      entry.z = 1 - entry.z;  // the road arrives on the other level
    }
    return Commit(std::move(next));
  }

  if (tool == EditTool::Bin) {
    // One tap removes one layer: the block first, then the field under it, then a map road with
    // its barrier, and last a bare barrier. A tap on an empty cell changes nothing, and Commit
    // accepts that without an undo step.
    if (block >= 0) {
      next.blocks.erase(next.blocks.begin() + block);
    } else if (field >= 0) {
      next.fields.erase(next.fields.begin() + field);
    } else if (const int road = MapRoadAt(next, cell); road >= 0) {
      next.mapRoads.erase(next.mapRoads.begin() + road);
      std::erase(next.barriers, cell);
    } else {
      std::erase(next.barriers, cell);
    }
    return Commit(std::move(next));
  }

  // This test comes after the map road, barrier and bin branches because those also work on cells
  // of the ring around the board. The tools below need a cell of the grid.
  if (!onGrid) {
    return Refusal(CellText(cell) + " lies outside the " + std::to_string(next.size.x) + " x " +
                       std::to_string(next.size.y) + " grid; only map roads and barriers stand around it",
                   cell);
  }

  switch (tool) {
    case EditTool::LooseBlock:
    case EditTool::FixedBlock:
      if (block < 0) {
        next.blocks.push_back({cell, tool == EditTool::FixedBlock, {}});
      } else {
        LevelBlock& b = next.blocks[static_cast<std::size_t>(block)];
        // On an existing block either tool flips between loose and fixed, whichever of the two is
        // held. Its roads stay.
        b.isStatic = !b.isStatic;
      }
      return Commit(std::move(next));
    case EditTool::Rock:
      if (block < 0) {
        next.blocks.push_back({cell, true, {}});
      } else {
        LevelBlock& b = next.blocks[static_cast<std::size_t>(block)];
        // A rock again: a fixed one becomes a loose one.
        b.isStatic = b.roads.empty() ? !b.isStatic : true;
        // Cleared last, since the line above tells a rock from a block with roads by whether this
        // list is empty. A block with roads becomes a fixed rock; only the next tap makes it
        // loose.
        b.roads.clear();
      }
      return Commit(std::move(next));
    case EditTool::Straight:
    case EditTool::Curve:
    case EditTool::Junction:
    case EditTool::Crossing:
    case EditTool::DeadEnd: {
      const std::vector<Variant> variants = Variants(tool);
      if (block < 0) {
        next.blocks.push_back({cell, false, variants.front()});
      } else {
        LevelBlock& b = next.blocks[static_cast<std::size_t>(block)];
        const auto found = std::find(variants.begin(), variants.end(), b.roads);
        // Roads that match no variant, such as another tool's piece or a bare rock, start at the
        // first one. Otherwise the next is taken, wrapping round: a curve at index 7 of 8 goes to
        // (7 + 1) % 8 = 0, back on the ground. Whether the block is fixed doesn't change.
        b.roads = found == variants.end()
                      ? variants.front()
                      : variants[static_cast<std::size_t>(found - variants.begin() + 1) % variants.size()];
      }
      return Commit(std::move(next));
    }
    case EditTool::Belt: {
      // The first direction, from the next one round, that the rules allow.
      std::size_t first = 0;
      if (field >= 0 && next.fields[static_cast<std::size_t>(field)].kind == FieldKind::Belt) {
        const IVec2 dir = next.fields[static_cast<std::size_t>(field)].dir;
        first = static_cast<std::size_t>(std::find(kBeltTurns.begin(), kBeltTurns.end(), dir) -
                                         kBeltTurns.begin()) +
                1;
      }
      std::optional<EditFault> refused;
      // A belt pointing down has index 1, so first is 2 and the tries run left, up, right and then
      // down again. That last try is the belt as it stands, so a belt with no other allowed
      // direction stays put without a fault. Each try starts from a fresh copy, as Commit consumes
      // the one it is given.
      for (std::size_t k = 0; k < kBeltTurns.size(); ++k) {
        LevelFile attempt = next;
        LevelField belt{FieldKind::Belt, cell, kBeltTurns[(first + k) % kBeltTurns.size()], 0, 0, -1};
        if (field >= 0) {
          attempt.fields[static_cast<std::size_t>(field)] = belt;
        } else {
          attempt.fields.push_back(belt);
        }
        std::optional<EditFault> fault = Commit(std::move(attempt));
        if (!fault) return std::nullopt;
        // Only the first refusal is kept, the one for the direction the player would have seen
        // next. It is returned when all four directions fail.
        if (!refused) refused = std::move(fault);
      }
      return refused;
    }
    case EditTool::Rotor:
    case EditTool::Stopper:
    case EditTool::Teleporter:
    case EditTool::WreckingBall: {
      const FieldKind kind = tool == EditTool::Rotor        ? FieldKind::Rotor
                             : tool == EditTool::Stopper    ? FieldKind::Stopper
                             : tool == EditTool::Teleporter ? FieldKind::Teleporter
                                                            : FieldKind::WreckingBall;
      if (field >= 0 && next.fields[static_cast<std::size_t>(field)].kind == kind) {
        LevelField& f = next.fields[static_cast<std::size_t>(field)];
        if (kind != FieldKind::Rotor) return std::nullopt;  // nothing to turn
        // A rotor is made with a turn of 90, so each further tap switches between 90 and -90.
        f.turn = -f.turn;
        return Commit(std::move(next));
      }
      LevelField made{kind, cell, IVec2{0}, kind == FieldKind::Rotor ? 90 : 0, 0, -1};
      if (field >= 0) next.fields.erase(next.fields.begin() + field);
      if (kind == FieldKind::Teleporter) made.pair = PairForNewTeleporter(next);
      if (field >= 0) {
        // The new field takes the index of the one it replaces, so the order of the other fields
        // is kept. If it replaces half of a teleporter pair, the relinking in Commit leaves the
        // other half waiting for a partner.
        next.fields.insert(next.fields.begin() + field, made);
      } else {
        next.fields.push_back(made);
      }
      return Commit(std::move(next));
    }
    default:
      return std::nullopt;
  }
}

std::optional<EditFault> LevelDraft::Move(IVec2 from, IVec2 to) {
  if (from == to) return std::nullopt;
  LevelFile next = Level();
  // The map road is looked for first, because its target must lie outside the board and would fail
  // the grid test below. After it a block goes before a field, so dragging a block leaves the
  // field beneath it where it is.
  if (const int road = MapRoadAt(next, from); road >= 0) {
    const std::optional<IVec2> step = InwardStep(next, to);
    if (!step) {
      return Refusal("a map road stands one step outside the board, beside a border cell (never at a corner)",
                     to);
    }
    if (MapRoadAt(next, to) >= 0) return Refusal("another map road already stands at " + CellText(to), to);
    LevelMapRoad& moved = next.mapRoads[static_cast<std::size_t>(road)];
    moved.at = to;
    // The direction is taken from the new edge, while the level the road arrives on is kept.
    moved.entry = IVec3(*step, moved.entry.z);
    std::replace(next.barriers.begin(), next.barriers.end(), from, to);
    return Commit(std::move(next));
  }
  if (!OnGrid(next, to)) {
    return Refusal(CellText(to) + " lies outside the " + std::to_string(next.size.x) + " x " +
                       std::to_string(next.size.y) + " grid",
                   to);
  }
  if (const int block = IndexAt(next.blocks, from); block >= 0) {
    if (IndexAt(next.blocks, to) >= 0) return Refusal("another block already stands on " + CellText(to), to);
    next.blocks[static_cast<std::size_t>(block)].cell = to;
    return Commit(std::move(next));
  }
  if (const int field = IndexAt(next.fields, from); field >= 0) {
    if (IndexAt(next.fields, to) >= 0) return Refusal("another field already lies on " + CellText(to), to);
    next.fields[static_cast<std::size_t>(field)].cell = to;
    return Commit(std::move(next));
  }
  // Nothing movable stood on `from`, which counts as no change rather than a refusal. A barrier
  // without a map road isn't moved by itself.
  return std::nullopt;
}

std::optional<EditFault> LevelDraft::Resize(IVec2 size) {
  if (size.x < kMinSide || size.y < kMinSide || size.x > kMaxTouchSide || size.y > kMaxTouchSide) {
    return EditFault{"a board made by touch is " + std::to_string(kMinSide) + " to " +
                         std::to_string(kMaxTouchSide) + " cells each way, not " + std::to_string(size.x) +
                         " x " + std::to_string(size.y),
                     {}};
  }
  const LevelFile& now = Level();
  LevelFile next = now;
  // The new size is set first because the OnGrid tests that follow read it from `next`. `now`
  // still refers to the old snapshot and supplies the old edges.
  next.size = size;
  std::erase_if(next.blocks, [&](const LevelBlock& b) { return !OnGrid(next, b.cell); });
  std::erase_if(next.fields, [&](const LevelField& f) { return !OnGrid(next, f.cell); });
  // The right and upper edges move with the board.
  const auto follow = [&](IVec2 at) {
    // Only places just outside the old right or upper edge move. From 6 to 8 cells wide, x = 6
    // becomes 8, while -1 and the inner cells keep their value; a corner can move on both axes.
    if (at.x == now.size.x) at.x = size.x;
    if (at.y == now.size.y) at.y = size.y;
    return at;
  };
  for (LevelMapRoad& road : next.mapRoads) road.at = follow(road.at);
  for (IVec2& barrier : next.barriers) barrier = follow(barrier);
  // Runs after both lists have followed the edges, so that a road and its barrier still share one
  // cell. From 6 x 6 to 4 x 6, the road at (5, 6) no longer stands beside a border cell and goes.
  std::erase_if(next.mapRoads, [&](const LevelMapRoad& road) {
    const std::optional<IVec2> step = InwardStep(next, road.at);
    if (step && IVec2(road.entry) == *step) return false;
    std::erase(next.barriers, road.at);  // its barrier goes with it
    return true;
  });
  std::erase_if(next.barriers, [&](IVec2 at) { return !AroundGrid(next, at); });
  // Belts that would now carry a block off the board turn round first.
  for (LevelField& field : next.fields) {
    // The target cell decides: on a board cut to 4 cells wide, a belt at (3, 2) pointing right
    // would lead to (4, 2), so it is turned to the left.
    if (field.kind == FieldKind::Belt && !OnGrid(next, field.cell + field.dir)) field.dir = -field.dir;
  }
  return Commit(std::move(next));
}

// Commit takes its level by value, so the copy exists before the history changes, even if `level`
// refers to a snapshot of this draft.
std::optional<EditFault> LevelDraft::Replace(const LevelFile& level) { return Commit(level); }

}  // namespace tilepath
