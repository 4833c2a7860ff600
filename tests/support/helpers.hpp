// Small helpers that many tests share: a file's bytes, a level from JSON text
// and the sound plays a headless run recorded.
#pragma once

#include <filesystem>
#include <string>

#include "engine/headless/recording_audio.hpp"
#include "format/level_file.hpp"

namespace test {

// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The level the JSON text describes; a text that does not parse fails the
// test (and gives an empty level).
tilepath::LevelFile ParseTestLevel(const std::string& text);

// How often the clip named `clip` was played.
int PlayCount(const engine::RecordingAudio& recorder, const std::string& clip);

}  // namespace test
