/*
 * Makes puzzles by random trial and hill climbing. Builder lays a road between two border cells,
 * takes some tiles out of it and scatters them; Prove has the solver find the solution. FreshStep
 * looks for a solvable start, then ClimbStep keeps making small changes that do not shorten the
 * solution much, until Keep accepts a level in the asked range or the climb goes stale and a fresh
 * start follows. Draws come from one seeded source and work is counted in boards, not in time, so
 * the order of draws and of board counts is part of the result for a seed.
 */
#include "generate/generator.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>

#include "format/level_writer.hpp"
#include "generate/grade.hpp"
#include "generate/random.hpp"
#include "generate/symmetry.hpp"
#include "solve/board_model.hpp"
#include "solve/solver.hpp"

namespace tilepath {

namespace {

constexpr std::array<FieldKind, kGeneratedWorlds> kWorldKinds{{FieldKind::Stopper, FieldKind::Rotor,
                                                               FieldKind::Stopper, FieldKind::Teleporter,
                                                               FieldKind::WreckingBall, FieldKind::Belt}};
// Changes tried without a longer solution before the climb starts afresh.
constexpr int kStaleLimit = 40;

using engine::IVec2;
using engine::IVec3;

// A quarter turn takes (x, y) to (-y, x), so R becomes U and U becomes L, while the level stays.
// The mask wraps the count: 5 turns like 1, and -1 like 3.
IVec3 TurnEnd(const IVec3& end, int quarterTurns) {
  IVec3 out = end;
  for (int i = 0; i < (quarterTurns & 3); ++i) out = {-out.y, out.x, out.z};
  return out;
}

bool Inside(const LevelFile& level, const IVec2& cell) {
  return cell.x >= 0 && cell.y >= 0 && cell.x < level.size.x && cell.y < level.size.y;
}

// Gives the index of the first block on the cell, or -1. Erasing a block shifts the indexes behind
// it, so a result must not be kept across an erase.
int BlockAt(const LevelFile& level, const IVec2& cell) {
  for (std::size_t i = 0; i < level.blocks.size(); ++i) {
    if (level.blocks[i].cell == cell) return static_cast<int>(i);
  }
  return -1;
}

int FieldAt(const LevelFile& level, const IVec2& cell) {
  for (std::size_t i = 0; i < level.fields.size(); ++i) {
    if (level.fields[i].cell == cell) return static_cast<int>(i);
  }
  return -1;
}

// Teleporters are numbered in pairs, in field order, and know their partner.
void LinkTeleporters(LevelFile& level) {
  // Partners are list indexes, and the loop below skips a field that has one; a leftover index
  // would therefore never be renewed.
  for (LevelField& field : level.fields) field.partner = -1;
  for (std::size_t i = 0; i < level.fields.size(); ++i) {
    if (level.fields[i].kind != FieldKind::Teleporter || level.fields[i].partner >= 0) continue;
    for (std::size_t j = i + 1; j < level.fields.size(); ++j) {
      if (level.fields[j].kind == FieldKind::Teleporter && level.fields[j].pair == level.fields[i].pair) {
        level.fields[i].partner = static_cast<int>(j);
        level.fields[j].partner = static_cast<int>(i);
        break;
      }
    }
  }
}

// No belt leads round into a loop, and none points off the board.
bool BeltsSound(const LevelFile& level) {
  // Follows the belts from each belt until a cell has none. A walk without a loop meets a cell at
  // most once, so when the steps exceed the number of cells, 16 on a 4 by 4 board, it must be
  // going round.
  for (const LevelField& start : level.fields) {
    if (start.kind != FieldKind::Belt) continue;
    IVec2 at = start.cell;
    for (int steps = 0;; ++steps) {
      const int f = FieldAt(level, at);
      if (f < 0 || level.fields[static_cast<std::size_t>(f)].kind != FieldKind::Belt) break;
      at += level.fields[static_cast<std::size_t>(f)].dir;
      if (!Inside(level, at)) return false;
      if (steps > level.size.x * level.size.y) return false;
    }
  }
  return true;
}

// The outcome of Prove. The optimum and the solution count only while valid is true; the optimum
// is the length of the solution string, one character a move.
struct Proof {
  bool valid = false;
  int optimum = 0;
  std::string solution;
};

// Builds and changes the candidates of one run.
class Builder {
 public:
  // Only references are kept, so the options and the random source must outlive the builder.
  Builder(const GenerateOptions& options, Random& random) : options_(options), random_(random) {}

