/*
 * Exercises the store of saved settings on real files in temporary folders, mostly through a
 * headless engine that opens the folder as it starts. The tests cover values that come back in a
 * later run, files that are damaged or can't be read, and several stores that share a folder. What
 * counts is usually the state on disk, so many checks read the files directly or open a fresh
 * store, because the one that made a change would also answer from memory.
 */
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "engine/files.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "support/run_binary.hpp"

namespace {

TEST(Prefs, ValuesPersistAcrossTwoRuns) {
  test::TempFolder folder;
  engine::SetLogEcho(false);
  {
    engine::HeadlessPlatform platform;
    engine::Engine run(platform, engine::EngineConfig{.dataFolder = folder.Path()});
    // Asking with a default must not create the key, which the next line confirms.
    EXPECT_EQ(run.GetPrefs().GetFloat("Volume", 1.0f), 1.0f);
    EXPECT_FALSE(run.GetPrefs().HasKey("Volume"));
    run.GetPrefs().SetFloat("Volume", 0.0f);
    run.GetPrefs().SetInt("ActiveWorldPanelIndex", 3);
    // Every write reaches the disk at once.
    EXPECT_NE(test::ReadFile(folder.File("prefs.json")).find("ActiveWorldPanelIndex"), std::string::npos);
    // One write for each of the two Set calls; reading causes none.
    EXPECT_EQ(platform.WrittenFiles().size(), 2u);
  }
  engine::HeadlessPlatform platform;
  engine::Engine again(platform, engine::EngineConfig{.dataFolder = folder.Path()});
  EXPECT_EQ(again.GetPrefs().GetFloat("Volume", 1.0f), 0.0f);
  EXPECT_EQ(again.GetPrefs().GetInt("ActiveWorldPanelIndex", 0), 3);
  // Kinds are kept apart: Volume exists, but as a float, so the integer default comes back.
  EXPECT_EQ(again.GetPrefs().GetInt("Volume", 42), 42) << "a float is not read as an integer";
}

// Each content fails in its own way: broken syntax, valid JSON that is not an object, control
// bytes, nesting that could exhaust the stack of a recursive reader, and a well-formed file made
// too large by its padding.
TEST(Prefs, AnUnreadableFileGivesTheDefaultsOneLogLineAndIsKept) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string broken[] = {
      "{not json", "[1, 2]", "\x01\x02\x03", deep,
      "{\"ints\": {\"a\": 1}, \"pad\": \"" + std::string(engine::Prefs::kMaxFileBytes, ' ') + "\"}"};
  for (const std::string& content : broken) {
    // A new folder for each content keeps the count of files set aside at one. The inner braces on
    // the next line close the stream, so the bytes are on disk before the engine opens the file.
    test::TempFolder folder;
    { std::ofstream(folder.File("prefs.json")) << content; }
    engine::SetLogEcho(false);
    engine::ClearLog();
    engine::HeadlessPlatform platform;
    engine::Engine run(platform, engine::EngineConfig{.dataFolder = folder.Path()});
    SCOPED_TRACE(content.substr(0, 20));
    EXPECT_EQ(run.GetPrefs().GetFloat("Volume", 1.0f), 1.0f);
    ASSERT_EQ(engine::LoggedLines().size(), 1u);
    EXPECT_NE(engine::LoggedLines()[0].find("prefs.json"), std::string::npos);
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      if (entry.path().filename().string().rfind("prefs.json.bad-", 0) == 0) {
        ++kept;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both contents on a failure,
        // and those can be hundreds of thousands of bytes.
        EXPECT_TRUE(test::ReadFile(entry.path().string()) == content);
      }
    }
    EXPECT_EQ(kept, 1);
    run.GetPrefs().SetInt("x", 1);  // and the store works again
    // A second engine reads the value from disk, so this can't pass on the memory of the first.
    EXPECT_EQ(
        engine::Engine(platform, engine::EngineConfig{.dataFolder = folder.Path()}).GetPrefs().GetInt("x", 0),
        1);
  }
}

