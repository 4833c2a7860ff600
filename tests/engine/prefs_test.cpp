#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::WriteStep;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Prefs, ValuesPersistAcrossTwoRuns) {
  test::TempFolder folder;
  engine::SetLogEcho(false);
  {
    engine::HeadlessPlatform platform;
    engine::Engine run(platform, engine::EngineConfig{.dataFolder = folder.Path()});
    EXPECT_EQ(run.GetPrefs().GetFloat("Volume", 1.0f), 1.0f);
    EXPECT_FALSE(run.GetPrefs().HasKey("Volume"));
    run.GetPrefs().SetFloat("Volume", 0.0f);
    run.GetPrefs().SetInt("ActiveWorldPanelIndex", 3);
    // Every write reaches the disk at once.
    EXPECT_NE(Slurp(folder.File("prefs.json")).find("ActiveWorldPanelIndex"), std::string::npos);
    EXPECT_EQ(platform.WrittenFiles().size(), 2u);
  }
  engine::HeadlessPlatform platform;
  engine::Engine again(platform, engine::EngineConfig{.dataFolder = folder.Path()});
  EXPECT_EQ(again.GetPrefs().GetFloat("Volume", 1.0f), 0.0f);
  EXPECT_EQ(again.GetPrefs().GetInt("ActiveWorldPanelIndex", 0), 3);
  EXPECT_EQ(again.GetPrefs().GetInt("Volume", 42), 42) << "a float is not read as an integer";
}

TEST(Prefs, AnUnreadableFileGivesTheDefaultsOneLogLineAndIsKept) {
  const char* broken[] = {"{not json", "[1, 2]", "\x01\x02\x03"};
  for (const char* content : broken) {
    test::TempFolder folder;
    { std::ofstream(folder.File("prefs.json")) << content; }
    engine::SetLogEcho(false);
    engine::ClearLog();
    engine::HeadlessPlatform platform;
    engine::Engine run(platform, engine::EngineConfig{.dataFolder = folder.Path()});
    EXPECT_EQ(run.GetPrefs().GetFloat("Volume", 1.0f), 1.0f) << content;
    ASSERT_EQ(engine::LoggedLines().size(), 1u) << content;
    EXPECT_NE(engine::LoggedLines()[0].find("prefs.json"), std::string::npos);
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      if (entry.path().filename().string().rfind("prefs.json.bad-", 0) == 0) {
        ++kept;
        EXPECT_EQ(Slurp(entry.path().string()), content);
      }
    }
    EXPECT_EQ(kept, 1);
    run.GetPrefs().SetInt("x", 1);  // and the store works again
    EXPECT_EQ(engine::Engine(platform, engine::EngineConfig{.dataFolder = folder.Path()}).GetPrefs().GetInt("x", 0), 1);
  }
}

TEST(Files, AFailedAtomicWriteLeavesTheOldFileWhole) {
  struct Case {
    WriteStep step;
    bool newFileInPlace;  // the rename happened before the failure
  };
  const Case cases[] = {{WriteStep::Open, false},
                        {WriteStep::Write, false},
                        {WriteStep::Sync, false},
                        {WriteStep::Rename, false},
                        {WriteStep::SyncFolder, true}};
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string path = folder.File("data.bin");
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomic(path, "old contents", error)) << error;
    engine::SetWriteFault(c.step);
    EXPECT_FALSE(engine::WriteFileAtomic(path, "new", error));
    engine::SetWriteFault(WriteStep::None);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(path), c.newFileInPlace ? "new" : "old contents") << static_cast<int>(c.step);
    EXPECT_FALSE(engine::FileExists(path + ".tmp")) << "no temporary file is left behind";
  }
}

}  // namespace