  LevelFile Fresh(IVec2 size);
  LevelFile Change(const LevelFile& level);

 private:
  // The kinds this run may use besides the world's own.
  std::vector<FieldKind> ExtraKinds() const;
  // Braces evaluate from left to right, so x is drawn before y with every compiler. Function
  // arguments would not promise that order, and a seed could then give different levels.
  IVec2 AnyCell(const LevelFile& level) {
    return {random_.Between(0, level.size.x - 1), random_.Between(0, level.size.y - 1)};
  }
  // A cell with no block and no field, or nothing after a few tries.
  std::optional<IVec2> FreeCell(const LevelFile& level, bool fieldAllowed);
  void AddField(LevelFile& level, FieldKind kind, const std::vector<IVec2>& slots);
  std::vector<IVec2> Path(IVec2 from, IVec2 to, const IVec2& size);

  const GenerateOptions& options_;
  Random& random_;
};

// Starts at world 1 and stops before the run's own world. World 4 gets rotor, stopper and
// teleporter; world 5 gets rotor and stopper, because KindActsIn turns down the rest there.
std::vector<FieldKind> Builder::ExtraKinds() const {
  std::vector<FieldKind> kinds;
  if (!options_.mixKinds) return kinds;
  for (int w = 1; w < options_.world; ++w) {
    if (KindActsIn(kWorldKinds[static_cast<std::size_t>(w)], options_.world))
      kinds.push_back(kWorldKinds[static_cast<std::size_t>(w)]);
  }
  return kinds;
}

// With fieldAllowed a cell holding a rotor or stopper counts as free too. On a crowded board 24
// draws can miss a free cell, so callers must cope with getting nothing.
std::optional<IVec2> Builder::FreeCell(const LevelFile& level, bool fieldAllowed) {
  for (int tries = 0; tries < 24; ++tries) {
    const IVec2 cell = AnyCell(level);
    if (BlockAt(level, cell) >= 0) continue;
    const int f = FieldAt(level, cell);
    if (f >= 0) {
      const FieldKind kind = level.fields[static_cast<std::size_t>(f)].kind;
      // A block may rest on a rotor or a stopper at the start, never on a
      // field that would act on it before the first swipe is over.
      if (!fieldAllowed || (kind != FieldKind::Rotor && kind != FieldKind::Stopper)) continue;
    }
    return cell;
  }
  return std::nullopt;
}

std::vector<IVec2> Builder::Path(IVec2 from, IVec2 to, const IVec2& size) {
  // A depth-first walk that prefers steps towards the goal two times in
  // three, with a bound on the steps it tries.
  std::vector<IVec2> path{from};
  // Marks the cells on the current path, not all cells seen: backing out of a cell clears its
  // mark, so another route may still use it.
  std::vector<std::uint8_t> used(static_cast<std::size_t>(size.x * size.y), 0);
  auto index = [&](const IVec2& c) { return static_cast<std::size_t>(c.x * size.y + c.y); };
  used[index(from)] = 1;
  // These two run parallel to the path: for each cell on it, the shuffled directions and how many
  // have been tried. The three are pushed and popped together.
  std::vector<std::array<int, 4>> orders;
  std::vector<int> tried;
  auto order = [&](const IVec2& at) {
    std::array<int, 4> dirs{{0, 1, 2, 3}};
    for (int i = 3; i > 0; --i)
      std::swap(dirs[static_cast<std::size_t>(i)], dirs[random_.Below(static_cast<std::uint32_t>(i + 1))]);
    if (random_.Chance(2, 3)) {
      auto distance = [&](int d) {
        const IVec2 n = at + kSwipeSteps[static_cast<std::size_t>(d)];
        return std::abs(n.x - to.x) + std::abs(n.y - to.y);
      };
      // Neighbours often tie in distance. A stable sort keeps the shuffled order among them, so
      // routes still vary and the result does not depend on the library's sorting method.
      std::stable_sort(dirs.begin(), dirs.end(), [&](int a, int b) { return distance(a) < distance(b); });
    }
    return dirs;
  };
  orders.push_back(order(from));
  tried.push_back(0);
  for (int budget = 0; budget < 2000 && !path.empty(); ++budget) {
    if (path.back() == to) return path;
    // All four directions are used up, so the walk backs out one cell and goes on with the
    // previous cell's next direction. Backing out spends budget too, which bounds the whole
    // search.
    if (tried.back() == 4) {
      used[index(path.back())] = 0;
      path.pop_back();
      orders.pop_back();
      tried.pop_back();
      continue;
    }
    const int d = orders.back()[static_cast<std::size_t>(tried.back()++)];
    const IVec2 next = path.back() + kSwipeSteps[static_cast<std::size_t>(d)];
    if (next.x < 0 || next.y < 0 || next.x >= size.x || next.y >= size.y || used[index(next)]) continue;
    used[index(next)] = 1;
    path.push_back(next);
    orders.push_back(order(next));
    tried.push_back(0);
  }
  return {};
}

void Builder::AddField(LevelFile& level, FieldKind kind, const std::vector<IVec2>& slots) {
  auto place = [&]() -> std::optional<IVec2> {
    // The world's fields often lie where a tile has to go.
    if (!slots.empty() && kind != FieldKind::Belt && kind != FieldKind::WreckingBall &&
        random_.Chance(1, 2)) {
      const IVec2 slot = slots[random_.Below(static_cast<std::uint32_t>(slots.size()))];
      // No check for a block here: a placeholder block stands on the slot while the level is laid
      // out. The draws below do refuse blocks, so they keep off the slots.
      if (FieldAt(level, slot) < 0) return slot;
    }
    for (int tries = 0; tries < 24; ++tries) {
      const IVec2 cell = AnyCell(level);
      if (BlockAt(level, cell) < 0 && FieldAt(level, cell) < 0) return cell;
    }
    return std::nullopt;
  };
  const std::optional<IVec2> cell = place();
  if (!cell) return;
  LevelField field;
  field.kind = kind;
  field.cell = *cell;
  switch (kind) {
    case FieldKind::Rotor:
      field.turn = random_.Chance(1, 2) ? 90 : -90;
      break;
    case FieldKind::Belt: {
      std::vector<IVec2> dirs;
      for (const IVec2& step : kSwipeSteps) {
        if (Inside(level, *cell + step)) dirs.push_back(step);
      }
      field.dir = dirs[random_.Below(static_cast<std::uint32_t>(dirs.size()))];
      break;
    }
    case FieldKind::Teleporter: {
      level.fields.push_back(field);  // holds the first cell while the second is chosen
      const std::optional<IVec2> second = place();
      level.fields.pop_back();
      // Without room for the partner the level stays as it was; half a pair is never added.
      if (!second) return;
      // One more than the teleporters present, halved upwards, numbers the pairs from 1: none
      // present gives 1, two give (3 + 1) / 2 = 2, four give 3.
      field.pair = 1;
      for (const LevelField& f : level.fields) field.pair += f.kind == FieldKind::Teleporter ? 1 : 0;
      field.pair = (field.pair + 1) / 2;
      LevelField other = field;
      other.cell = *second;
      level.fields.push_back(field);
      level.fields.push_back(other);
      LinkTeleporters(level);
      return;
    }
    case FieldKind::Stopper:
    case FieldKind::WreckingBall:
      break;
  }
  level.fields.push_back(field);
  // The check walks the level's own field list, so the belt has to be in it first and is taken out
  // again if it makes a loop.
  if (kind == FieldKind::Belt && !BeltsSound(level)) level.fields.pop_back();
}

LevelFile Builder::Fresh(IVec2 size) {
  LevelFile level;
  level.size = size;
  // Two map roads on different border cells, each beside its cell.
  std::vector<std::pair<IVec2, int>> sides;  // border cell, outward swipe index
  for (int x = 0; x < size.x; ++x) {
    for (int y = 0; y < size.y; ++y) {
      for (int d = 0; d < 4; ++d) {
        if (!Inside(level, IVec2{x, y} + kSwipeSteps[static_cast<std::size_t>(d)]))
          sides.push_back({{x, y}, d});
      }
    }
  }
  // A corner cell is listed twice, once for each side it faces outwards, so a 4 by 4 board has 16
  // entries for 12 border cells.
  const auto a = sides[random_.Below(static_cast<std::uint32_t>(sides.size()))];
  auto b = a;
  // Redraws while the two cells are the same or direct neighbours. After 16 redraws neighbours are
  // accepted, but the same cell is not.
  for (int tries = 0; tries < 16 && std::abs(b.first.x - a.first.x) + std::abs(b.first.y - a.first.y) < 2;
       ++tries)
    b = sides[random_.Below(static_cast<std::uint32_t>(sides.size()))];
  if (b.first == a.first) return level;  // no map roads: refused by the proof
  const std::vector<IVec2> path = Path(a.first, b.first, size);
  if (path.empty()) return level;
  for (const auto& end : {a, b}) {
    const IVec2 out = kSwipeSteps[static_cast<std::size_t>(end.second)];
    // The entry points back into the board. For border cell (0, 2) with the outward step (-1, 0),
    // the road lies at (-1, 2) and enters by (1, 0, 0).
    level.mapRoads.push_back({end.first + out, IVec3{-out.x, -out.y, 0}});
  }

  // The road pieces along the path, each joining its neighbours on it.
  std::vector<LevelBlock> pieces;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both ends point away from the cell: towards the previous and the next cell of the path or,
    // at its two tips, out to the map road. Neighbouring pieces thus meet at their shared edge.
    const IVec2 in = i == 0 ? kSwipeSteps[static_cast<std::size_t>(a.second)] : path[i - 1] - path[i];
    const IVec2 out =
        i + 1 == path.size() ? kSwipeSteps[static_cast<std::size_t>(b.second)] : path[i + 1] - path[i];
    LevelBlock block;
    block.cell = path[i];
    block.isStatic = true;
    block.roads.push_back(Road{{IVec3{in.x, in.y, 0}, IVec3{out.x, out.y, 0}}});
    pieces.push_back(block);
  }
  // Some of them are loose: their cells are the slots they must be brought to.
  const int hardness = options_.maxMoves >= 10 ? 3 : options_.maxMoves >= 6 ? 2 : 1;
  // Up to 5 moves asked for gives one loose tile, 6 to 9 up to two, and from 10 up to three.
  const int loose = std::min<int>(random_.Between(1, hardness), static_cast<int>(pieces.size()));
  std::vector<LevelBlock> loosePieces;
  std::vector<IVec2> slots;
  for (int i = 0; i < loose; ++i) {
    const std::size_t k = random_.Below(static_cast<std::uint32_t>(pieces.size()));
    loosePieces.push_back(pieces[k]);
    slots.push_back(pieces[k].cell);
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
  }
  // From here the block list must keep its order: fixed pieces, then placeholders, then whatever
  // addBlock appends. The erase at the end finds the placeholders by position alone.
  level.blocks = pieces;
  // Slots stay empty while the rest is laid out: placeholders hold them.
  for (const IVec2& slot : slots) level.blocks.push_back({slot, true, {}});

