#include "scratch_folder.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace tilepath::fuzz {

namespace {

// A memory-backed folder when the system has one: a target that saves
// through the game's atomic writes syncs every file, which on a real disk is
// most of its time.
std::filesystem::path Base() {
  std::error_code ignored;
  if (std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

class Folders {
 public:
  ~Folders() {
    std::error_code ignored;
    for (const auto& [name, path] : paths_) std::filesystem::remove_all(path, ignored);
  }
  const std::string& Get(const char* name) {
    auto it = paths_.find(name);
    if (it != paths_.end()) return it->second;
    std::string pattern = (Base() / ("tilepath-fuzz-" + std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) pattern.clear();
    return paths_.emplace(name, pattern).first->second;
  }

 private:
  std::map<std::string, std::string> paths_;
};

}  // namespace

const std::string& ScratchFolder(const char* name) {
  static Folders folders;
  return folders.Get(name);
}

}  // namespace tilepath::fuzz
