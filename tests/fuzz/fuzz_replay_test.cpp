// Every input kept from fuzzing goes through its target again: the findings
// in tests/data/fuzz/NAME/ (each once crashed or broke a rule) and the seeds
// in fuzz/corpus/NAME/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "targets.hpp"

namespace {

// A missing folder gives an empty list, since the error code overload does not throw. Names
// starting with a dot are skipped, and sorting gives a steady order that directory iteration does
// not promise.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as stored, with no newline translation.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(FuzzReplay, EveryKeptInputPassesItsTarget) {
  const std::filesystem::path root = TILEPATH_SOURCE_DIR;
  std::size_t seeds = 0;
  for (const tilepath::fuzz::NamedTarget& target : tilepath::fuzz::Targets()) {
    const auto findings = FilesIn(root / "tests/data/fuzz" / target.name);
    const auto corpus = FilesIn(root / "fuzz/corpus" / target.name);
    seeds += corpus.size();
    for (const auto* files : {&findings, &corpus}) {
      for (const std::filesystem::path& file : *files) {
        // An empty string from run means the input passed; otherwise its text appears in the
        // failure.
        EXPECT_EQ(target.run(Bytes(file)), "") << target.name << ": " << file.string();
      }
    }
  }
  // Without this check a wrong root folder would pass, because FilesIn would find nothing to run.
  EXPECT_GT(seeds, 0u) << "the seed corpora are missing";
}

}  // namespace
