/*
 * Finds what is wrong with a level or with the whole catalogue and reports each fault as a place
 * followed by a sentence. A level first goes through layout checks that need no play; only when
 * these find nothing are its rules built and its boards searched, and the search result is then
 * turned into further faults. LevelCheckSearch does this in steps, and CheckLevel runs one to its
 * end. CheckContent calls CheckLevel for the levels the catalogue names and compares their move
 * thresholds with the shortest solution found.
 */
#include "tools/level_checker.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "board/map.hpp"
#include "engine/files.hpp"
#include "progress/catalogue.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::IVec3;

// The menu's completion bar counts up to 216 points: six worlds of twelve
// levels at three points each.
constexpr int kMaxWorlds = 6;

std::string CellText(IVec2 cell) {
  return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

// Calls nest to build deeper places: Child(Child("/blocks/2/roads", 0), 1) gives
// "/blocks/2/roads/0/1".
std::string Child(const std::string& place, std::size_t index) { return place + "/" + std::to_string(index); }

bool UnitStep(IVec2 step) { return SwipeIndex(step) >= 0; }

// An end packs two things into one vector: x and y are the step towards a neighbouring cell, z is
// the level of the road.
bool KnownEnd(const IVec3& end) { return UnitStep({end.x, end.y}) && (end.z == 0 || end.z == 1); }

// The first of items[0, i) that stands where items[i] does (both `where`),
// if any.
template <class Item>
std::optional<std::size_t> EarlierAt(const std::vector<Item>& items, std::size_t i, IVec2 Item::*where) {
  // Only earlier items are looked at, so the first one on a cell is never at fault and the later
  // ones all name it: with items 1, 4 and 6 on one cell, 4 and 6 are reported, both against 1.
  for (std::size_t j = 0; j < i; ++j) {
    if (items[j].*where == items[i].*where) return j;
  }
  return std::nullopt;
}

// Gathers the layout faults of one level. It keeps a reference to the level, which must outlive
// it, and faults_ only grows, so an object serves for a single call of Faults().
class Layout {
 public:
  explicit Layout(const LevelFile& level) : level_(level) {}

  std::vector<std::string> Faults() {
    const IVec2 size = level_.size;
    if (size.x < 1 || size.y < 1 || size.x > LevelFile::kMaxSide || size.y > LevelFile::kMaxSide) {
      Add("/size", "a grid has 1 to " + std::to_string(LevelFile::kMaxSide) + " columns and rows, not " +
                       std::to_string(size.x) + " x " + std::to_string(size.y));
      return faults_;  // nothing else can be placed
    }
    // Fields() runs before the checks of special fields because it reports the fields outside the
    // grid, which Belts() then passes over in silence.
    Blocks();
    Fields();
    Teleporters();
    Belts();
    MapRoads();
    return faults_;
  }

 private:
  bool Inside(IVec2 cell) const {
    return cell.x >= 0 && cell.x < level_.size.x && cell.y >= 0 && cell.y < level_.size.y;
  }
  void Add(const std::string& place, const std::string& what) { faults_.push_back(place + ": " + what); }
  std::string OutsideText(IVec2 cell) const {
    return CellText(cell) + " lies outside the " + std::to_string(level_.size.x) + " x " +
           std::to_string(level_.size.y) + " grid";
  }

  // A block outside the grid is not compared with the others, but its road ends are still checked,
  // so one run shows both kinds of fault.
  void Blocks() {
    for (std::size_t i = 0; i < level_.blocks.size(); ++i) {
      const LevelBlock& block = level_.blocks[i];
      const std::string place = Child("/blocks", i);
      if (!Inside(block.cell)) {
        Add(place + "/cell", OutsideText(block.cell));
      } else if (const auto other = EarlierAt(level_.blocks, i, &LevelBlock::cell)) {
        Add(place + "/cell", "another block, /blocks/" + std::to_string(*other) + ", already stands on " +
                                 CellText(block.cell));
      }
      for (std::size_t p = 0; p < block.roads.size(); ++p) {
        for (std::size_t e = 0; e < block.roads[p].ends.size(); ++e) {
          const IVec3& end = block.roads[p].ends[e];
          if (!KnownEnd(end)) {
            Add(Child(Child(place + "/roads", p), e),
                FormatEnd(end) + " is not a road end: one of the four steps, at level 0 or 1");
          }
        }
      }
    }
  }

  void Fields() {
    for (std::size_t i = 0; i < level_.fields.size(); ++i) {
      const LevelField& field = level_.fields[i];
      const std::string place = Child("/fields", i);
      if (!Inside(field.cell)) {
        Add(place + "/cell", OutsideText(field.cell));
        // A field off the grid gets this one fault here; its turn and a shared cell are not looked
        // at until the cell is right.
        continue;
      }
      if (const auto other = EarlierAt(level_.fields, i, &LevelField::cell)) {
        Add(place + "/cell", "another field, /fields/" + std::to_string(*other) + ", already lies on " +
                                 CellText(field.cell) + " (a cell holds at most one field)");
      }
      if (field.kind == FieldKind::Rotor && field.turn != 90 && field.turn != -90) {
        Add(place + "/turn", "a rotor turns by 90 (clockwise seen from above) or -90 (anticlockwise), not " +
                                 std::to_string(field.turn));
      }
    }
  }

  // Counts the teleporters of each pair number, the field itself included. One means the partner
  // is missing, more than two is reported once for the pair, and only with exactly two are the
  // partner indices compared, since otherwise there is no single right partner.
  void Teleporters() {
    const std::vector<LevelField>& fields = level_.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const LevelField& field = fields[i];
      if (field.kind != FieldKind::Teleporter) continue;
      const std::string place = Child("/fields", i);
      const auto same = std::count_if(fields.begin(), fields.end(), [&](const LevelField& other) {
        return other.kind == FieldKind::Teleporter && other.pair == field.pair;
      });
      if (same == 1) {
        Add(place,
            "a teleporter without its partner: no other teleporter has pair " + std::to_string(field.pair));
        continue;
      }
      if (same > 2) {
        // Said once, at the pair's first teleporter.
        const bool first = std::none_of(
            fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(i), [&](const LevelField& other) {
              return other.kind == FieldKind::Teleporter && other.pair == field.pair;
            });
        if (first) {
          Add(place, "pair " + std::to_string(field.pair) + " has " + std::to_string(same) +
                         " teleporters; a pair has exactly two");
        }
        continue;
      }
      // The negative test must come before the casts, as -1 would turn into a huge index. A
      // teleporter naming itself counts as having no partner.
      const bool partnerKnown = field.partner >= 0 &&
                                static_cast<std::size_t>(field.partner) < fields.size() &&
                                static_cast<std::size_t>(field.partner) != i;
      const LevelField* partner = partnerKnown ? &fields[static_cast<std::size_t>(field.partner)] : nullptr;
      // The link must hold both ways: if fields 2 and 5 share a pair, field 2 must name 5 and
      // field 5 must name 2. When field 2 names 7 instead, both are reported, as field 5 is no
      // longer named back. The null test has to stay first, because the others read through the
      // pointer.
      if (!partner || partner->kind != FieldKind::Teleporter || partner->pair != field.pair ||
          partner->partner != static_cast<int>(i)) {
        Add(place, "the teleporter's partner is not the other teleporter of pair " +
                       std::to_string(field.pair) + " naming it back");
      }
    }
  }

  // Belts must point onto the board and must not lead round in a loop.
  void Belts() {
    const std::vector<LevelField>& fields = level_.fields;
    // Gives the first belt on the cell, or nullptr where the arrows end. The pointer leads into
    // the level's own list and is not kept beyond one step of the walk.
    auto beltAt = [&](IVec2 cell) -> const LevelField* {
      for (const LevelField& field : fields) {
        if (field.kind == FieldKind::Belt && field.cell == cell) return &field;
      }
      return nullptr;
    };
    // Cells of the loops already reported, so that a loop of four belts gives one fault, at its
    // first belt in the file, and not four.
    std::vector<IVec2> looped;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const LevelField& field = fields[i];
      if (field.kind != FieldKind::Belt || !Inside(field.cell)) continue;
      const std::string place = Child("/fields", i);
      if (!UnitStep(field.dir)) {
        Add(place + "/dir", "a belt carries blocks by one of the four steps R, L, U, D");
        continue;
      }
      if (!Inside(field.cell + field.dir)) {
        Add(place + "/dir", "a belt on " + CellText(field.cell) + " pointing " +
                                FormatEnd({field.dir.x, field.dir.y, 0}) +
                                " would carry blocks off the board");
        continue;
      }
      // On a loop when following the arrows comes back to this belt.
      if (std::find(looped.begin(), looped.end(), field.cell) != looped.end()) continue;
      std::vector<IVec2> chain{field.cell};
      IVec2 cell = field.cell + field.dir;
      bool loop = false;
      // The bound ends walks that run into a loop without belonging to it. With A leading to B, B
      // to C and C back to B, a walk from A never meets A again; it stops here with loop still
      // false, and the loop is reported when B has its turn. A loop through the start has at most
      // fields.size() belts, so the bound never cuts one short.
      for (std::size_t step = 0; step <= fields.size(); ++step) {
        const LevelField* belt = beltAt(cell);
        if (!belt || !UnitStep(belt->dir)) break;
        if (cell == field.cell) {
          loop = true;
          break;
        }
        chain.push_back(cell);
        cell += belt->dir;
      }
      if (loop) {
        looped.insert(looped.end(), chain.begin(), chain.end());
        Add(place, "the belts from " + CellText(field.cell) +
                       " run round a closed loop; a block on it would never come to rest");
      }
    }
  }

  // Each map road gets at most one fault, because each test relies on the one before: the served
  // cell, for example, only means something once the road stands beside the border and its entry
  // is a proper step.
  void MapRoads() {
    const IVec2 size = level_.size;
    for (std::size_t i = 0; i < level_.mapRoads.size(); ++i) {
      const LevelMapRoad& road = level_.mapRoads[i];
      const std::string place = Child("/mapRoads", i);
      if (Inside(road.at)) {
        Add(place + "/at",
            CellText(road.at) + " is on the board; a map road stands one step outside the grid");
        continue;
      }
      // On a grid of 5 x 4, (2, -1) and (2, 4) stand beside column 2, and (-1, 3) and (5, 3)
      // beside row 3. The corner (-1, -1) matches neither test, as no single step leads from it
      // onto the board.
      const bool besideColumn =
          road.at.x >= 0 && road.at.x < size.x && (road.at.y == -1 || road.at.y == size.y);
      const bool besideRow = road.at.y >= 0 && road.at.y < size.y && (road.at.x == -1 || road.at.x == size.x);
      if (!besideColumn && !besideRow) {
        Add(place + "/at",
            CellText(road.at) +
                " is not one step outside the grid beside a border cell; a map road stands there");
        continue;
      }
      if (const auto other = EarlierAt(level_.mapRoads, i, &LevelMapRoad::at)) {
        Add(place + "/at", "another map road, /mapRoads/" + std::to_string(*other) + ", already stands at " +
                               CellText(road.at));
        continue;
      }
      if (!KnownEnd(road.entry)) {
        Add(place + "/entry",
            FormatEnd(road.entry) + " is not a road end: one of the four steps, at level 0 or 1");
        continue;
      }
      // The entry points from the map road to the board: from (2, -1) the step (0, 1) serves (2,
      // 0), while (1, 0) leads to (3, -1), still outside. From any allowed place just one of the
      // four steps leads inside.
      const IVec2 served = road.at + IVec2{road.entry.x, road.entry.y};
      if (!Inside(served)) {
        Add(place + "/entry", FormatEnd(road.entry) + " from " + CellText(road.at) + " leads to " +
                                  CellText(served) + ", not into the border cell next to the map road");
      }
    }
  }

  const LevelFile& level_;
  std::vector<std::string> faults_;
};

