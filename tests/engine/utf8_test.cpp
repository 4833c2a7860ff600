/*
 * Decodes a table of well-formed and broken byte strings, then checks that the validity test and
 * the encoder agree with the decoder. A text counts as valid exactly when its decoding holds no
 * replacement character, and a valid one must encode back to the same bytes.
 */
#include "engine/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, ReadsEveryLengthAndReplacesWhatIsNotACharacter) {
  const char32_t bad = engine::kReplacementCharacter;
  const struct {
    const char* name;
    // A std::string, not a pointer, so that the last case can carry a nul inside its three bytes.
    // Literals are split where a letter such as "b" follows a hex escape, which would otherwise
    // take it as another digit.
    std::string text;
    std::u32string expected;
  } cases[] = {
      {"empty", "", U""},
      {"ascii", "Go 1", U"Go 1"},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x88\x9E", {0x221E}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"mixed",
       "a\xE2\x88\x9E"
       "b\xC3\xA9",
       {'a', 0x221E, 'b', 0xE9}},
      {"highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"stray continuation",
       "\x80"
       "a",
       {bad, 'a'}},
      {"cut short at the end", "a\xE2\x88", {'a', bad}},
      {"cut short by a new character",
       "\xE2\x88"
       "b",
       {bad, 'b'}},
      {"overlong slash", "\xC0\xAF", {bad, bad}},
      {"overlong three bytes", "\xE0\x80\xAF", {bad}},
      {"surrogate", "\xED\xA0\x80", {bad}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {bad}},
      {"never a lead byte", "\xF8\xFF", {bad, bad}},
      {"nul kept", std::string("a\0b", 3), {'a', 0, 'b'}},
  };
  for (const auto& c : cases) {
    const std::u32string decoded = engine::DecodeUtf8(c.text);
    EXPECT_EQ(decoded, c.expected) << c.name;
    // Cannot tell a genuine U+FFFD from one put in for bad bytes, so no case may contain it as
    // valid text.
    const bool whole = decoded.find(bad) == std::u32string::npos;
    EXPECT_EQ(engine::ValidUtf8(c.text), whole) << c.name;
    if (!whole) continue;
    std::string encoded;
    for (const char32_t character : decoded) encoded += engine::EncodeUtf8(character);
    EXPECT_EQ(encoded, c.text) << c.name << ": written back";
  }
}

// These are the first surrogate and the first value past U+10FFFF; each is written as the three
// bytes of U+FFFD.
TEST(Utf8, WritesNoSurrogateNorAnythingAboveTheLastCharacter) {
  EXPECT_EQ(engine::EncodeUtf8(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(engine::EncodeUtf8(0x110000), "\xEF\xBF\xBD");
}

}  // namespace
