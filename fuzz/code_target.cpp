// The level code decoder: any text is refused with one short sentence or
// gives a level the level file reader accepts, whose code decodes to the
// same level again; a small search on it ends within its bounds.
#include <string>

#include "error_line.hpp"
#include "format/level_code.hpp"
#include "format/level_writer.hpp"
#include "targets.hpp"
#include "tools/level_proof.hpp"

namespace tilepath::fuzz {

std::string FuzzLevelCode(std::string_view bytes) {
  std::string error;
  const std::optional<LevelCode> code = DecodeLevelCode(bytes, error);
  if (!code) return CheckErrorLine("code: " + error, "code");
  const std::string text = LevelFileText(code->level);
  const std::optional<std::string> again = EncodeLevelCode(*code, error);
  if (!again) return "a decoded level does not encode: " + error;
  const std::optional<LevelCode> back = DecodeLevelCode(*again, error);
  if (!back) return "a code made from a decoded level does not decode: " + error;
  if (back->world != code->world || back->movesTo3 != code->movesTo3 || LevelFileText(back->level) != text)
    return "a decoded level changes when encoded and decoded again";
  // Proving runs only the checker and the bounded solver: kept small here.
  SolveOptions options;
  options.maxStates = 2000;
  options.maxMemory = std::size_t{16} << 20;
  std::string fault;
  if (!ProveLevel(code->level, code->world, fault, options) && fault.empty())
    return "a proof failed silently";
  return {};
}

}  // namespace tilepath::fuzz
