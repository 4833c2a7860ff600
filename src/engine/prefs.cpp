/*
 * Keeps preferences in two maps: values_, which answers the getters, and changed_, which holds the
 * sets and deletions not yet on disk. Open fills values_ from the file; each set, and each
 * deletion of a key that is held, updates both maps and calls Write. Write does not simply dump
 * values_: under the folder lock it parses the file afresh, lays changed_ over it and stores the
 * result. Parse is the one way in for bytes from the file or another run, so its checks hold for
 * Open, Write, Merged and TakeIn alike.
 */
#include "engine/prefs.hpp"

#include <cmath>
#include <limits>

#include "engine/files.hpp"
#include "engine/json_guard.hpp"
#include "engine/json_read.hpp"
#include "engine/log.hpp"

namespace engine {

namespace {
// An object of sections of values; deeper is no preference file of any build.
constexpr int kMaxDepth = 16;

// The range is checked while the number is still a double, because narrowing one beyond a float's
// range is undefined. 1e39 therefore gives nothing, and Parse leaves that key out.
std::optional<float> AsFloat(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(number);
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
  // The order matters for a key found in both sections: "ints" comes second and replaces the
  // float. A section that is missing or not an object is skipped, so {} parses as an empty store.
  for (const char* section : {"floats", "ints"}) {
    auto it = root->find(section);
    if (it == root->end() || !it->is_object()) continue;
    const bool isFloat = section[0] == 'f';
    for (const auto& [key, value] : it->items()) {
      if (isFloat) {
        if (const auto f = AsFloat(value)) prefs.values_[key] = Value{true, *f, 0};
      } else if (const auto i = Int32Of(value)) {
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

  const FileResult<std::string> text = ReadFile(path_, kMaxFileBytes + 1);
  if (!text) {
    keepFile_ = true;
    Log("Preferences in " + path_ + " cannot be read (" + text.error().message +
        "); using defaults, and the file is not written over in this run");
    return;
  }
  std::string error;
  if (std::optional<Prefs> read = Parse(*text, error)) {
    values_ = std::move(read->values_);
    return;
  }
  // Keep the unusable file for whoever wants to look at it; start afresh.
  const FileResult<std::string> aside = MoveAside(path_);
  // Once the bad file has been moved, its path is free and later writes may make a new one. If the
  // move failed, keepFile_ makes Write refuse for the rest of the run.
  keepFile_ = !aside;
  Log("Preferences in " + path_ + " could not be read (" + error + "); using defaults" +
      (aside ? ", old file kept as " + *aside
             : " (" + aside.error().message + "), and the file is not written over"));
}

float Prefs::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  // A key held as an integer gives the fallback here, not a converted number, though HasKey is
  // true for it.
  return it != values_.end() && it->second.isFloat ? it->second.f : fallback;
}

std::int32_t Prefs::GetInt(const std::string& key, std::int32_t fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isFloat ? it->second.i : fallback;
}

bool Prefs::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Prefs::SetFloat(const std::string& key, float value) {
  // emplace returns the value it stored, so one line fills both maps. It also replaces an earlier
  // deletion of the key that was still waiting.
  values_[key] = changed_[key].emplace(Value{true, value, 0});
  Write();
}

void Prefs::SetInt(const std::string& key, std::int32_t value) {
  values_[key] = changed_[key].emplace(Value{false, 0.0f, value});
  Write();
}

void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key) == 0) return;
  // Leaves an entry without a value, which differs from no entry: Write needs it to erase the key
  // from what it reads back from disk.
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
  // With the replace handler, a key that is not valid UTF-8 gets substitute characters; the
  // default handler would throw.
  return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string Prefs::Text() const { return TextOf(values_); }

void Prefs::Write() {
  if (path_.empty()) return;
  if (keepFile_) {
    Log("Preferences not saved: " + path_ + " is left as it is");
    return;
  }
  // Held until the function returns, so reading, merging and writing happen under one lock.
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
    const FileResult<std::string> text = ReadFile(path_, kMaxFileBytes + 1);
    if (!text) {
      Log("Preferences not saved: " + path_ + " cannot be read (" + text.error().message + ")");
      return;
    }
    std::string error;
    if (std::optional<Prefs> read = Parse(*text, error)) {
      merged = std::move(read->values_);
    } else {
      const FileResult<std::string> aside = MoveAside(path_);
      if (!aside) {
        Log("Preferences not saved: " + path_ + " is no preference file (" + error +
            ") and cannot be kept aside (" + aside.error().message + ")");
        return;
      }
      Log("Preferences in " + path_ + " were damaged (" + error + "); kept as " + *aside);
    }
  }
  // With a=1, b=2 on disk and a set to 5, b deleted here, the result is a=5 alone. Had there been
  // no usable file, merged would start empty and hold just this run's pending sets.
  for (const auto& [key, change] : changed_) {
    if (change) {
      merged[key] = *change;
    } else {
      merged.erase(key);
    }
  }
  // Done before the write, so getters see the merged values even if it fails. changed_ is cleared
  // only after success, so a failed write's changes go into the next one.
  values_ = merged;
  const FileResult<void> written = WriteFileAtomic(path_, TextOf(merged));
  if (!written) {
    Log("Preferences not saved: " + written.error().message);
    return;
  }
  changed_.clear();
  if (onWritten_) onWritten_(path_);
}

// A three-way merge by key. With base a=1, b=2, mine a=3 and theirs a=1, b=2, c=4, the result is
// a=3, c=4: a was changed, b deleted, and c is unknown to mine and stays.
std::optional<std::string> Prefs::Merged(std::string_view mine, std::string_view theirs,
                                         std::string_view base) {
  std::string error;
  std::optional<Prefs> merged = Parse(theirs, error);
  if (!merged) return std::nullopt;
  const Prefs empty;
  const std::optional<Prefs> own = Parse(mine, error);
  const std::optional<Prefs> before = base.empty() ? empty : Parse(base, error);
  // Without both mine and base there is no telling what this run changed, so theirs is returned
  // with nothing put in.
  if (!own || !before) return merged->Text();
  const auto same = [](const Value& a, const Value& b) {
    return a.isFloat == b.isFloat && (a.isFloat ? a.f == b.f : a.i == b.i);
  };
  std::map<std::string, bool> keys;
  for (const auto& [key, value] : own->values_) keys[key] = true;
  for (const auto& [key, value] : before->values_) keys[key] = true;
  for (const auto& [key, unused] : keys) {
    const auto now = own->values_.find(key);
    const auto then = before->values_.find(key);
    const bool had = then != before->values_.end();
    const bool has = now != own->values_.end();
    if (has && (!had || !same(now->second, then->second))) {
      merged->values_[key] = now->second;
    } else if (!has && had) {
      merged->values_.erase(key);
    }
  }
  return merged->Text();
}

void Prefs::TakeIn(std::string_view bytes) {
  std::string error;
  std::optional<Prefs> stored = Parse(bytes, error);
  if (!stored) return;
  // A change still waiting for the lock stays this run's.
  for (const auto& [key, change] : changed_) {
    // changed_ itself is left as it was, so the next Write still carries these changes to disk.
    if (change) {
      stored->values_[key] = *change;
    } else {
      stored->values_.erase(key);
    }
  }
  values_ = std::move(stored->values_);
}

}  // namespace engine
