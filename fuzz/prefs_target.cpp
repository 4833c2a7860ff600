// The preference file's bytes, read and written without a disk: whatever
// they hold, every key reads without fault, and what the store would write
// back reads back the same.
#include <bit>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs.hpp"
#include "targets.hpp"

namespace tilepath::fuzz {

namespace {

// The keys the file names, when it is JSON at all.
std::vector<std::string> KeysIn(std::string_view bytes) {
  std::vector<std::string> keys{"Volume", "ActiveWorldPanelIndex"};
  const auto root = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return keys;
  for (const char* section : {"floats", "ints"}) {
    if (auto it = root.find(section); it != root.end() && it->is_object()) {
      for (const auto& item : it->items()) keys.push_back(item.key());
    }
  }
  return keys;
}

struct Read {
  bool has;
  std::uint32_t floatBits;
  std::int32_t integer;
  bool operator==(const Read&) const = default;
};

Read ReadKey(const engine::Prefs& prefs, const std::string& key) {
  return {prefs.HasKey(key), std::bit_cast<std::uint32_t>(prefs.GetFloat(key, -0.5f)), prefs.GetInt(key, -7)};
}

}  // namespace

std::string FuzzPrefs(std::string_view bytes) {
  std::string error;
  std::optional<engine::Prefs> read = engine::Prefs::Parse(bytes, error);
  if (!read) return error.empty() ? "refused without a reason" : std::string();
  engine::Prefs& prefs = *read;
  const std::vector<std::string> keys = KeysIn(bytes);
  std::vector<Read> before;
  for (const std::string& key : keys) before.push_back(ReadKey(prefs, key));
  // A write keeps every value the store holds.
  prefs.SetInt("fuzz.written", 3);
  std::optional<engine::Prefs> again = engine::Prefs::Parse(prefs.Text(), error);
  if (!again) return "what the store writes does not read back: " + error;
  prefs = std::move(*again);
  if (prefs.GetInt("fuzz.written", 0) != 3) return "a value written does not read back";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "fuzz.written") continue;
    if (!(ReadKey(prefs, keys[i]) == before[i])) return "the value of a key changed through a write";
  }
  return {};
}

}  // namespace tilepath::fuzz
