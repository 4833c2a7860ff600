// Reading JSON and CBOR from files a player (or a disk) may have broken: the
// bytes are checked before a tree is built of them, so that no input makes the
// reader throw, recurse without bound or reserve room for a container that
// the bytes cannot hold.
#pragma once

#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class JsonFormat { Text, Cbor };

// A SAX reader that accepts every event and stops at the first error: a base
// for readers that look at one kind of event only.
class JsonEventSink : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

// True when `bytes` are well-formed `format` whose containers nest at most
// `maxDepth` deep and announce no more entries than the bytes could hold;
// false with `error` otherwise.
bool JsonShapeWithin(std::string_view bytes, JsonFormat format, int maxDepth, std::string& error);

// The tree of `bytes`, or nothing (with `error`) when they are not
// well-formed or break the limits of JsonShapeWithin. Never throws.
template <class Json>
std::optional<Json> ParseJsonGuarded(std::string_view bytes, JsonFormat format, int maxDepth,
                                     std::string& error) {
  if (!JsonShapeWithin(bytes, format, maxDepth, error)) return std::nullopt;
  try {
    Json root = format == JsonFormat::Cbor
                    ? Json::from_cbor(bytes.begin(), bytes.end(), /*strict=*/true, /*allow_exceptions=*/false)
                    : Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (!root.is_discarded()) return root;
    error = "not well-formed";
  } catch (const std::exception& e) {
    error = e.what();
  }
  return std::nullopt;
}

}  // namespace engine
