/*
 * Makes and removes the folder behind TempFolder.
 */
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/headless_engine.hpp"

namespace test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tilepath-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test
