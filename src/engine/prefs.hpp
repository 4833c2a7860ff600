// The preference store: a persistent map from keys to 32-bit floats and
// integers, kept as "prefs.json" in the data folder. Every write reaches the
// disk at once (atomically); an unreadable file gives the defaults and one
// log line.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace engine {

class Prefs {
 public:
  // Reads the store from `folder` (empty: in memory only).
  void Open(const std::string& folder);

  float GetFloat(const std::string& key, float fallback) const;
  std::int32_t GetInt(const std::string& key, std::int32_t fallback) const;
  bool HasKey(const std::string& key) const;
  void SetFloat(const std::string& key, float value);
  void SetInt(const std::string& key, std::int32_t value);
  void DeleteKey(const std::string& key);

  const std::string& Path() const { return path_; }
  // Called with the path after every successful write.
  void OnWritten(std::function<void(const std::string&)> callback) { onWritten_ = std::move(callback); }

 private:
  struct Value {
    bool isFloat;
    float f;
    std::int32_t i;
  };
  void Write();

  std::string path_;
  std::map<std::string, Value> values_;
  std::function<void(const std::string&)> onWritten_;
};

}  // namespace engine