  const bool own = WorldHasOwnKind(options_.world);
  if (own) {
    const FieldKind kind = WorldKind(options_.world);
    const int count =
        kind == FieldKind::Teleporter || kind == FieldKind::WreckingBall ? 1 : random_.Between(1, 2);
    // One AddField call for teleporters already adds both of a pair. A call may also add nothing,
    // so the field can be missing; Keep later refuses a level that does not need it.
    for (int i = 0; i < count; ++i) AddField(level, kind, slots);
    if (kind == FieldKind::Belt && random_.Chance(1, 2)) AddField(level, kind, slots);
  }
  const std::vector<FieldKind> extra = ExtraKinds();
  if (!extra.empty() && random_.Chance(1, 2))
    AddField(level, extra[random_.Below(static_cast<std::uint32_t>(extra.size()))], slots);
  const bool turns = std::any_of(level.fields.begin(), level.fields.end(),
                                 [](const LevelField& f) { return f.kind == FieldKind::Rotor; });

  // The slots may hold fields, never blocks at the start.
  auto addBlock = [&](LevelBlock block) {
    // A block that finds no cell is dropped. If that was a needed road tile, Prove has to turn the
    // level down.
    if (const std::optional<IVec2> cell = FreeCell(level, true)) {
      block.cell = *cell;
      level.blocks.push_back(block);
    }
  };
  for (LevelBlock piece : loosePieces) {
    piece.isStatic = false;
    // Tiles are turned only when a rotor is on the board, so the fields must be placed before this
    // point.
    if (turns) {
      const int quarter = random_.Between(0, 3);
      for (IVec3& end : piece.roads[0].ends) end = TurnEnd(end, quarter);
    }
    addBlock(piece);
  }
  const int area = size.x * size.y;
  const int rocks = random_.Between(0, area >= 25 ? 3 : 2);
  for (int i = 0; i < rocks; ++i) addBlock({{0, 0}, true, {}});
  const int looseRocks = random_.Between(0, 1) + (options_.world == 4 ? 1 : 0);
  for (int i = 0; i < looseRocks; ++i) addBlock({{0, 0}, false, {}});
  // Frees the slots again. With five fixed pieces and two slots, this erases the blocks at 5 and 6
  // and keeps those appended after them.
  level.blocks.erase(level.blocks.begin() + static_cast<std::ptrdiff_t>(pieces.size()),
                     level.blocks.begin() + static_cast<std::ptrdiff_t>(pieces.size() + slots.size()));

