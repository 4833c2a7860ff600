// Fuzz targets: each takes any bytes, feeds them to one of the game's readers
// (or plays them), and checks what must hold whatever the bytes are. The
// libFuzzer harnesses (fuzz_main.cpp, built with TILEPATH_FUZZ) and the
// ordinary test suite's replay of tests/data/fuzz/NAME/ call the same
// functions, so an input that once broke a reader is tried again by ./test.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tilepath::fuzz {

// What a target found wrong with the input's handling, or empty when
// everything held. A target never crashes on purpose: a crash or a sanitizer
// report is a finding too.
using Target = std::string (*)(std::string_view bytes);

struct NamedTarget {
  const char* name;  // as scripts/fuzz.sh and the data folders name it
  Target run;
};

// level: the level file reader against every rule of docs/levels.md.
std::string FuzzLevelFile(std::string_view bytes);
// play: a level played through the real board components with swipes.
std::string FuzzPlay(std::string_view bytes);
// catalogue: the catalogue reader.
std::string FuzzCatalogue(std::string_view bytes);
// save: the save decoder; a record it accepts survives encode and decode.
std::string FuzzSave(std::string_view bytes);
// prefs: the preference file reader.
std::string FuzzPrefs(std::string_view bytes);
// code: the level code decoder; a level it accepts survives encode and decode.
std::string FuzzLevelCode(std::string_view bytes);

std::span<const NamedTarget> Targets();

}  // namespace tilepath::fuzz