// Where a fault met in play shows in the file: the belt's field, or the whole
// level.
std::string FaultPlace(const LevelFile& level, const ReachedFault& fault) {
  // Only these two faults belong to a single belt. Taking the first field on the cell is enough,
  // since a level is played only when no two fields share one.
  if (fault.fault == BoardFault::BeltOut || fault.fault == BoardFault::BeltBlocked) {
    for (std::size_t i = 0; i < level.fields.size(); ++i) {
      if (level.fields[i].cell == fault.cell) return Child("/fields", i);
    }
  }
  return "/";
}

// The moves that led to the fault open the sentence, so that it can be replayed by hand. Faults
// without a text of their own here fall through to BoardFaultText.
std::string FaultText(const ReachedFault& fault) {
  const std::string after = fault.moves.empty() ? "at the start, " : "after the moves " + fault.moves + ", ";
  switch (fault.fault) {
    case BoardFault::BeltOut:
      return after + "the conveyor belt on " + CellText(fault.cell) + " would carry its block off the board";
    case BoardFault::BeltBlocked:
      return after + "the conveyor belt on " + CellText(fault.cell) +
             " pushes its block onto an occupied cell; belts outside the belt world must always find the "
             "next "
             "cell free";
    case BoardFault::BeltLoop:
      return after + "conveyor belts and teleporters carry a block round a loop through " +
             CellText(fault.cell) + "; it would never come to rest";
    case BoardFault::RoadLoop:
      return after + "the roads run round a closed loop through " + CellText(fault.cell) +
             "; the completion search cannot follow it";
    case BoardFault::NoRest:
      return after + "the board never comes to rest";
    case BoardFault::None:
      break;
  }
  return after + BoardFaultText(fault.fault);
}

