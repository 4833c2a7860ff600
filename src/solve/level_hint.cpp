/*
 * Turns the board as it stands into a one-swipe hint by running the solver on it. ReadBoard
 * translates each block into a kind of the level's rules, and HintSearch hands those cells to a
 * SolveSearch, which Step advances by a budget of boards. Once that search ends, Finish turns its
 * result into the LevelHint. HintFor does the same in one call.
 */
#include "solve/level_hint.hpp"

#include <limits>

#include "board/map.hpp"
#include "solve/solver.hpp"

namespace tilepath {

namespace {

// The kind of the model that looks like `block`, or -1.
int KindOf(const Block& block, const BoardRules& rules) {
  // Starts at 1 because kind 0 is the empty cell: a block must not be read as a gap.
  for (int kind = 1; kind < rules.KindCount(); ++kind) {
    const auto cell = static_cast<BoardRules::Cell>(kind);
    if (rules.KindStatic(cell) == block.IsStatic() && block.roads == rules.KindRoads(cell)) return kind;
  }
  return -1;
}

}  // namespace

engine::IVec2 LevelHint::Direction() const {
  return swipe >= 0 && swipe < 4 ? kSwipeSteps[static_cast<std::size_t>(swipe)] : engine::IVec2{0, 0};
}

std::string LevelHint::Text() const {
  switch (kind) {
    case Kind::Move:
      // Needs a swipe from 0 to 3; Finish sets Move only once swipe is no longer -1.
      return std::string(1, kSwipeLetters[static_cast<std::size_t>(swipe)]);
    case Kind::Solved:
      return "solved";
    case Kind::Unsolvable:
      return "unsolved";
    case Kind::Unknown:
      break;
  }
  return "unknown";
}

std::optional<std::vector<BoardRules::Cell>> ReadBoard(const Map& map, const BoardRules& rules) {
  if (map.mapSize.x != rules.Width() || map.mapSize.y != rules.Height()) return std::nullopt;
  std::vector<BoardRules::Cell> cells(static_cast<std::size_t>(rules.CellCount()), 0);
  for (int x = 0; x < rules.Width(); ++x) {
    for (int y = 0; y < rules.Height(); ++y) {
      const Block* block = map.GetBlock(x, y);
      if (!block) continue;
      const int kind = KindOf(*block, rules);
      if (kind < 0) return std::nullopt;
      cells[static_cast<std::size_t>(rules.Index(x, y))] = static_cast<BoardRules::Cell>(kind);
    }
  }
  return cells;
}

HintSearch::HintSearch(const Map& map, const BoardRules& rules, bool levelCompleted) : rules_(rules) {
  if (levelCompleted) {
    hint_.kind = LevelHint::Kind::Solved;
    done_ = true;
    return;
  }
  std::optional<std::vector<BoardRules::Cell>> cells = ReadBoard(map, rules);
  if (!cells) {
    done_ = true;  // Unknown
    return;
  }
  cells_ = std::move(*cells);
  SolveOptions options;
  options.maxStates = kHintMaxStates;
  search_.emplace(rules, cells_, options);
  // The search may end while being built, as when the start is already solved; without this, Done
  // would stay false until the first Step.
  if (search_->Done()) Finish();
}

bool HintSearch::Step(std::size_t budget) {
  // done_ is tested first because search_ is empty when the constructor returned early.
  if (!done_ && search_->Step(budget)) Finish();
  return done_;
}

void HintSearch::Finish() {
  done_ = true;
  const SolveResult& result = search_->Result();
  hint_.states = result.states;
  switch (result.outcome) {
    case SolveResult::Outcome::Solved:
      // A board already solved (only ever the start of a faulty level) is
      // completed by whichever swipe moves something: suggest the first that does.
      if (result.solution.empty()) {
        for (int swipe = 0; swipe < 4 && hint_.swipe < 0; ++swipe) {
          // Move plays in place, so each swipe gets a fresh copy. If right moves nothing but left
          // does, swipe becomes 1 and the loop stops.
          std::vector<BoardRules::Cell> tried = cells_;
          if (rules_.Move(tried.data(), swipe).counted) hint_.swipe = swipe;
        }
      } else {
        hint_.swipe = SwipeIndex(result.solution.front());
      }
      // Still -1 here means that no swipe moves a block.
      hint_.kind = hint_.swipe >= 0 ? LevelHint::Kind::Move : LevelHint::Kind::Unsolvable;
      break;
    case SolveResult::Outcome::Unsolvable:
      hint_.kind = LevelHint::Kind::Unsolvable;
      break;
    // The kind stays Unknown, its default.
    case SolveResult::Outcome::GaveUp:
      break;
  }
}

LevelHint HintFor(const Map& map, const BoardRules& rules, bool levelCompleted) {
  HintSearch search(map, rules, levelCompleted);
  search.Step(std::numeric_limits<std::size_t>::max());
  return search.Hint();
}

}  // namespace tilepath