// A bad value costs only its own key, and the file as a whole still parses. The default -1 marks a
// refusal. An integer must be written without fraction or exponent, so 3.0 is refused, while a
// float may be written as a plain 1. Numbers beyond the largest float, such as -1e39, give the
// default instead of infinity.
TEST(Prefs, AValueOutOfItsKindsRangeGivesThatKeysDefault) {
  std::string error;
  const auto prefs = engine::Prefs::Parse(R"({
    "ints": {"big": 1e10, "fraction": 2.5, "whole float": 3.0, "above": 2147483648, "below": -2147483649,
             "top": 2147483647, "bottom": -2147483648, "huge": 18446744073709551615, "text": "7"},
    "floats": {"huge": 1e300, "tiny": -1e39, "whole": 1, "half": 0.5, "max": 3.4028234e38}
  })",
                                          error);
  ASSERT_TRUE(prefs) << error;
  const struct {
    const char* key;
    std::int32_t read;
  } ints[] = {{"big", -1},        {"fraction", -1},      {"whole float", -1}, {"above", -1}, {"below", -1},
              {"top", INT32_MAX}, {"bottom", INT32_MIN}, {"huge", -1},        {"text", -1}};
  for (const auto& c : ints) EXPECT_EQ(prefs->GetInt(c.key, -1), c.read) << c.key;
  const struct {
    const char* key;
    float read;
  } floats[] = {{"huge", -1.0f}, {"tiny", -1.0f}, {"whole", 1.0f}, {"half", 0.5f}, {"max", 3.4028234e38f}};
  for (const auto& c : floats) EXPECT_EQ(prefs->GetFloat(c.key, -1.0f), c.read) << c.key;
}

TEST(Prefs, TwoBadFilesInTheSameSecondAreBothKept) {
  test::TempFolder folder;
  engine::SetLogEcho(false);
  const std::string path = folder.File("prefs.json");
  // Whatever second it is now or in a moment, a copy of that second is
  // already kept.
  const long long now = std::time(nullptr);
  // The names for this second and the next are taken in advance, so setting a file aside has to
  // find another name even if the clock ticks over during the test.
  for (long long second = now; second <= now + 1; ++second) {
    std::ofstream(path + ".bad-" + std::to_string(second)) << "kept earlier";
  }
  for (const char* content : {"{first", "{second"}) {
    { std::ofstream(path) << content; }
    engine::HeadlessPlatform platform;
    engine::Engine run(platform, engine::EngineConfig{.dataFolder = folder.Path()});
  }
  // A multiset, because two of the four contents are the same and each has to be counted.
  std::multiset<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    if (entry.path().filename().string().rfind("prefs.json.bad-", 0) == 0)
      kept.insert(test::ReadFile(entry.path()));
  }
  EXPECT_EQ(kept, (std::multiset<std::string>{"kept earlier", "kept earlier", "{first", "{second"}));
}

// A failed read says nothing about the content, so the file is neither set aside as bad nor
// replaced. The store runs on defaults, and a change made then stays off the disk.
TEST(Prefs, AFileThatCannotBeReadIsKeptAndNotWrittenOver) {
  test::TempFolder folder;
  engine::SetLogEcho(false);
  const std::string path = folder.File("prefs.json");
  { std::ofstream(path) << R"({"floats": {"Volume": 0}})"; }
  engine::SetFileFault(engine::FileStep::Read, EIO);
  engine::HeadlessPlatform platform;
  engine::Engine run(platform, engine::EngineConfig{.dataFolder = folder.Path()});
  // Lifted before the change below, so a file left alone is the store's own decision and not the
  // effect of the fault.
  engine::SetFileFault(engine::FileStep::None);
  EXPECT_EQ(run.GetPrefs().GetFloat("Volume", 1.0f), 1.0f);
  run.GetPrefs().SetFloat("Volume", 1.0f);
  EXPECT_EQ(test::ReadFile(path), R"({"floats": {"Volume": 0}})");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "nothing kept aside";
}

TEST(Prefs, TwoGamesOnOneFolderKeepEachOthersKeys) {
  test::TempFolder folder;
  engine::SetLogEcho(false);
  engine::Prefs first;
  engine::Prefs second;
  first.Open(folder.Path());
  second.SetInt("Stale", 1);  // in memory only, before the folder
  // Open replaces what the store held in memory, so Stale never reaches the file.
  second.Open(folder.Path());
  first.SetFloat("Volume", 0.0f);
  second.SetInt("ActiveWorldPanelIndex", 3);
  first.SetInt("Gone", 5);
  // Opening again lets second see Gone before it deletes it. The next write comes from first,
  // which had set that key itself, and it must not bring it back.
  second.Open(folder.Path());
  second.DeleteKey("Gone");
  first.SetInt("ActiveWorldPanelIndex", 2);  // the later change of one key wins

  engine::Prefs after;
  after.Open(folder.Path());
  EXPECT_EQ(after.GetFloat("Volume", 1.0f), 0.0f) << "the mute survives the other's write";
  EXPECT_EQ(after.GetInt("ActiveWorldPanelIndex", 0), 2);
  EXPECT_FALSE(after.HasKey("Gone"));
  EXPECT_FALSE(after.HasKey("Stale"));

  // While another game holds the folder nothing is written; the change goes
  // with the next write.
  first.lockWaitMs = 50;
  {
    // The lock lasts until the end of this block. The short wait set above makes the blocked write
    // give up soon, and opening the folder to read still works meanwhile.
    const engine::FolderLock other(folder.Path());
    first.SetFloat("Volume", 1.0f);
    after.Open(folder.Path());
    EXPECT_EQ(after.GetFloat("Volume", 1.0f), 0.0f);
  }
  // This write carries the Volume held back before as well as its own key, and both are checked
  // below.
  first.SetInt("ActiveWorldPanelIndex", 4);
  after.Open(folder.Path());
  EXPECT_EQ(after.GetFloat("Volume", 0.0f), 1.0f);
  EXPECT_EQ(after.GetInt("ActiveWorldPanelIndex", 0), 4);
}

