// A data folder of its own for runs whose progress must not be kept (the
// demo, a level opened straight from the command line): a fresh temporary
// folder, removed again at the end, that starts with a copy of the player's
// settings so that the run sounds and looks as the player set it up.
#pragma once

#include <string>

namespace app {

class SandboxFolder {
 public:
  // Makes the folder and copies prefs.json from `settingsFrom` (when there is
  // one there). Path() is empty, with `error`, when no folder could be made.
  SandboxFolder(const std::string& settingsFrom, std::string& error);
  ~SandboxFolder();
  SandboxFolder(const SandboxFolder&) = delete;
  SandboxFolder& operator=(const SandboxFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace app
