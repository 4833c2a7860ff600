// Reading values out of JSON that came from outside (a level file, the
// catalogue, a save, the preferences), with errors a person can act on: the
// text of a document with the place of its first fault, whole numbers within
// 32 bits, objects with only the keys they may have, and values shown in a
// message without breaking its line.
//
// A place is a JSON pointer into the document ("/blocks/2/roads/0", "" for
// the whole of it, shown as "/"). An error of a document read here is one
// line "PLACE: WHAT", or "line L, column C: WHAT" for text that is not JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// --- text from outside, in a message ---

// `text` made fit for a one-line message: control characters written as \n,
// \t, \r or \u001b, each broken UTF-8 sequence as '?', and at most `longest`
// bytes of that, cut between two characters, "..." marking the cut.
// `quoted` also escapes '"' and '\\', for text shown between quotes.
std::string ExcerptOfText(std::string_view text, std::size_t longest, bool quoted);

// "TEXT" with an excerpt of at most 24 bytes of `text` between the quotes.
std::string QuotedExcerpt(std::string_view text);

// What a value is, for the message that refuses it: "null", "true", "the
// text \"...\"", "a list of 2 values", "an object", "the number 1.5".
template <class Json>
std::string DescribeJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.template get<bool>() ? "true" : "false";
    case Json::value_t::string:
      return "the text " + QuotedExcerpt(value.template get_ref<const std::string&>());
    case Json::value_t::array:
      return "a list of " + std::to_string(value.size()) + (value.size() == 1 ? " value" : " values");
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + value.dump();
    default:
      return "something else";
  }
}

// --- whole numbers ---

// `value` when it is a JSON integer from -2147483648 to 2147483647; nothing
// for any other value (1.0, 1.5, "1", true, 2147483648). A number beyond the
// 64-bit range is held unsigned or as a float, and is never wrapped.
template <class Json>
std::optional<std::int32_t> Int32Of(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.template get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
    return static_cast<std::int32_t>(number);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.template get<std::int64_t>();
  if (number < INT32_MIN || number > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

// Why Int32Of refuses `value`: "must be a whole number, not the text \"1\"",
// or for a whole number out of range "must be a whole number from
// -2147483648 to 2147483647, not 2147483648".
template <class Json>
std::string Int32Problem(const Json& value) {
  if (value.is_number_integer()) {
    return "must be a whole number from " + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX) +
           ", not " + value.dump();
  }
  return "must be a whole number, not " + DescribeJson(value);
}

// --- keys ---

// Nothing when every key of `object` is one of `allowed`; otherwise the
// problem with the first other key: "unknown key \"statik\" (a block has
// cell, static, roads)", `owner` being "a block".
template <class Json>
std::optional<std::string> UnknownKeyProblem(const Json& object,
                                             std::initializer_list<std::string_view> allowed,
                                             std::string_view owner) {
  for (const auto& item : object.items()) {
    bool known = false;
    for (std::string_view key : allowed) known = known || item.key() == key;
    if (known) continue;
    std::string list;
    for (std::string_view key : allowed) {
      if (!list.empty()) list += ", ";
      list += key;
    }
    return "unknown key " + QuotedExcerpt(item.key()) + " (" + std::string(owner) + " has " + list + ")";
  }
  return std::nullopt;
}

// --- places ---

// The place of member `key` or element `index` of the value at `place`. A
// key is escaped as a JSON pointer wants ("~" as "~0", "/" as "~1") and cut
// to an excerpt.
std::string ChildPlace(const std::string& place, std::string_view key);
std::string ChildPlace(const std::string& place, std::size_t index);

// "PLACE: WHAT", the whole document's place "" shown as "/".
std::string AtPlace(const std::string& place, const std::string& what);

// --- documents ---

// What a hand-written JSON document may be: limits far above any real one,
// so that a broken or hostile file costs neither time nor memory.
struct JsonTextRules {
  const char* document;   // "a level file": names the document in messages
  std::size_t maxBytes;   // the whole text
  std::size_t maxDepth;   // lists and objects inside each other
  bool comments;          // /* ... */ and // ... allowed
  const char* whenEmpty;  // what an empty document lacks: "a level needs at least {...}"
};

// "/: the file holds N bytes; DOCUMENT has at most MAX": the error of a
// document of `bytes` bytes, past `rules.maxBytes`.
std::string TooLargeProblem(std::uintmax_t bytes, const JsonTextRules& rules);

// The tree of a document, or nothing with one `error` line when the text
// breaks `rules`, is empty or blank, is not JSON (its line and column) or
// gives a key twice in one object (which a JSON parser would quietly resolve
// to the last). Never throws, whatever the bytes.
std::optional<nlohmann::json> ReadJsonText(std::string_view text, const JsonTextRules& rules,
                                           std::string& error);

}  // namespace engine
