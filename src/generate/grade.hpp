// How hard and how fair a level is, measured by playing it with the board
// model (docs/levels.md, "Grading a level", says what each figure means):
// the shortest solution, every board the level can reach, the boards from
// which it can no longer be solved, the first moves that start a shortest
// solution, how often random swiping solves it within movesTo2, and whether
// every loose block matters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "format/level_file.hpp"
#include "solve/board_model.hpp"
#include "solve/solver.hpp"

namespace tilepath {

// The random plays of a grade: this many, from a generator seeded with
// kRandomPlaySeed, so the figure is the same on every run and platform.
inline constexpr int kRandomPlays = 1000;
inline constexpr std::uint64_t kRandomPlaySeed = 0x54696C6570617468ull;
// The most boards the grade's own exploration keeps.
inline constexpr std::size_t kGradeMaxBoards = 4'000'000;

struct LevelGrade {
  bool solvable = false;
  bool startSolved = false;
  int optimum = 0;                 // moves of a shortest solution
  std::string solution;            // one shortest solution
  std::size_t reachable = 0;       // boards reachable from the start (solved ones included)
  bool complete = false;           // every reachable board was seen (else the next two are of those seen)
  std::size_t dead = 0;            // reachable boards from which no solved board can be reached
  int optimalFirstMoves = 0;       // swipes at the start that begin a shortest solution
  int randomSolvedPerMille = 0;    // of kRandomPlays random plays, those solved within movesTo2
  bool looseBlocksMatter = false;  // removing any one loose block makes it unsolvable or changes the optimum
  int looseBlocks = 0;
  // In a world with a field kind of its own: every shortest solution needs
  // that kind (KindNeeded). Nothing in world 0 or for an unsolvable level.
  std::optional<bool> ownKindNeeded;
};

// One play of random swipes: from the start, up to `moves` counted moves,
// each chosen evenly among the swipes that move something; true when the
// level is solved on the way. Plays stop early when no swipe moves anything.
bool RandomPlaySolves(const BoardRules& rules, int moves, std::uint64_t& state,
                      std::size_t* played = nullptr);
// Of kRandomPlays random plays of at most `moves` moves, how many solve the
// level (per mille: the count itself, out of 1000). With `stopAbove`, the
// plays stop as soon as more than that many have solved it (the generator
// needs only to know whether a level stays under its bar). `played`, when
// given, is raised by the moves played.
int RandomSolvedPerMille(const BoardRules& rules, int moves, int stopAbove = kRandomPlays,
                         std::size_t* played = nullptr);

// The shortest solution's moves, or nothing when the level cannot be solved
// or the search gave up, with the rules of world `worldID`. `boards`, when
// given, is raised by the boards the search saw.
std::optional<int> Optimum(const LevelFile& level, int worldID, std::size_t maxStates,
                           std::size_t* boards = nullptr);

// Whether removing any one loose block makes the level unsolvable or changes
// its shortest solution's length (`optimum`). A search that gives up proves
// nothing: the answer is then false.
bool LooseBlocksMatter(const LevelFile& level, int worldID, int optimum, std::size_t maxStates,
                       std::size_t* boards = nullptr);

// The level without its fields of `kind`, the teleporters' partners
// renumbered.
LevelFile WithoutKind(const LevelFile& level, FieldKind kind);
// Whether some move of `moves` (letters U, D, L, R) played from the start
// ends on another board under `without`, the rules of the same level with
// some of its fields taken away, than under `rules`: whether those fields
// change anything on the way.
bool MovesNeedFields(const BoardRules& rules, const BoardRules& without, const std::string& moves);
// Whether every shortest solution (of `optimum` moves) needs the fields of
// `kind`: the level cannot be solved within `optimum` moves by moves that
// end on the same board as they would without those fields. It is searched
// on the level as it is, so "needed" means needed on this board: taking the
// fields away may open a shorter way, and they are still needed here. A
// search that gives up on its states proves nothing: the answer is then
// false.
bool KindNeeded(const LevelFile& level, int worldID, FieldKind kind, int optimum, std::size_t maxStates,
                std::size_t* boards = nullptr);

// Every figure of the level played in world `worldID`. `movesTo2` is the
// random plays' limit (the catalogue's, or from the optimum when 0).
LevelGrade GradeLevel(const LevelFile& level, int worldID, int movesTo2 = 0);

// The bar a generated level must meet: the median random-play figure (per
// mille) of the shipped levels with the same shortest solution, or of the
// longest shipped one above its length. tests/generate checks the table
// against the shipped content.
int RandomPlayBar(int optimum);

}  // namespace tilepath
