#include "engine/prefs.hpp"

#include <cmath>
#include <limits>

#include "engine/files.hpp"
#include "engine/json_guard.hpp"
#include "engine/log.hpp"

namespace engine {

namespace {
constexpr const char* kFileName = "prefs.json";
// An object of sections of values; deeper is no preference file of any build.
constexpr int kMaxDepth = 16;

std::optional<float> AsFloat(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(number);
}

std::optional<std::int32_t> AsInt(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(number);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(number);
}
}  // namespace

std::optional<Prefs> Prefs::Parse(std::string_view bytes, std::string& error) {
  if (bytes.size() > kMaxFileBytes) {
    error = "larger than a preference file can be (" + std::to_string(kMaxFileBytes) + " bytes)";
    return std::nullopt;
  }
  std::string why;
  const auto root = ParseJsonGuarded<nlohmann::json>(bytes, JsonFormat::Text, kMaxDepth, why);
  if (!root || !root->is_object()) {
    error = root ? "not a preference file" : "not a preference file (" + why + ")";
    return std::nullopt;
  }
  Prefs prefs;
  for (const char* section : {"floats", "ints"}) {
    auto it = root->find(section);
    if (it == root->end() || !it->is_object()) continue;
    const bool isFloat = section[0] == 'f';
    for (const auto& [key, value] : it->items()) {
      if (isFloat) {
        if (const auto f = AsFloat(value)) prefs.values_[key] = Value{true, *f, 0};
      } else if (const auto i = AsInt(value)) {
        prefs.values_[key] = Value{false, 0.0f, *i};
      }
    }
  }
  return prefs;
}

void Prefs::Open(const std::string& folder) {
  values_.clear();
  changed_.clear();
  keepFile_ = false;
  path_ = folder.empty() ? std::string{} : JoinPath(folder, kFileName);
  if (path_.empty()) return;
  RemoveStaleTemporaryFiles(path_);
  if (!FileExists(path_)) return;

  std::string error;
  const auto text = ReadFile(path_, error, kMaxFileBytes + 1);
  if (!text) {
    keepFile_ = true;
    Log("Preferences in " + path_ + " cannot be read (" + error +
        "); using defaults, and the file is not written over in this run");
    return;
  }
  if (std::optional<Prefs> read = Parse(*text, error)) {
    values_ = std::move(read->values_);
    return;
  }
  // Keep the unusable file for whoever wants to look at it; start afresh.
  std::string moveError;
  const std::optional<std::string> aside = MoveAside(path_, moveError);
  keepFile_ = !aside;
  Log("Preferences in " + path_ + " could not be read (" + error + "); using defaults" +
      (aside ? ", old file kept as " + *aside : " (" + moveError + "), and the file is not written over"));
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
  values_[key] = changed_[key].emplace(Value{true, value, 0});
  Write();
}

void Prefs::SetInt(const std::string& key, std::int32_t value) {
  values_[key] = changed_[key].emplace(Value{false, 0.0f, value});
  Write();
}

void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key) == 0) return;
  changed_[key].reset();
  Write();
}

std::string Prefs::TextOf(const std::map<std::string, Value>& values) {
  nlohmann::json root = {{"floats", nlohmann::json::object()}, {"ints", nlohmann::json::object()}};
  for (const auto& [key, value] : values) {
    if (value.isFloat) {
      root["floats"][key] = value.f;
    } else {
      root["ints"][key] = value.i;
    }
  }
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string Prefs::Text() const { return TextOf(values_); }

void Prefs::Write() {
  if (path_.empty()) return;
  if (keepFile_) {
    Log("Preferences not saved: " + path_ + " is left as it is");
    return;
  }
  const FolderLock lock(FolderOf(path_), lockWaitMs);
  if (!lock.Locked()) {
    Log("Preferences not saved yet: another game holds the data folder; the next change tries again");
    return;
  }
  RemoveStaleTemporaryFiles(path_, 0);  // under the lock no game is writing
  // What is on disk now (another game may have written since), with this
  // run's changes over it.
  std::map<std::string, Value> merged;
  const FileKind kind = KindOf(path_);
  if (kind == FileKind::Other) {
    Log("Preferences not saved: " + path_ + " is not a plain file; it is left as it is");
    return;
  }
  if (kind == FileKind::Regular) {
    std::string error;
    const auto text = ReadFile(path_, error, kMaxFileBytes + 1);
    if (!text) {
      Log("Preferences not saved: " + path_ + " cannot be read (" + error + ")");
      return;
    }
    if (std::optional<Prefs> read = Parse(*text, error)) {
      merged = std::move(read->values_);
    } else {
      std::string moveError;
      const std::optional<std::string> aside = MoveAside(path_, moveError);
      if (!aside) {
        Log("Preferences not saved: " + path_ + " is no preference file (" + error +
            ") and cannot be kept aside (" + moveError + ")");
        return;
      }
      Log("Preferences in " + path_ + " were damaged (" + error + "); kept as " + *aside);
    }
  }
  for (const auto& [key, change] : changed_) {
    if (change) {
      merged[key] = *change;
    } else {
      merged.erase(key);
    }
  }
  values_ = merged;
  std::string error;
  if (!WriteFileAtomic(path_, TextOf(merged), error)) {
    Log("Preferences not saved: " + error);
    return;
  }
  changed_.clear();
  if (onWritten_) onWritten_(path_);
}

}  // namespace engine
