// The preference store: a persistent map from keys to 32-bit floats and
// integers, kept as "prefs.json" in the data folder. Every write reaches the
// disk at once (atomically), under the data folder's lock (the save file's):
// the file is read again and only the keys this run changed are put in, so
// that two games on one folder keep each other's preferences. While another
// game holds the lock, the changes wait in memory for the next write. A file that is not a preference file
// gives the defaults and one log line, and is kept aside (as the save file is); a value that is not of its
// section's kind (an integer beyond 32 bits, a float beyond a float's range) gives that key's default. A file
// that cannot be read at all stays as it is and is not written over in this run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
 public:
  // Reads the store from `folder` (empty: in memory only).
  void Open(const std::string& folder);
  // The values held by the bytes of a preference file (an object with the
  // sections "floats" and "ints"), or nothing (with `error`) when they are not
  // one. The store has no folder.
  static std::optional<Prefs> Parse(std::string_view bytes, std::string& error);
  static constexpr std::size_t kMaxFileBytes = 1u << 20;
  static constexpr const char* kFileName = "prefs.json";

  // Two runs' preference files together (the web's tabs): `theirs` with the
  // keys `mine` changed (set or deleted) since `base` (the file `mine` was
  // read from; empty for none). Nothing when `theirs` is no preference file.
  static std::optional<std::string> Merged(std::string_view mine, std::string_view theirs,
                                           std::string_view base);
  // Takes the values of a preference file another run merged (nothing
  // changes when the bytes are no preference file). Nothing is written.
  void TakeIn(std::string_view bytes);

  float GetFloat(const std::string& key, float fallback) const;
  std::int32_t GetInt(const std::string& key, std::int32_t fallback) const;
  bool HasKey(const std::string& key) const;
  void SetFloat(const std::string& key, float value);
  void SetInt(const std::string& key, std::int32_t value);
  void DeleteKey(const std::string& key);

  const std::string& Path() const { return path_; }
  // The preference file's text for the values held now.
  std::string Text() const;
  // How long a write waits for another game's lock on the data folder.
  int lockWaitMs = 2000;
  // Called with the path after every successful write.
  void OnWritten(std::function<void(const std::string&)> callback) { onWritten_ = std::move(callback); }

 private:
  struct Value {
    bool isFloat;
    float f;
    std::int32_t i;
  };
  void Write();
  static std::string TextOf(const std::map<std::string, Value>& values);

  std::string path_;
  // The keys this run set (a value) or deleted (none) and has not written yet.
  std::map<std::string, std::optional<Value>> changed_;
  bool keepFile_ = false;  // the file could not be read: it is not written over
  std::map<std::string, Value> values_;
  std::function<void(const std::string&)> onWritten_;
};

}  // namespace engine
