/*
 * Turns a level check into a proof with a par, and makes or opens level codes on top of it.
 * ProofSearch runs the check in slices, and Finish reduces its result to a LevelProof or one error
 * sentence; ProveLevel drives that to the end in one call. Both code functions use ProveLevel with
 * its default bounds, so codes are made and opened under the same limits.
 */
#include "tools/level_proof.hpp"

#include <limits>
#include <utility>

#include "tools/level_checker.hpp"

namespace tilepath {

SolveOptions ProofOptions() {
  SolveOptions options;
  options.maxStates = 2'000'000;
  options.maxMemory = std::size_t{256} << 20;
  return options;
}

// The check keeps a reference to the level, so it gets the heap copy, whose member is declared
// before check_ and is therefore built first and destroyed last.
ProofSearch::ProofSearch(const LevelFile& level, std::int32_t world, const SolveOptions& options)
    : level_(std::make_unique<const LevelFile>(level)),
      check_(std::make_unique<LevelCheckSearch>(*level_, world, options)) {
  // A check that is over after its layout stage must be read here, because Step returns early once
  // Done and would never reach Finish.
  if (check_->Done()) Finish();
}

ProofSearch::~ProofSearch() = default;

bool ProofSearch::Step(std::size_t budget) {
  if (check_->Done()) return true;
  if (!check_->Step(budget)) return false;
  Finish();
  return true;
}

bool ProofSearch::Done() const { return check_->Done(); }

std::size_t ProofSearch::Explored() const { return check_->Explored(); }

void ProofSearch::Finish() {
  const LevelCheck& check = check_->Check();
  if (!check.faults.empty()) {
    error_ = check.faults.front();
    return;
  }
  if (!check.solve || check.solve->outcome != SolveResult::Outcome::Solved) {
    error_ = "/: the level could not be proven solvable";
    return;
  }
  LevelProof proof;
  proof.solution = check.solve->solution;
  // Each letter is one move, so a solution of 7 letters gives a par of 7.
  proof.movesTo3 = static_cast<std::int32_t>(proof.solution.size());
  proof.movesTo2 = MovesTo2For(proof.movesTo3);
  proof_ = std::move(proof);
}

std::optional<LevelProof> ProveLevel(const LevelFile& level, std::int32_t world, std::string& error,
                                     const SolveOptions& options) {
  ProofSearch search(level, world, options);
  while (!search.Step(std::numeric_limits<std::size_t>::max())) {
  }
  if (!search.Proof()) error = search.Error();
  return search.Proof();
}

std::optional<std::string> ProvenLevelCode(const LevelFile& level, std::int32_t world, std::string& error) {
  if (world < 0 || world >= LevelCode::kWorlds) {
    error = "there is no world " + std::to_string(world) + "; the worlds are 0 to 5";
    return std::nullopt;
  }
  const std::optional<LevelProof> proof = ProveLevel(level, world, error);
  if (!proof) return std::nullopt;
  LevelCode code;
  code.world = world;
  code.movesTo3 = proof->movesTo3;
  code.level = level;
  return EncodeLevelCode(code, error);
}

std::optional<LevelCode> OpenLevelCode(std::string_view text, std::string& error) {
  std::optional<LevelCode> code = DecodeLevelCode(text, error);
  if (!code) return std::nullopt;
  std::string fault;
  const std::optional<LevelProof> proof = ProveLevel(code->level, code->world, fault);
  if (!proof) {
    error = "the level in the code is not sound: " + fault;
    return std::nullopt;
  }
  // A par that differs either way is refused: a stated 9 or 5 fails when the proof finds 7.
  if (proof->movesTo3 != code->movesTo3) {
    error = "the level code states a par of " + std::to_string(code->movesTo3) +
            " moves, but the level's shortest solution takes " + std::to_string(proof->movesTo3);
    return std::nullopt;
  }
  return code;
}

}  // namespace tilepath
