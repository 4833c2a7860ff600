// Proving a level before it is shared, and opening a shared one: the level
// checker's layout rules, then the solver, bounded in boards and memory. A
// level is proven when it is laid out soundly, not solved at the start, and
// solvable; its par is then its shortest solution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "format/level_code.hpp"
#include "format/level_file.hpp"
#include "solve/solver.hpp"
#include "tools/level_checker.hpp"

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

// The same proof a slice at a time (the editor's Check spreads it over
// frames): each Step searches at most `budget` more boards. The level is
// copied, so it may change while the proof goes on.
class ProofSearch {
 public:
  ProofSearch(const LevelFile& level, std::int32_t world, const SolveOptions& options = ProofOptions());
  ~ProofSearch();
  ProofSearch(const ProofSearch&) = delete;
  ProofSearch& operator=(const ProofSearch&) = delete;

  // True once the proof is over.
  bool Step(std::size_t budget);
  bool Done() const;
  std::size_t Explored() const;
  // Once Done: the proof, or nothing and the checker's first sentence in
  // Error().
  const std::optional<LevelProof>& Proof() const { return proof_; }
  const std::string& Error() const { return error_; }

 private:
  void Finish();

  std::unique_ptr<const LevelFile> level_;
  std::unique_ptr<LevelCheckSearch> check_;
  std::optional<LevelProof> proof_;
  std::string error_;
};

// The code of a proven level: proves it, then encodes it with its par.
std::optional<std::string> ProvenLevelCode(const LevelFile& level, std::int32_t world, std::string& error);

// Opens a shared code: decodes it (the level file reader's rules), proves the
// level and requires the par the code states to be its shortest solution.
// Nothing but the reader and the bounded solver runs.
std::optional<LevelCode> OpenLevelCode(std::string_view text, std::string& error);

}  // namespace tilepath