std::string MovesText(std::int32_t moves) {
  return std::to_string(moves) + (moves == 1 ? " move" : " moves");
}

bool HasBelts(const LevelFile& level) {
  return std::any_of(level.fields.begin(), level.fields.end(),
                     [](const LevelField& field) { return field.kind == FieldKind::Belt; });
}

}  // namespace

std::vector<std::string> LayoutFaults(const LevelFile& level) { return Layout(level).Faults(); }

// Pairs each static block with the fields on its cell. It also runs on levels with layout faults,
// so it may not assume a proper layout: it compares cells and follows no partner index or belt
// direction.
std::vector<std::string> LayoutWarnings(const LevelFile& level) {
  std::vector<std::string> warnings;
  for (std::size_t b = 0; b < level.blocks.size(); ++b) {
    const LevelBlock& block = level.blocks[b];
    if (!block.isStatic) continue;
    for (std::size_t f = 0; f < level.fields.size(); ++f) {
      const LevelField& field = level.fields[f];
      if (field.cell != block.cell) continue;
      const std::string on = "the static block on " + CellText(block.cell) + " stands on a ";
      const std::string at = " (" + Child("/fields", f) + "): ";
      switch (field.kind) {
        case FieldKind::Belt:
          warnings.push_back(Child("/blocks", b) + ": warning: " + on + "belt" + at +
                             "the belt carries it after a move, as any block");
          break;
        case FieldKind::Teleporter:
          warnings.push_back(Child("/blocks", b) + ": warning: " + on + "teleporter" + at +
                             "it changes places with the block on the partner after a move, as any block");
          break;
        case FieldKind::WreckingBall:
          warnings.push_back(Child("/blocks", b) + ": warning: " + on + "wrecking ball" + at +
                             "the ball destroys it after the first move, as any block");
          break;
        case FieldKind::Rotor:
        case FieldKind::Stopper:
          break;  // they act on sliding blocks only
      }
    }
  }
  return warnings;
}

