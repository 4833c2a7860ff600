/*
 * Looks for installed content from the running binary's own path, with the folder given at build
 * time as the fallback whenever that lookup finds nothing.
 */
#include "app/content_dir.hpp"

#include <filesystem>

namespace app {

namespace fs = std::filesystem;

std::string ContentDirFor(const std::string& executable, const std::string& builtFrom) {
  if (executable.empty()) return builtFrom;
  std::error_code ec;
  // Two parents up from the file: /usr/bin/tilepath gives /usr, and so /usr/share/tilepath.
  const fs::path installed = fs::path(executable).parent_path().parent_path() / "share" / "tilepath";
  if (fs::is_regular_file(installed / "catalogue.json", ec)) return installed.lexically_normal().string();
  return builtFrom;
}

std::string RunningExecutable() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

}  // namespace app
