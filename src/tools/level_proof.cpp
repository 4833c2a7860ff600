#include "tools/level_proof.hpp"

#include "tools/level_checker.hpp"

namespace tilepath {

SolveOptions ProofOptions() {
  SolveOptions options;
  options.maxStates = 2'000'000;
  options.maxMemory = std::size_t{256} << 20;
  return options;
}

std::optional<LevelProof> ProveLevel(const LevelFile& level, std::int32_t world, std::string& error,
                                     const SolveOptions& options) {
  const LevelCheck check = CheckLevel(level, world, options);
  if (!check.faults.empty()) {
    error = check.faults.front();
    return std::nullopt;
  }
  if (!check.solve || check.solve->outcome != SolveResult::Outcome::Solved) {
    error = "/: the level could not be proven solvable";
    return std::nullopt;
  }
  LevelProof proof;
  proof.solution = check.solve->solution;
  proof.movesTo3 = static_cast<std::int32_t>(proof.solution.size());
  proof.movesTo2 = MovesTo2For(proof.movesTo3);
  return proof;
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
  if (proof->movesTo3 != code->movesTo3) {
    error = "the level code states a par of " + std::to_string(code->movesTo3) +
            " moves, but the level's shortest solution takes " + std::to_string(proof->movesTo3);
    return std::nullopt;
  }
  return code;
}

}  // namespace tilepath