// Runs the checks that need no play and, if they pass, prepares the search without taking a step.
// When the layout is faulty or the rules cannot be built, the check is finished here and search_
// stays empty.
LevelCheckSearch::LevelCheckSearch(const LevelFile& level, int worldID, const SolveOptions& options)
    : level_(level), options_(options) {
  check_.faults = LayoutFaults(level);
  check_.warnings = LayoutWarnings(level);
  if (!check_.faults.empty()) {  // play needs a sound layout
    done_ = true;
    return;
  }
  std::string error;
  rules_ = BoardRules::Build(level, worldID, error);
  if (!rules_) {
    check_.faults.push_back(error);
    done_ = true;
    return;
  }
  // Outside the belt world a belt pushes its block without looking ahead:
  // every reachable board must be tried.
  everyBoard_ = worldID != Map::kBeltWorldID && HasBelts(level);
  // Belts can only switch the full search on; a caller who asked for it keeps it either way. The
  // change goes into the search's own copy of the options.
  options_.exploreAll = options.exploreAll || everyBoard_;
  search_.emplace(*rules_, rules_->StartCells(), options_);
}

LevelCheckSearch::~LevelCheckSearch() = default;

// Returns true once the result is ready. The done_ test comes first for two reasons: a check that
// ended in the constructor has no search to step, and Finish must not add its faults a second
// time.
bool LevelCheckSearch::Step(std::size_t budget) {
  if (done_) return true;
  if (!search_->Step(budget)) return false;
  Finish(search_->Result());
  return true;
}