  level.effects = level.mapRoads.size() >= 3 ? 6 : LevelFile::kDefaultEffects;
  // One barrier a road, in road order, is the default of the file format, so the writer leaves the
  // list out. Change touches neither list, which keeps it so.
  for (const LevelMapRoad& road : level.mapRoads) level.barriers.push_back(road.at);
  return level;
}

// Makes one small random change to a copy. The fixed road pieces and the map roads stay, so the
// intended route survives. A draw that finds no cell or nothing to act on returns the level
// unchanged, and ClimbStep counts that as a try like any other.
LevelFile Builder::Change(const LevelFile& original) {
  LevelFile level = original;
  std::vector<int> loose, rocks, looseTurnable;
  for (std::size_t i = 0; i < level.blocks.size(); ++i) {
    const LevelBlock& block = level.blocks[i];
    if (!block.isStatic) loose.push_back(static_cast<int>(i));
    if (!block.isStatic && !block.roads.empty()) looseTurnable.push_back(static_cast<int>(i));
    if (block.isStatic && block.roads.empty()) rocks.push_back(static_cast<int>(i));
  }
  auto pick = [&](const std::vector<int>& from) {
    return from[random_.Below(static_cast<std::uint32_t>(from.size()))];
  };
  const int area = level.size.x * level.size.y;
  switch (random_.Below(7)) {
    case 0:
    case 1:  // a loose block elsewhere
      if (!loose.empty()) {
        if (const std::optional<IVec2> cell = FreeCell(level, true))
          level.blocks[static_cast<std::size_t>(pick(loose))].cell = *cell;
      }
      break;
    case 2:  // a rock elsewhere, or one more
      // With no rock, or one time in three, a rock is added while five times their number is below
      // the area: a 4 by 4 board stops at four, as 4 * 5 is not below 16.
      if (!rocks.empty() && random_.Chance(2, 3)) {
        if (const std::optional<IVec2> cell = FreeCell(level, false))
          level.blocks[static_cast<std::size_t>(pick(rocks))].cell = *cell;
      } else if (static_cast<int>(rocks.size()) * 5 < area) {
        if (const std::optional<IVec2> cell = FreeCell(level, false))
          level.blocks.push_back({*cell, true, {}});
      }
      break;
    case 3:  // a rock fewer, or a loose rock more or fewer
      if (!rocks.empty() && random_.Chance(1, 2)) {
        level.blocks.erase(level.blocks.begin() + pick(rocks));
      } else {
        std::vector<int> looseRocks;
        for (const int i : loose) {
          if (level.blocks[static_cast<std::size_t>(i)].roads.empty()) looseRocks.push_back(i);
        }
        if (!looseRocks.empty() && random_.Chance(1, 2)) {
          level.blocks.erase(level.blocks.begin() + pick(looseRocks));
        } else if (looseRocks.size() < 2) {
          if (const std::optional<IVec2> cell = FreeCell(level, true))
            level.blocks.push_back({*cell, false, {}});
        }
      }
      break;
    case 4:  // a field elsewhere
      if (!level.fields.empty()) {
        const std::size_t f = random_.Below(static_cast<std::uint32_t>(level.fields.size()));
        const IVec2 cell = AnyCell(level);
        if (BlockAt(level, cell) < 0 && FieldAt(level, cell) < 0) {
          const IVec2 old = level.fields[f].cell;
          // The field keeps its place in the list, so the partner indexes of teleporters stay
          // right without linking again.
          level.fields[f].cell = cell;
          if (level.fields[f].kind == FieldKind::Belt && !Inside(level, cell + level.fields[f].dir))
            level.fields[f].cell = old;
          if (!BeltsSound(level)) level.fields[f].cell = old;
        }
      }
      break;
    case 5:  // a loose tile turned, where rotors can turn it back
      if (!looseTurnable.empty() &&
          std::any_of(level.fields.begin(), level.fields.end(),
                      [](const LevelField& f) { return f.kind == FieldKind::Rotor; })) {
        for (IVec3& end : level.blocks[static_cast<std::size_t>(pick(looseTurnable))].roads[0].ends)
          end = TurnEnd(end, 1);
      }
      break;
    default:  // a rotor turning the other way, or a belt pointing elsewhere
      if (!level.fields.empty()) {
        LevelField& field = level.fields[random_.Below(static_cast<std::uint32_t>(level.fields.size()))];
        if (field.kind == FieldKind::Rotor) field.turn = -field.turn;
        if (field.kind == FieldKind::Belt) {
          const IVec2 old = field.dir;
          field.dir = kSwipeSteps[random_.Below(4)];
          // The new direction may lead off the board or close a loop with other belts; then the
          // old one comes back.
          if (!Inside(level, field.cell + field.dir) || !BeltsSound(level)) field.dir = old;
        }
      }
      break;
  }
  return level;
}

// Plays the level through the solver, within `searchStates` boards.
Proof Prove(const LevelFile& level, int world, std::size_t searchStates, std::size_t& boards) {
  Proof proof;
  // A candidate refused before any search still counts as one board, so
  // that every try spends some of the budget and the budget always ends.
  ++boards;
  if (level.mapRoads.empty()) return proof;
  std::string error;
  const std::shared_ptr<const BoardRules> rules = BoardRules::Build(level, world, error);
  if (!rules) return proof;
  SolveOptions options;
  // A search that outgrows this limit does not count as solved, so a hard but solvable level can
  // be refused.
  options.maxStates = searchStates;
  const SolveResult result = Solve(*rules, options);
  boards += result.states;
  // A level already solved at the start is refused as well, so a valid proof has at least one
  // move.
  if (result.outcome != SolveResult::Outcome::Solved || result.startSolved || result.fault) return proof;
  proof.valid = true;
  proof.optimum = static_cast<int>(result.solution.size());
  proof.solution = result.solution;
  return proof;
}

}  // namespace