// Two runs' files merged as the web's tabs merge theirs: the keys this run
// changed since the file it read win, every other key is the other run's.
TEST(Prefs, TwoRunsFilesKeepTheKeysEachChanged) {
  const auto file = [](const std::string& ints) { return R"({"floats": {}, "ints": {)" + ints + "}}"; };
  struct Case {
    const char* what;
    std::string mine, theirs, base, merged;
  };
  // Each key is judged by comparing mine with base. In the third row m is 1 in both, so it is
  // unchanged and takes 0 from theirs, while w went from 1 to 3 and stays 3. A key in base but not
  // in mine was deleted and is dropped. If base can't be parsed, no change can be shown, so theirs
  // is taken whole.
  const Case cases[] = {
      {"each changed a key of its own", file(R"("a": 1, "b": 2)"), file(R"("a": 9, "b": 0)"),
       file(R"("a": 9, "b": 0)"), file(R"("a": 1, "b": 2)")},
      {"a key set only there stays", file(R"("w": 1)"), file(R"("m": 0)"), "", file(R"("m": 0, "w": 1)")},
      {"a key mine did not change takes theirs", file(R"("m": 1, "w": 3)"), file(R"("m": 0, "w": 1)"),
       file(R"("m": 1, "w": 1)"), file(R"("m": 0, "w": 3)")},
      {"a key mine deleted goes", file(R"("w": 1)"), file(R"("m": 0, "w": 1)"), file(R"("m": 0, "w": 1)"),
       file(R"("w": 1)")},
      {"an unreadable base: theirs", file(R"("w": 1)"), file(R"("m": 0)"), "{", file(R"("m": 0)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> merged = engine::Prefs::Merged(c.mine, c.theirs, c.base);
    ASSERT_TRUE(merged);
    std::string error;
    // Both sides are parsed and compared key by key, so the order and spacing of the merged text
    // don't matter. HasKey is checked as well, because a missing key and a stored -1 would read
    // the same.
    const std::optional<engine::Prefs> got = engine::Prefs::Parse(*merged, error);
    const std::optional<engine::Prefs> want = engine::Prefs::Parse(c.merged, error);
    ASSERT_TRUE(got && want);
    for (const char* key : {"a", "b", "m", "w"}) {
      EXPECT_EQ(got->HasKey(key), want->HasKey(key)) << key;
      EXPECT_EQ(got->GetInt(key, -1), want->GetInt(key, -1)) << key;
    }
  }
  // When theirs can't be parsed there is no merged result at all, not a copy of mine.
  EXPECT_FALSE(engine::Prefs::Merged(file(R"("w": 1)"), "not prefs", ""));

  // The run takes in what was merged, and writes nothing for it.
  test::TempFolder folder;
  engine::SetLogEcho(false);
  engine::HeadlessPlatform platform;
  engine::Engine run(platform, engine::EngineConfig{.dataFolder = folder.Path()});
  run.GetPrefs().SetInt("w", 1);
  run.GetPrefs().TakeIn(file(R"("m": 0, "w": 1)"));
  EXPECT_EQ(run.GetPrefs().GetInt("m", -1), 0);
  // Text that doesn't parse leaves the values as they were. The count of 1 below is the write from
  // SetInt alone.
  run.GetPrefs().TakeIn("not prefs");
  EXPECT_EQ(run.GetPrefs().GetInt("m", -1), 0);
  EXPECT_EQ(platform.WrittenFiles().size(), 1u);
}

}  // namespace
