/*
 * Reads files, parses level text and counts recorded sounds for tests.
 */
#include "support/helpers.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace test {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  // An unreadable file inserts nothing, which leaves the result empty.
  bytes << in.rdbuf();
  return bytes.str();
}

tilepath::LevelFile ParseTestLevel(const std::string& text) {
  std::string error;
  std::optional<tilepath::LevelFile> level = tilepath::ParseLevelFile(text, "test.json", error);
  // EXPECT rather than ASSERT, as ASSERT's bare return does not compile in a function returning a
  // value.
  EXPECT_TRUE(level) << error;
  return level.value_or(tilepath::LevelFile{});
}

int PlayCount(const engine::RecordingAudio& recorder, const std::string& clip) {
  int count = 0;
  for (const auto& play : recorder.Plays()) count += play.clip == clip ? 1 : 0;
  return count;
}

}  // namespace test