bool WorldHasOwnKind(int worldID) { return worldID >= 1 && worldID < kGeneratedWorlds; }
FieldKind WorldKind(int worldID) {
  // Clamping keeps the index in the table for any number. World 0 gets an answer too, so callers
  // ask WorldHasOwnKind first.
  return kWorldKinds[static_cast<std::size_t>(std::clamp(worldID, 0, kGeneratedWorlds - 1))];
}
bool KindActsIn(FieldKind kind, int worldID) {
  // World 5 takes belts, rotors and stoppers; the other worlds take everything but belts.
  if (worldID == 5) return kind == FieldKind::Belt || kind == FieldKind::Rotor || kind == FieldKind::Stopper;
  return kind != FieldKind::Belt;
}

IVec2 DefaultSize(int maxMoves, std::uint32_t choice) {
  static constexpr std::array<IVec2, 3> kSmall{{{4, 4}, {4, 4}, {4, 4}}};
  static constexpr std::array<IVec2, 3> kMiddle{{{4, 4}, {5, 4}, {4, 5}}};
  static constexpr std::array<IVec2, 3> kLarge{{{5, 5}, {5, 4}, {4, 5}}};
  static constexpr std::array<IVec2, 3> kLargest{{{5, 5}, {6, 5}, {5, 6}}};
  const auto& table = maxMoves <= 4 ? kSmall : maxMoves <= 7 ? kMiddle : maxMoves <= 10 ? kLarge : kLargest;
  // Repeated entries weight the choice, and equal lengths let one reference serve all four tables.
  // For 8 moves and choice 1 the board is 5 by 4.
  return table[choice % table.size()];
}

