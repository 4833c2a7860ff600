// Proving a level before it is shared, and opening a shared one: the level
// checker's layout rules, then the solver, bounded in boards and memory. A
// level is proven when it is laid out soundly, not solved at the start, and
// solvable; its par is then its shortest solution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/level_code.hpp"
#include "format/level_file.hpp"
#include "solve/solver.hpp"

namespace tilepath {

struct LevelProof {
  std::int32_t movesTo3 = 0;  // the moves of a shortest solution
  std::int32_t movesTo2 = 0;  // by the catalogue's rule (MovesTo2For)
  std::string solution;       // a shortest solution, as swipe letters
};

// The bounds a proof searches within: a shared level is one a phone can
// prove, far below the checker's defaults for the shipped levels.
SolveOptions ProofOptions();

// The proof of `level` in world `world` (its index, from 0), or nothing and
// the checker's first sentence ("PLACE: WHAT") in `error`.
std::optional<LevelProof> ProveLevel(const LevelFile& level, std::int32_t world, std::string& error,
                                     const SolveOptions& options = ProofOptions());

// The code of a proven level: proves it, then encodes it with its par.
std::optional<std::string> ProvenLevelCode(const LevelFile& level, std::int32_t world, std::string& error);

// Opens a shared code: decodes it (the level file reader's rules), proves the
// level and requires the par the code states to be its shortest solution.
// Nothing but the reader and the bounded solver runs.
std::optional<LevelCode> OpenLevelCode(std::string_view text, std::string& error);

}  // namespace tilepath
