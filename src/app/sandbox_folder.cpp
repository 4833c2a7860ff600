/*
 * Makes a uniquely named temporary folder, optionally seeded with a settings file, and deletes it
 * with all its contents on destruction. The constructor reports failure through `error` and an
 * empty path_, not by throwing.
 */
#include "app/sandbox_folder.hpp"

#include <stdlib.h>

#include <filesystem>

#include "engine/files.hpp"
#include "engine/log.hpp"

namespace app {

namespace {
constexpr const char* kSettingsFile = "prefs.json";
}

SandboxFolder::SandboxFolder(const std::string& settingsFrom, std::string& error) {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) {
    error = "no temporary folder: " + ec.message();
    return;
  }
  std::string pattern = (temp / "tilepath-sandbox-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable string.
  if (!::mkdtemp(pattern.data())) {
    error = "cannot make a folder in " + temp.string();
    return;
  }
  // Set only once the folder exists, so the destructor never removes a folder that was not made
  // here.
  path_ = pattern;
  if (settingsFrom.empty()) return;
  const std::string settings = engine::JoinPath(settingsFrom, kSettingsFile);
  if (!engine::FileExists(settings)) return;
  std::filesystem::copy_file(settings, engine::JoinPath(path_, kSettingsFile), ec);
  if (ec)
    engine::Log("Settings not copied from " + settings + " (" + ec.message() + "); playing with defaults");
}

SandboxFolder::~SandboxFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace app