struct LevelGenerator::Impl {
  // The builder takes references to the members, not to the argument, so options and random must
  // stay declared before it.
  explicit Impl(const GenerateOptions& o) : options(o), random(o.seed), builder(options, random) {}

  // The budget holds for each level anew: the total of boards never goes back, and began marks
  // where the current level's share starts.
  bool Left() const { return out.boards - began < options.budget; }
  void FreshStep();
  void ClimbStep();
  // The checks of a level in the asked range; true when it was kept.
  bool Keep();

  const GenerateOptions options;
  Random random;
  Builder builder;
  std::set<std::string> keys;
  GenerateResult out;
  std::size_t began = 0;  // boards searched before the level being looked for
  bool climbing = false;
  LevelFile current;
  Proof proof;
  // Set once Keep has judged the current level, so that a refused one is not judged again before a
  // change replaces it.
  bool checked = false;
  int stale = 0;
  bool done = false;
};

void LevelGenerator::Impl::FreshStep() {
  // Running out of budget ends the run here alone; a climb that runs out just stops climbing and
  // arrives here at the next step. Levels already found stay in the result beside the error.
  if (!Left()) {
    out.error =
        "found " + std::to_string(out.levels.size()) + " of " + std::to_string(options.count) +
        " levels within " + std::to_string(options.budget) +
        " boards searched for each (try a wider range of moves, another size or seed, or a larger budget)";
    done = true;
    return;
  }
  const IVec2 size = options.size.x > 0 ? options.size : DefaultSize(options.maxMoves, random.Below(3));
  current = builder.Fresh(size);
  proof = Prove(current, options.world, options.searchStates, out.boards);
  // A solution shorter than the asked range is still a good start, since climbing may lengthen it.
  // One that is too long is thrown away.
  if (!proof.valid || proof.optimum > options.maxMoves) return;
  climbing = true;
  checked = false;
  stale = 0;
}