std::size_t LevelCheckSearch::Explored() const { return search_ ? search_->Explored() : 0; }

// Turns the search result into at most one fault about solving, taken from the chain below, and
// possibly a second one about a board met in play. The order of the chain matters, as its later
// branches rely on the earlier ones having failed.
void LevelCheckSearch::Finish(const SolveResult& result) {
  done_ = true;
  // Set nowhere else, so an empty solve tells callers that the level was never played.
  check_.solve = result;
  const std::string limit =
      std::to_string(options_.maxStates) + (options_.maxStates == 1 ? " board" : " boards");
  if (result.startSolved) {
    check_.faults.push_back("/: the level is already solved at the start; its first swipe would complete it");
  } else if (result.outcome == SolveResult::Outcome::Unsolvable) {
    check_.faults.push_back("/: the level cannot be solved: none of its " + std::to_string(result.states) +
                            " reachable boards is solved");
  } else if (result.limit == SolveResult::Limit::Memory && result.outcome == SolveResult::Outcome::GaveUp) {
    // Must come before the general GaveUp branch: both have the same outcome, but running out of
    // memory calls for a different option to be raised.
    check_.faults.push_back("/: unsolved: memory limit reached after " + std::to_string(result.states) +
                            " states (raise --max-memory)");
  } else if (result.outcome == SolveResult::Outcome::GaveUp) {
    check_.faults.push_back("/: no solution found within " + limit + " (raise --max-states)");
  } else if (everyBoard_ && !result.exhausted) {
    // Here the level has been solved, but the search stopped before it had seen every board. That
    // matters only for pushing belts, where an untried board might hold a blocked one; a full
    // search asked for by the caller alone gives no fault.
    const bool memory = result.limit == SolveResult::Limit::Memory;
    check_.faults.push_back("/: " +
                            (memory ? "more boards are reachable than the " + std::to_string(result.states) +
                                          " that fit in --max-memory"
                                    : "more than " + limit + " are reachable") +
                            ", so the belts could not be checked in every one (raise " +
                            (memory ? "--max-memory" : "--max-states") + ")");
  }
  // Stands outside the chain so that a fault met in play is reported next to the outcome, whatever
  // that was.
  if (result.fault)
    check_.faults.push_back(FaultPlace(level_, *result.fault) + ": " + FaultText(*result.fault));
}

LevelCheck CheckLevel(const LevelFile& level, int worldID, const SolveOptions& options) {
  LevelCheckSearch search(level, worldID, options);
  // The largest budget normally lets one call finish; the loop covers a Step that returns earlier.
  while (!search.Step(std::numeric_limits<std::size_t>::max())) {
  }
  return search.Check();
}

