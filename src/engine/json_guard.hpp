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