bool LevelGenerator::Impl::Keep() {
  const int movesTo2 = MovesTo2For(proof.optimum);
  std::string error;
  // Prove has already built rules from this same level and world, so the result is used without a
  // check.
  const auto rules = BoardRules::Build(current, options.world, error);
  // Each random move counts as a board searched: it costs as much.
  // The solution found shows at little cost a level whose own kind is not
  // needed: the kind changes nothing on its way (over the 91 daily levels
  // from 2027-01-01, BM_DailyQuarter, this cut the mean day from 55 ms to
  // 45 ms and the slowest from 0.31 s to 0.23-0.30 s).
  const bool own = WorldHasOwnKind(options.world);
  if (own) {
    const auto without =
        BoardRules::Build(WithoutKind(current, WorldKind(options.world)), options.world, error);
    if (!without || !MovesNeedFields(*rules, *without, proof.solution)) return false;
  }
  const int perMille = RandomSolvedPerMille(*rules, movesTo2, RandomPlayBar(proof.optimum), &out.boards);
  std::string key;
  // The tests stop at the first refusal, which spares the searches behind it. The key is assigned
  // inside the last test, so that test must run before the insert below. A random rate exactly at
  // the bar still passes.
  if (perMille > RandomPlayBar(proof.optimum) ||
      (own && !KindNeeded(current, options.world, WorldKind(options.world), proof.optimum,
                          options.searchStates, &out.boards)) ||
      !LooseBlocksMatter(current, options.world, proof.optimum, options.searchStates, &out.boards) ||
      keys.count(key = PuzzleKey(current))) {
    return false;
  }
  keys.insert(key);
  GeneratedLevel level;
  level.level = current;
  level.optimum = proof.optimum;
  level.solution = proof.solution;
  level.randomSolvedPerMille = perMille;
  // Includes the boards spent on failed candidates since the last kept level: a total of 30,000
  // with began at 12,000 gives 18,000.
  level.boards = out.boards - began;
  out.levels.push_back(std::move(level));
  // On to the next level, afresh.
  began = out.boards;
  climbing = false;
  done = static_cast<int>(out.levels.size()) >= options.count;
  return true;
}