// Walks the catalogue world by world. Without a readable catalogue there is nothing to walk, so
// its load error is the only fault; any later fault is noted and the walk goes on, to show as many
// as possible in one run.
ContentCheck CheckContent(const std::string& contentDir, const SolveOptions& options) {
  ContentCheck report;
  const std::string cataloguePath = engine::JoinPath(contentDir, "catalogue.json");
  std::string error;
  const std::optional<WorldList> list = LoadCatalogue(cataloguePath, error);
  if (!list) {
    report.faults.push_back(error);
    return report;
  }
  auto catalogueFault = [&](const std::string& place, const std::string& what) {
    report.faults.push_back(cataloguePath + ": " + place + ": " + what);
  };
  if (list->worlds.size() > static_cast<std::size_t>(kMaxWorlds)) {
    catalogueFault("/worlds", std::to_string(list->worlds.size()) +
                                  " worlds; the menu's completion bar counts " + "the points of at most " +
                                  std::to_string(kMaxWorlds));
  }

  struct Played {
    bool loaded = false;
    LevelCheck check;
  };
  // Results by file path and world ID. The ID is part of the key because the rules, and whether
  // belts push blindly, depend on the world, so a file listed in two worlds with different IDs is
  // played twice. Within one world it is played once.
  std::map<std::pair<std::string, int>, Played> played;
  for (std::size_t w = 0; w < list->worlds.size(); ++w) {
    const WorldData& world = list->worlds[w];
    const std::string worldPlace = Child("/worlds", w);
    if (world.ScoreToUnlock < 0) {
      catalogueFault(worldPlace + "/scoreToUnlock",
                     "must not be negative, not " + std::to_string(world.ScoreToUnlock));
    }
    for (std::size_t l = 0; l < world.levels.size(); ++l) {
      const LevelData& level = world.levels[l];
      const std::string place = Child(worldPlace + "/levels", l);
      ++report.levels;
      if (level.pointsToUnlock < 0) {
        catalogueFault(place + "/pointsToUnlock",
                       "must not be negative, not " + std::to_string(level.pointsToUnlock));
      }
      const std::string path = engine::JoinPath(contentDir, level.file);
      const auto key = std::make_pair(path, world.ID);
      auto it = played.find(key);
      if (it == played.end()) {
        Played entry;
        std::string loadError;
        if (std::optional<LevelFile> file = LoadLevelFile(path, loadError)) {
          entry.loaded = true;
          entry.check = CheckLevel(*file, world.ID, options);
          // Faults are copied out only when the file is first met, so a file listed twice does not
          // repeat them. The same holds for a load error, as a failed load is kept in the map too.
          for (const std::string& fault : entry.check.faults) report.faults.push_back(path + ": " + fault);
          for (const std::string& warning : entry.check.warnings)
            report.warnings.push_back(path + ": " + warning);
          ++report.files;
        } else {
          report.faults.push_back(loadError);
        }
        it = played.emplace(key, std::move(entry)).first;
      }
      const Played& result = it->second;
      // A level may have faults and still pass this test, such as one solved before its belts were
      // checked on every board; its thresholds are then compared as usual.
      if (!result.loaded || !result.check.solve || result.check.solve->startSolved ||
          result.check.solve->outcome != SolveResult::Outcome::Solved) {
        continue;  // no shortest solution to compare the thresholds with
      }
      const std::string& solution = result.check.solve->solution;
      // The solution has one letter for each move, so its length is the number of moves.
      const auto shortest = static_cast<std::int32_t>(solution.size());
      if (level.movesTo3 != shortest) {
        catalogueFault(place + "/movesTo3", "is " + std::to_string(level.movesTo3) +
                                                ", but the shortest solution of " + level.file + " takes " +
                                                MovesText(shortest) + " (" + solution + ")");
      }
      // Derived from the solution and not from the catalogue's movesTo3, so a wrong movesTo3 does
      // not cause a second fault here. By the formula in the message, a shortest solution of 10
      // moves gives 10 + 5 = 15, and one of 2 moves gives 2 + 2 = 4.
      const std::int32_t movesTo2 = MovesTo2For(shortest);
      if (level.movesTo2 != movesTo2) {
        catalogueFault(place + "/movesTo2", "is " + std::to_string(level.movesTo2) +
                                                ", but a shortest solution of " + MovesText(shortest) +
                                                " gives " + std::to_string(movesTo2) +
                                                " (movesTo3 + max(2, movesTo3 / 2))");
      }
    }
  }
  return report;
}

}  // namespace tilepath
