// Level codes: a level, the world whose rules and look apply and its par,
// as one short line of URL-safe text that travels in a link
// ("…/#level=CODE") or a message. docs/levels.md ("Level codes") gives the
// format: a version byte, the level packed in bits, a checksum, all in
// base64url without padding.
//
// A code is hostile input: decoding reads at most kMaxCodeLength characters,
// checks the checksum before anything else is read, and hands the level it
// finds to the level file reader, so a decoded level keeps every rule a level
// file keeps. Whether the par is right is for the solver to say
// (tools/level_proof.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/level_file.hpp"

namespace tilepath {

struct LevelCode {
  std::int32_t world = 0;     // the world's index, 0 to kWorlds - 1
  std::int32_t movesTo3 = 0;  // the par: the moves of a shortest solution, 1 to kMaxPar
  LevelFile level;

  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::int32_t kWorlds = 6;
  static constexpr std::int32_t kMaxPar = 255;
  // Characters; far above a touch-made level (8 x 8 codes stay under 300).
  static constexpr std::size_t kMaxCodeLength = 6000;
};

// The code of `code`, or nothing and one sentence in `error` (a world or par
// out of range, a level too large for a code).
std::optional<std::string> EncodeLevelCode(const LevelCode& code, std::string& error);

// The level in `text` (surrounding white space is ignored; a whole link is
// taken too: the code is what follows "level=" in it), or nothing and one
// sentence in `error`: not a code, too long, damaged (the checksum), from a
// newer version, or a level that breaks a rule of level files.
std::optional<LevelCode> DecodeLevelCode(std::string_view text, std::string& error);

}  // namespace tilepath