void LevelGenerator::Impl::ClimbStep() {
  // Only climbing is switched off; the next step starts afresh or, with the budget spent, reports
  // the error.
  if (stale >= kStaleLimit || !Left()) {
    climbing = false;
    return;
  }
  if (!checked && proof.optimum >= options.minMoves) {
    checked = true;
    // A refusal does not end the climb: the same step goes on to try a change from this level.
    if (Keep()) return;
  }
  LevelFile changed = builder.Change(current);
  const Proof next = Prove(changed, options.world, options.searchStates, out.boards);
  ++stale;
  if (!next.valid || next.optimum > options.maxMoves) return;
  const bool longer = next.optimum > proof.optimum;
  // From 6 moves, a change to 7 is taken and resets the stale count, another 6 is taken without
  // resetting it, 5 is taken one time in eight, and 4 is refused. Equal and slightly shorter steps
  // let the climb leave a dead end. The chance is drawn only in the shorter case, which matters
  // for the sequence of draws.
  if (longer || next.optimum == proof.optimum || (next.optimum + 1 == proof.optimum && random.Chance(1, 8))) {
    if (longer) stale = 0;
    current = std::move(changed);
    // The level and its proof must change together, because Keep judges one by the other.
    proof = next;
    checked = false;
  }
}

LevelGenerator::LevelGenerator(const GenerateOptions& options) : impl_(std::make_unique<Impl>(options)) {
  // Asking for no levels finishes at once, with an empty result and no error.
  impl_->done = options.count <= 0;
}
// Defined here because destroying the unique_ptr needs the complete Impl.
LevelGenerator::~LevelGenerator() = default;
// Moving passes on the pointer and leaves the Impl where it is, so the builder's references stay
// valid. A generator moved from holds no Impl and may only be assigned to or destroyed.
LevelGenerator::LevelGenerator(LevelGenerator&&) noexcept = default;
LevelGenerator& LevelGenerator::operator=(LevelGenerator&&) noexcept = default;

bool LevelGenerator::Step() {
  // One step tries at most one new candidate, plus Keep's checks while climbing. After the end,
  // further calls change nothing.
  Impl& s = *impl_;
  if (s.done) return true;
  if (s.climbing) {
    s.ClimbStep();
  } else {
    s.FreshStep();
  }
  return s.done;
}

bool LevelGenerator::Done() const { return impl_->done; }
// The reference points into the Impl: later steps change what it shows, and it ends when the
// generator is destroyed or assigned to.
const GenerateResult& LevelGenerator::Result() const { return impl_->out; }

GenerateResult GenerateLevels(const GenerateOptions& options) {
  LevelGenerator generator(options);
  while (!generator.Step()) {
  }
  // May hold fewer levels than asked for, with the error set.
  return generator.Result();
}

std::string GeneratedLevelText(const GeneratedLevel& level, int world, const std::string& origin) {
  // Becomes the file's first line, such as "Generated for world 2 (seed 7): shortest solution 1
  // move."
  return LevelFileText(level.level, "Generated for world " + std::to_string(world) + " (" + origin +
                                        "): shortest solution " + std::to_string(level.optimum) +
                                        (level.optimum == 1 ? " move." : " moves."));
}

}  // namespace tilepath
