#include "engine/prefs.hpp"

#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/files.hpp"
#include "engine/log.hpp"

namespace engine {

namespace {
constexpr const char* kFileName = "prefs.json";
}

void Prefs::Open(const std::string& folder) {
  values_.clear();
  path_ = folder.empty() ? std::string{} : JoinPath(folder, kFileName);
  if (path_.empty() || !FileExists(path_)) return;

  std::string error;
  auto text = ReadFile(path_, error);
  if (text) {
    auto root = nlohmann::json::parse(*text, nullptr, false);
    const bool usable = !root.is_discarded() && root.is_object();
    if (usable) {
      for (const char* section : {"floats", "ints"}) {
        auto it = root.find(section);
        if (it == root.end() || !it->is_object()) continue;
        const bool isFloat = section[0] == 'f';
        for (const auto& [key, value] : it->items()) {
          if (!value.is_number()) continue;
          Value v{isFloat, isFloat ? value.get<float>() : 0.0f, isFloat ? 0 : value.get<std::int32_t>()};
          values_[key] = v;
        }
      }
      return;
    }
    error = "not a preference file";
  }
  // Keep the unreadable file for whoever wants to look at it; start afresh.
  const std::string aside = path_ + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string moveError;
  const bool moved = RenameFile(path_, aside, moveError);
  Log("Preferences in " + path_ + " could not be read (" + error + "); using defaults" +
      (moved ? ", old file kept as " + aside : ""));
}

float Prefs::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.isFloat ? it->second.f : fallback;
}

std::int32_t Prefs::GetInt(const std::string& key, std::int32_t fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isFloat ? it->second.i : fallback;
}

bool Prefs::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Prefs::SetFloat(const std::string& key, float value) {
  values_[key] = Value{true, value, 0};
  Write();
}

void Prefs::SetInt(const std::string& key, std::int32_t value) {
  values_[key] = Value{false, 0.0f, value};
  Write();
}

void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key) != 0) Write();
}

void Prefs::Write() {
  if (path_.empty()) return;
  nlohmann::json root = {{"floats", nlohmann::json::object()}, {"ints", nlohmann::json::object()}};
  for (const auto& [key, value] : values_) {
    if (value.isFloat) {
      root["floats"][key] = value.f;
    } else {
      root["ints"][key] = value.i;
    }
  }
  std::string error;
  if (!WriteFileAtomic(path_, root.dump(2) + "\n", error)) {
    Log("Preferences not saved: " + error);
    return;
  }
  if (onWritten_) onWritten_(path_);
}

}  // namespace engine
