/*
 * Puts the bytes into a file in the scratch folder and opens the preference store on that folder,
 * so that a later reopening reads what the store has written there since.
 */
#include "prefs_adapter.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.hpp"

namespace tilepath::fuzz {

void OpenPrefsFromBytes(engine::Prefs& prefs, std::string_view bytes) {
  const std::string& folder = ScratchFolder("prefs");
  std::error_code ignored;
  // The folder is shared by every input of the process, so leftovers are cleared first, or one
  // input's result would depend on the one before.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  std::ofstream(folder + "/prefs.json", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  prefs.Open(folder);
}

void ReopenPrefs(engine::Prefs& prefs) { prefs.Open(ScratchFolder("prefs")); }

}  // namespace tilepath::fuzz
