/*
 * Checks the helpers that read JSON and word their complaints, each through a table of inputs with
 * the exact text expected back. The number and key checks take a value already parsed, the excerpt
 * and place helpers build pieces of a message, and ReadJsonText takes raw text with rules and
 * gives a document or an error that opens with a place. The wording itself is under test, so a
 * changed message needs its rows changed too.
 */
#include "engine/json_read.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using nlohmann::json;
using testing::HasSubstr;

// How the parser holds a number decides, not its value: 1.0 is held as a float and refused
// although it is whole. The rows at each limit and one past it catch a bound that is off by one.
TEST(JsonRead, Int32TakesWholeNumbersWithin32BitsAndNothingElse) {
  const struct {
    const char* text;
    std::optional<std::int32_t> read;
    const char* problem;
  } cases[] = {
      {"0", 0, ""},
      {"2147483647", 2147483647, ""},
      {"-2147483648", -2147483647 - 1, ""},
      {"2147483648", std::nullopt, "must be a whole number from -2147483648 to 2147483647, not 2147483648"},
      {"-2147483649", std::nullopt, "must be a whole number from -2147483648 to 2147483647, not -2147483649"},
      // Held unsigned: read as signed it would wrap to -1.
      {"18446744073709551615", std::nullopt,
       "must be a whole number from -2147483648 to 2147483647, not 18446744073709551615"},
      // Beyond 64 bits the parser keeps a float.
      {"18446744073709551616", std::nullopt, "must be a whole number, not the number 1.8446744073709552e+19"},
      {"1.0", std::nullopt, "must be a whole number, not the number 1.0"},
      {"1.5", std::nullopt, "must be a whole number, not the number 1.5"},
      {"\"1\"", std::nullopt, "must be a whole number, not the text \"1\""},
      {"true", std::nullopt, "must be a whole number, not true"},
      {"null", std::nullopt, "must be a whole number, not null"},
      {"[1]", std::nullopt, "must be a whole number, not a list of 1 value"},
  };
  for (const auto& c : cases) {
    const json value = json::parse(c.text);
    EXPECT_EQ(engine::Int32Of(value), c.read) << c.text;
    // ordered_json is a different type from json, so both have to be accepted and give the same
    // answer.
    EXPECT_EQ(engine::Int32Of(nlohmann::ordered_json::parse(c.text)), c.read) << c.text << " (ordered)";
    if (!c.read) {
      EXPECT_EQ(engine::Int32Problem(value), c.problem) << c.text;
    }
  }
}

// json sorts the keys of an object, so the first unknown key is the first in sorted order,
// whatever order the text has. The key is escaped and cut before it goes into the message.
TEST(JsonRead, OnlyTheKeysAllowedAndTheFirstOtherNamed) {
  const struct {
    const char* text;
    std::optional<std::string> problem;
  } cases[] = {
      {"{}", std::nullopt},
      {R"({"cell": 1, "roads": 2})", std::nullopt},
      {R"({"cell": 1, "statik": 2, "x": 3})", "unknown key \"statik\" (a block has cell, static, roads)"},
      {R"({"a\nb\"c": 1})", "unknown key \"a\\nb\\\"c\" (a block has cell, static, roads)"},
      {R"({"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx": 1})",
       "unknown key \"xxxxxxxxxxxxxxxxxxxxxxxx...\" (a block has cell, static, roads)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::UnknownKeyProblem(json::parse(c.text), {"cell", "static", "roads"}, "a block"),
              c.problem)
        << c.text;
  }
}

