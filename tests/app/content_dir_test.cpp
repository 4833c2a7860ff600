// An installed binary reads the content installed beside it; any other reads
// the content of the source tree it was built from.
#include "app/content_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/headless_engine.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ContentDir, AnInstalledBinaryReadsTheContentBesideIt) {
  const test::TempFolder folder;
  const fs::path prefix = fs::path(folder.Path()) / "prefix";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "tilepath");
  const std::string binary = (prefix / "bin" / "tilepath").string();
  const std::string source = "/src/tilepath/content";

  EXPECT_EQ(app::ContentDirFor(binary, source), source) << "a share/tilepath folder without a catalogue";
  std::ofstream(prefix / "share" / "tilepath" / "catalogue.json") << "{}";
  EXPECT_EQ(app::ContentDirFor(binary, source), (prefix / "share" / "tilepath").string());
  EXPECT_EQ(app::ContentDirFor((prefix / "games" / "bin" / "tilepath").string(), source), source);
  EXPECT_EQ(app::ContentDirFor("", source), source) << "the binary's own path unknown";
  EXPECT_FALSE(app::RunningExecutable().empty());
}

}  // namespace