// The limit counts bytes as shown, and the three dots come on top of it. With a limit of 5, two
// characters of 2 bytes fit and a third would make 6, so it is dropped whole. With a limit of 3,
// "ab" fits but the newline, shown as two characters, would make 4.
TEST(JsonRead, AnExcerptStaysOnOneLineOfWholeCharacters) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x1b"
  // followed directly by e would be read as one larger number.
  const struct {
    std::string text;
    std::size_t longest;
    bool quoted;
    const char* shown;
  } cases[] = {
      {"plain", 24, false, "plain"},
      {"a\nb\tc\rd\x1b"
       "e\x7f",
       40, false, "a\\nb\\tc\\rd\\u001be\\u007f"},
      {"say \"hi\" \\", 24, true, "say \\\"hi\\\" \\\\"},
      {"say \"hi\"", 24, false, "say \"hi\""},
      // A broken sequence is one '?', however many of its bytes were read.
      {"a\xE2\x82"
       "b\xFF",
       24, false, "a?b?"},
      {"\xC0\xAF", 24, false, "??"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 5, false, "\xC3\xA9\xC3\xA9..."},
      {"abcdef", 3, false, "abc..."},
      {"ab\ncd", 3, false, "ab..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::ExcerptOfText(c.text, c.longest, c.quoted), c.shown) << c.text;
  }
  EXPECT_EQ(engine::QuotedExcerpt("a\"b"), "\"a\\\"b\"");
}

// Places follow JSON Pointer: inside a key, ~ becomes ~0 and / becomes ~1, so a slash in a key
// can't pass for a step down. The root is the empty place, and AtPlace shows it as a single slash.
TEST(JsonRead, PlacesArePointersWithTheirTokensEscaped) {
  EXPECT_EQ(engine::ChildPlace(engine::ChildPlace("", "blocks"), std::size_t{2}), "/blocks/2");
  EXPECT_EQ(engine::ChildPlace("", "a/b~c"), "/a~1b~0c");
  EXPECT_EQ(engine::ChildPlace("", "x\ny"), "/x\\ny");
  EXPECT_EQ(engine::AtPlace("", "what"), "/: what");
  EXPECT_EQ(engine::AtPlace("/size/1", "what"), "/size/1: what");
}

constexpr engine::JsonTextRules kRules{
    .document = "a test file",
    .maxBytes = 64,
    .maxDepth = 4,
    .comments = false,
    .whenEmpty = "a test needs {}",
};

// The unclosed row has 60 brackets, under the 64 bytes allowed, so size doesn't decide it; its
// syntax error is reported rather than its depth. A repeated key is reported at the object that
// holds it, not at the key.
TEST(JsonRead, ADocumentIsRefusedAtThePlaceOfItsFirstFault) {
  const struct {
    const char* what;
    std::string text;
    const char* error;  // empty: read
  } cases[] = {
      {"four deep", "[[[[1]]]]", ""},
      {"five deep", "[[[[[1]]]]]",
       "/0/0/0/0: lists and objects nest more than 4 deep; a test file never does"},
      {"deep under keys", R"({"a": [{"b": {"c": []}}]})",
       "/a/0/b/c: lists and objects nest more than 4 deep; a test file never does"},
      {"deep and unclosed", std::string(60, '['), "line 1, column 61: syntax error"},
      {"key twice", R"({"a": 1, "b": {"k": 1, "k": 2}})", "/b: the key \"k\" is given twice"},
      {"key twice at the top", R"({"a": 1, "a": 1})", "/: the key \"a\" is given twice"},
      {"not JSON", "{\n  \"a\": }", "line 2, column 8: syntax error"},
      {"comment where none is allowed", "[1] // one", "line 1, column 5: syntax error"},
      {"empty", " \n", "line 1, column 1: the file is empty; a test needs {}"},
      {"too large", "[" + std::string(64, ' ') + "]",
       "/: the file holds 66 bytes; a test file has at most 64"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<json> read = engine::ReadJsonText(c.text, kRules, error);
    if (*c.error == '\0') {
      EXPECT_TRUE(read) << c.what << ": " << error;
      continue;
    }
    EXPECT_FALSE(read) << c.what;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.what;
    // The message has to begin with the expected text, but its end is left open, so details may
    // follow "syntax error".
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
  }
  // The same text was refused above, so only the changed rule can make it readable.
  engine::JsonTextRules withComments = kRules;
  withComments.comments = true;
  std::string error;
  EXPECT_TRUE(engine::ReadJsonText("[1] // one", withComments, error)) << error;
}

}  // namespace
