/*
 * Drives the saved progress through Overlord's static Load, Save and ResetProgress against real
 * files in a temporary folder. A typical test sets Overlord::saveData or puts bytes in save1.dqx,
 * calls Save or Restart, then compares the record in memory, the bytes on disk, the files kept
 * aside and the notice for the player. Failures are injected with SetFileFault, and other running
 * games are played by writing the file or holding the folder's lock behind Overlord's back.
 * Because Overlord's state is static and outlives a test, the fixture resets it on both sides.
 * Pure functions such as DecodeSaveData and MergeSaveData are also tested directly.
 */
#include "progress/overlord.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/files.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "support/run_binary.hpp"

namespace {

using tilepath::GameSaveData;
using tilepath::LevelSaveData;
using tilepath::Overlord;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Encodes any JSON as it stands, without EncodeSaveData, so tests can make files with no checksum
// or with values the game would not write.
std::string Cbor(const Json& j) {
  const auto bytes = Json::to_cbor(j);
  return std::string(bytes.begin(), bytes.end());
}

// A progress record as the file holds it, with members that may be out of
// range.
Json Record(Json score, Json levels, Json worlds = {0}) {
  // Each level is given as a triple of world, level and points: {0, 1, 3} is 3 points on level 1
  // of world 0.
  Json entries = Json::array();
  for (const Json& level : levels) {
    entries.push_back(
        {{"LevelSaveData", {{"worldID", level[0]}, {"levelID", level[1]}, {"points", level[2]}}}});
  }
  // There is no "unlocksShown" and no "Checksum" here, as in an earlier build's file. A test that
  // needs the first adds it with Shown().
  return {
      {"GameSaveData",
       {{"score", score}, {"levelSaveDatas", entries}, {"unlockedWorlds", worlds}, {"firstPlay", false}}}};
}

// `record` with the worlds shown open set to `shown`.
Json Shown(Json record, Json shown) {
  record["GameSaveData"]["unlocksShown"] = std::move(shown);
  return record;
}

// Collects the damaged saves that were moved aside, by the prefix of their names. A directory is
// listed in no fixed order, so a test that expects several must not rely on their order.
std::vector<std::string> AsideFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("save1.dqx.bad-", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

// Gives each test an empty data folder, an engine on a headless platform and an Overlord with
// nothing in memory. Overlord's members are static, so whatever a test changes in them would reach
// the next one if it were not undone here.
class OverlordTest : public ::testing::Test {
 protected:
  OverlordTest() : engine_(platform_, engine::EngineConfig{.dataFolder = folder_.Path()}) {
    engine::SetLogEcho(false);
    // Some tests count the logged lines, so they must not see those of an earlier test.
    engine::ClearLog();
    Overlord::Load();  // no state of an earlier test's run (the folder is empty)
    // Load has just made a fresh record; dropping it lets a test begin with none, as
    // SaveWithoutARecordWritesAFreshOne needs.
    Overlord::saveData.reset();
    Overlord::menuChangeData.reset();
  }
  // Runs even when an ASSERT ended the test early, so a fault still set, a changed lock wait or an
  // untaken notice does not leak into the next test. Taking a notice also clears it.
  ~OverlordTest() override {
    Overlord::saveData.reset();
    Overlord::TakeNotice();
    Overlord::lockWaitMs = 2000;
    engine::SetFileFault(engine::FileStep::None);
  }
  std::string SaveFile() const { return folder_.File("save1.dqx"); }
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the next call reads it.
  void PutSave(const std::string& bytes) const { std::ofstream(SaveFile(), std::ios::binary) << bytes; }
  // A new run of the game: nothing in memory, the file read again.
  static void Restart() {
    Overlord::saveData.reset();
    Overlord::Load();
  }

  // The order matters: engine_ is built from folder_ and platform_, so both must be declared
  // before it, and they are destroyed after it.
  test::TempFolder folder_;
  engine::HeadlessPlatform platform_;
  engine::Engine engine_;
};

// Score, levels, worlds and firstPlay all differ from a fresh record, so a round trip that lost
// one of them would show. The worlds shown equal the unlocked ones, so "unlocksShown" is not
// written for this record.
GameSaveData Sample() {
  GameSaveData data;
  data.score = 104;
  data.levelSaveDatas = {{0, 1, 3}, {0, 2, 1}, {1, 1, 2}};
  data.unlockedWorlds = {0, 1};
  data.unlocksShown = {0, 1};
  data.firstPlay = true;
  return data;
}

TEST_F(OverlordTest, LoadWithoutAFileGivesAFreshRecordAndWritesNothing) {
  Overlord::Load();
  ASSERT_TRUE(Overlord::saveData);
  // A new game starts at 99, the base of the sums further down: a score worked out again is 99
  // plus the points of all levels.
  EXPECT_EQ(Overlord::saveData->score, 99);
  EXPECT_TRUE(Overlord::saveData->levelSaveDatas.empty());
  EXPECT_EQ(Overlord::saveData->unlockedWorlds, std::vector<std::int32_t>{0});
  EXPECT_FALSE(Overlord::saveData->firstPlay);
  EXPECT_FALSE(engine::FileExists(SaveFile()));
}

TEST_F(OverlordTest, SaveWithoutARecordWritesAFreshOne) {
  // The fixture left no record in memory, so Save has to make one before it can write.
  Overlord::Save();
  ASSERT_TRUE(Overlord::saveData);
  EXPECT_EQ(*Overlord::saveData, GameSaveData{});
  Overlord::saveData.reset();
  Overlord::Load();
  EXPECT_EQ(*Overlord::saveData, GameSaveData{});
}

TEST_F(OverlordTest, ARecordRoundTripsAndAShorterOneLeavesNoTrace) {
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  Overlord::Save();
  Overlord::saveData.reset();
  Overlord::Load();
  EXPECT_EQ(*Overlord::saveData, Sample());

  // The file still holds what this game itself wrote last, so Save replaces it. If it merged here,
  // the three old levels would come back beside {2, 5, 1}.
  Overlord::saveData->levelSaveDatas = {{2, 5, 1}};
  Overlord::Save();
  Overlord::saveData.reset();
  Overlord::Load();
  EXPECT_EQ(Overlord::saveData->levelSaveDatas, (std::vector<LevelSaveData>{{2, 5, 1}}));
  EXPECT_EQ(platform_.WrittenFiles().back(), SaveFile()) << "the platform hears of every write";
}

// The worlds whose opening the menu has shown: kept only when they are not
// all the unlocked worlds, and a file without them (an earlier build's) had
// every world it unlocked seen open.
TEST_F(OverlordTest, TheWorldsShownOpenRoundTripAndDefaultToTheUnlockedOnes) {
  // `written` says whether the file must hold "unlocksShown". In the last row both lists name the
  // same worlds in another order; the order is part of the record, so the list is written.
  const struct {
    std::vector<std::int32_t> unlocked, shown;
    bool written;
  } cases[] = {
      {{0, 1}, {0, 1}, false},
      {{0, 1, 2}, {0, 1}, true},  // world 2 entered from a level, not yet shown
      {{0, 2, 1}, {0, 1, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unlocked.size());
    GameSaveData data = Sample();
    data.unlockedWorlds = c.unlocked;
    data.unlocksShown = c.shown;
    Overlord::saveData = std::make_unique<GameSaveData>(data);
    Overlord::Save();
    Restart();
    EXPECT_EQ(*Overlord::saveData, data);
    EXPECT_EQ(nlohmann::ordered_json::from_cbor(test::ReadFile(SaveFile()))["GameSaveData"].contains(
                  "unlocksShown"),
              c.written);
  }
  // Record() writes no "unlocksShown", so the list must come from the unlocked worlds, in their
  // order 0, 3, 1.
  PutSave(Cbor(Record(99, Json::array(), {0, 3, 1})));
  Restart();
  EXPECT_EQ(Overlord::saveData->unlocksShown, (std::vector<std::int32_t>{0, 3, 1}));
}

TEST_F(OverlordTest, TheFileHoldsTheRecordAndMemberNamesInTheirOrder) {
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  Overlord::Save();
  const std::string bytes = test::ReadFile(SaveFile());
  // ordered_json keeps the members as the file has them; plain json would sort them by name and
  // hide a changed order.
  const auto root = nlohmann::ordered_json::from_cbor(bytes);
  ASSERT_TRUE(root.contains("GameSaveData"));
  std::vector<std::string> members;
  for (const auto& item : root["GameSaveData"].items()) members.push_back(item.key());
  EXPECT_EQ(members, (std::vector<std::string>{"score", "levelSaveDatas", "unlockedWorlds", "firstPlay"}));
  std::vector<std::string> levelMembers;
  for (const auto& item : root["GameSaveData"]["levelSaveDatas"][0]["LevelSaveData"].items()) {
    levelMembers.push_back(item.key());
  }
  EXPECT_EQ(levelMembers, (std::vector<std::string>{"worldID", "levelID", "points"}));
}

TEST_F(OverlordTest, AFailedSaveLeavesTheOldFileWhole) {
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  Overlord::Save();
  const std::string before = test::ReadFile(SaveFile());
  // Each step of a write fails in turn. Whichever it is, the old bytes must stay, one line is
  // logged, and the new score lives on in memory for a later save.
  for (auto step :
       {engine::FileStep::Open, engine::FileStep::Write, engine::FileStep::Sync, engine::FileStep::Rename}) {
    engine::ClearLog();
    Overlord::saveData->score = 150;
    engine::SetFileFault(step);
    Overlord::Save();
    engine::SetFileFault(engine::FileStep::None);
    EXPECT_EQ(test::ReadFile(SaveFile()), before) << static_cast<int>(step);
    ASSERT_EQ(engine::LoggedLines().size(), 1u);
    EXPECT_NE(engine::LoggedLines()[0].find("not saved"), std::string::npos);
    EXPECT_EQ(Overlord::saveData->score, 150) << "progress in memory is kept";
  }
  Overlord::Save();  // and the next save goes through
  Overlord::saveData.reset();
  Overlord::Load();
  EXPECT_EQ(Overlord::saveData->score, 150);
}

TEST_F(OverlordTest, AnUnusableFileIsMovedAsideAndAFreshRecordUsed) {
  const std::string valid = tilepath::EncodeSaveData(Sample());
  // The length 10 in "noise" is needed because the text holds a zero byte, where a plain C string
  // would end. "too large" is a valid record followed by enough zeros to pass the limit, so its
  // size is what is wrong with it.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"empty", ""},
      {"noise", std::string("\xff\x00\x13garbage", 10)},
      {"not a record", Cbor(Json::array({1, 2, 3}))},
      {"other root", Cbor({{"SomethingElse", {{"score", 1}}}})},
      {"wrong member type", Cbor(Record("many", Json::array()))},
      {"too large", valid + std::string(tilepath::kMaxSaveBytes, '\0')},
      {"600 KB of maps nested in maps",
       [] {
         // Each round adds 3 bytes, so 200000 rounds make 600000. The closing zero byte is the
         // innermost value, which makes the nesting complete: the depth is the trouble, not a
         // cut-off file.
         std::string maps;
         for (int i = 0; i < 200000; ++i) maps += "\xa1\x61k";  // {"k": {"k": ...
         return maps + '\0';
       }()},
  };
  // Files that crashed the game or were trusted with values out of range.
  for (const auto& entry : fs::directory_iterator(std::string(TILEPATH_SOURCE_DIR) + "/tests/data/saves")) {
    cases.emplace_back(entry.path().filename().string(), test::ReadFile(entry.path()));
  }
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    // Removes the copy kept for the previous case, so that exactly one is expected below.
    for (const auto& old : AsideFiles(folder_.Path())) fs::remove(old);
    PutSave(content);
    engine::ClearLog();
    Restart();
    ASSERT_TRUE(Overlord::saveData);
    // Nothing has been saved in this test, so there is no earlier save to fall back on and the
    // record must be a fresh one.
    EXPECT_EQ(*Overlord::saveData, GameSaveData{});
    EXPECT_EQ(engine::LoggedLines().size(), 1u);
    const auto aside = AsideFiles(folder_.Path());
    ASSERT_EQ(aside.size(), 1u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files, which can be hundreds
    // of kilobytes.
    EXPECT_TRUE(test::ReadFile(aside[0]) == content) << "the player's file is kept as it was";
    EXPECT_FALSE(engine::FileExists(SaveFile()));
    EXPECT_EQ(Overlord::TakeNotice(), "Your saved progress could not be read; it was kept as " +
                                          fs::path(aside[0]).filename().string() +
                                          " and a fresh game started");
  }
}

TEST_F(OverlordTest, ARecordHoldsOnlyValuesThisGameCanHave) {
  // A level gives at most 3 points, so the highest usable score is kTop - 3: from kTop - 2, a rise
  // of 3 would end one past INT32_MAX. Rows about points, such as 103 with 4 points, carry the
  // score those points would make, so the points alone cause the refusal.
  constexpr std::int64_t kTop = INT32_MAX;
  const struct {
    const char* name;
    Json record;
    bool usable;
  } cases[] = {
      {"score 0", Record(0, Json::array()), true},
      {"score just below overflow", Record(kTop - 3, {{0, 1, 3}}), true},
      {"score a rise could overflow", Record(kTop - 2, Json::array()), false},
      {"negative score", Record(-1, Json::array()), false},
      {"score beyond 64 bits signed", Record(std::uint64_t{18446744073709551615u}, Json::array()), false},
      {"score as a fraction", Record(104.0, Json::array()), false},
      {"points 0 and 3", Record(102, {{0, 1, 0}, {0, 2, 3}}), true},
      {"points 4", Record(103, {{0, 1, 4}}), false},
      {"points -1", Record(99, {{0, 1, -1}}), false},
      {"points at int32's bottom", Record(99, {{0, 1, INT32_MIN}}), false},
      {"the last world and level", Record(102, {{tilepath::kMaxWorldID, 12, 3}}, {0, tilepath::kMaxWorldID}),
       true},
      {"a world past the last", Record(102, {{tilepath::kMaxWorldID + 1, 1, 3}}), false},
      {"a negative world", Record(102, {{-1, 1, 3}}), false},
      {"level 0", Record(102, {{0, 0, 3}}), false},
      {"level 13", Record(102, {{0, 13, 3}}), false},
      {"one level twice", Record(105, {{0, 1, 3}, {0, 1, 3}}), false},
      {"the same level of two worlds", Record(105, {{0, 1, 3}, {1, 1, 3}}), true},
      {"an unlocked world past the last", Record(99, Json::array(), {0, tilepath::kMaxWorldID + 1}), false},
      {"a negative unlocked world", Record(99, Json::array(), {-1}), false},
      {"worlds shown open", Shown(Record(99, Json::array(), {0, 1}), {0, tilepath::kMaxWorldID}), true},
      {"no world shown open", Shown(Record(99, Json::array(), {0, 1}), Json::array()), true},
      {"a world shown open twice", Shown(Record(99, Json::array(), {0, 1}), {0, 1, 1}), false},
      {"a world shown open past the last", Shown(Record(99, Json::array()), {tilepath::kMaxWorldID + 1}),
       false},
      {"worlds shown open not a list", Shown(Record(99, Json::array()), 1), false},
  };
  // Accepting and explaining exclude each other: a usable record leaves `error` empty, and a
  // refused one must fill it.
  for (const auto& c : cases) {
    std::string error;
    const auto data = tilepath::DecodeSaveData(Cbor(c.record), error);
    EXPECT_EQ(data.has_value(), c.usable) << c.name << ": " << error;
    EXPECT_EQ(error.empty(), c.usable) << c.name << ": a refusal says why";
  }
}

TEST_F(OverlordTest, ScoresNeverOverflow) {
  // A sum past the top stops at INT32_MAX, as INT32_MAX - 1 plus 3 does, and a negative rise
  // changes nothing: 120 with -2 stays 120.
  const struct {
    std::int32_t score, rise, raised;
  } cases[] = {{99, 3, 102}, {INT32_MAX - 1, 3, INT32_MAX}, {INT32_MAX, 3, INT32_MAX}, {120, -2, 120}};
  for (const auto& c : cases) EXPECT_EQ(tilepath::RaisedScore(c.score, c.rise), c.raised) << c.score;
}

TEST_F(OverlordTest, MergingKeepsTheBestOfBothAndWorksTheScoreOutAgain) {
  GameSaveData mine;
  mine.levelSaveDatas = {{0, 1, 2}, {0, 2, 3}};
  mine.unlockedWorlds = {0, 1};
  mine.score = 104;
  GameSaveData theirs;
  theirs.levelSaveDatas = {{0, 2, 1}, {1, 5, 3}, {0, 1, 3}};
  theirs.unlockedWorlds = {0, 2};
  theirs.unlocksShown = {2, 0};
  theirs.score = 106;
  theirs.firstPlay = true;
  // Level by level the higher points win: level 1 of world 0 takes 3 over 2, level 2 takes 3 over
  // 1, and level 5 of world 1 is only in theirs. That makes 9 points, so the score is 108, neither
  // 104 nor 106.
  const GameSaveData merged = tilepath::MergeSaveData(mine, theirs);
  EXPECT_EQ(merged.levelSaveDatas, (std::vector<LevelSaveData>{{0, 1, 3}, {0, 2, 3}, {1, 5, 3}}));
  EXPECT_EQ(merged.unlockedWorlds, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(merged.unlocksShown, (std::vector<std::int32_t>{0, 2})) << "world 1 is still to be shown open";
  EXPECT_EQ(merged.score, 99 + 9);
  EXPECT_FALSE(merged.firstPlay) << "one game's menu has cleared it";
  // firstPlay stays true only while both records have it set.
  mine.firstPlay = true;
  EXPECT_TRUE(tilepath::MergeSaveData(mine, theirs).firstPlay);
}

TEST_F(OverlordTest, ASaveKeepsWhatAnotherGameSavedMeanwhile) {
  Overlord::Load();
  Overlord::saveData->levelSaveDatas = {{0, 1, 3}};
  Overlord::saveData->score = 102;
  Overlord::Save();
  // Another game on the same folder finished a level of its own.
  GameSaveData other;
  other.levelSaveDatas = {{0, 1, 1}, {0, 2, 2}};
  other.unlockedWorlds = {0, 1};
  other.score = 102;
  // Replaces the file without Overlord's knowledge, so the next Save finds something it did not
  // write and has to merge.
  PutSave(tilepath::EncodeSaveData(other));

  Overlord::saveData->levelSaveDatas.emplace_back(0, 3, 1);
  Overlord::saveData->score = 103;
  Overlord::Save();
  GameSaveData expected;
  // This game's levels come first in their own order, then those only the other game had. Level 1
  // keeps its 3 points against the other's 1, and 3 + 1 + 2 gives the 6 added to 99.
  expected.levelSaveDatas = {{0, 1, 3}, {0, 3, 1}, {0, 2, 2}};
  expected.unlockedWorlds = {0, 1};
  expected.score = 99 + 6;
  EXPECT_EQ(*Overlord::saveData, expected) << "the game plays on with both";
  Restart();
  EXPECT_EQ(*Overlord::saveData, expected);
}

TEST_F(OverlordTest, AFileDamagedWhileTheGameRunsIsKeptAsideAtTheNextSave) {
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  Overlord::Save();
  PutSave("damaged meanwhile");
  // The record in memory is intact, so it is written once the damaged file has been moved out of
  // the way. The notice therefore speaks of this game's progress, not of a fresh start.
  Overlord::Save();
  const auto aside = AsideFiles(folder_.Path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(test::ReadFile(aside[0]), "damaged meanwhile");
  EXPECT_EQ(Overlord::TakeNotice(), "Your saved progress could not be read; it was kept as " +
                                        fs::path(aside[0]).filename().string() +
                                        " and this game's progress saved");
  Restart();
  EXPECT_EQ(*Overlord::saveData, Sample());
}

TEST_F(OverlordTest, LoadRemovesWhatAnInterruptedSaveLeftBehind) {
  const std::string leftover = SaveFile() + ".tmp-Ab12Cd";
  { std::ofstream(leftover) << "half a record"; }
  // A young temporary file could belong to another game that is saving right now. An hour-old one
  // cannot, so Load may remove it.
  fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(1));
  Overlord::Load();
  EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(OverlordTest, AFileThatCannotBeReadIsKeptAndNeverWrittenOver) {
  const std::string valid = tilepath::EncodeSaveData(Sample());
  PutSave(valid);
  engine::SetFileFault(engine::FileStep::Read, EACCES);
  Overlord::Load();
  // The fault is gone before the saves below, so only Overlord's own memory of the failed read
  // keeps it from writing. Two saves show that the first refusal does not lift the ban.
  engine::SetFileFault(engine::FileStep::None);
  EXPECT_EQ(*Overlord::saveData, GameSaveData{}) << "the game plays on from a fresh record in memory";
  EXPECT_TRUE(AsideFiles(folder_.Path()).empty()) << "a read error is no sign of a damaged file";
  EXPECT_EQ(Overlord::TakeNotice(),
            "Your saved progress could not be read (Permission denied); it is left as it was, and this game "
            "will not be saved over it");
  Overlord::saveData->score = 150;
  Overlord::Save();
  Overlord::Save();
  EXPECT_EQ(test::ReadFile(SaveFile()), valid);
  // A new run forgets the ban and reads the file again, which was never touched.
  Restart();
  EXPECT_EQ(*Overlord::saveData, Sample()) << "once the file can be read again, its progress is back";
}

TEST_F(OverlordTest, AnUnusableFileThatCannotBeMovedAsideIsNeverWrittenOver) {
  const std::string noise("\xff\xfe garbage", 10);
  PutSave(noise);
  // Fails the step that moves the bad file aside. With no copy kept, writing would destroy the
  // player's only one, so both saves below must leave it alone.
  engine::SetFileFault(engine::FileStep::Move);
  Overlord::Load();
  engine::SetFileFault(engine::FileStep::None);
  EXPECT_EQ(*Overlord::saveData, GameSaveData{});
  EXPECT_EQ(Overlord::TakeNotice(),
            "Your saved progress could not be read or kept aside; a fresh game started, and it will not be "
            "saved over save1.dqx");
  Overlord::saveData->score = 150;
  Overlord::Save();
  Overlord::Save();
  EXPECT_EQ(test::ReadFile(SaveFile()), noise);
  EXPECT_TRUE(AsideFiles(folder_.Path()).empty());
}

TEST_F(OverlordTest, TwoUnusableFilesInTheSameSecondAreBothKept) {
  // Whatever second it is now or in a moment, a copy of that second is
  // already kept.
  const long long now = std::time(nullptr);
  // The names end in the current second. Taking this second and the next makes the first name
  // tried collide even if the clock moves on during the test.
  for (long long second = now; second <= now + 1; ++second) {
    std::ofstream(SaveFile() + ".bad-" + std::to_string(second)) << "kept earlier";
  }
  for (const char* content : {"first bad file", "second bad file"}) {
    PutSave(content);
    Restart();
  }
  // A multiset ignores the listing order but counts equal contents, so it shows that neither
  // earlier copy was replaced by a new one.
  std::multiset<std::string> kept;
  for (const auto& file : AsideFiles(folder_.Path())) kept.insert(test::ReadFile(file));
  EXPECT_EQ(kept, (std::multiset<std::string>{"kept earlier", "kept earlier", "first bad file",
                                              "second bad file"}));
}

// Whichever step of the write fails, what the player is told is why that
// step failed, not what the clean-up after it came to.
TEST_F(OverlordTest, APlayerIsToldOnceWhyProgressCannotBeSaved) {
  const struct {
    int code;
    const char* why;
  } cases[] = {{EROFS, "the data folder is read-only"},
               {EACCES, "the data folder is read-only"},
               {ENOSPC, "the disk is full"},
               {EIO, "Input/output error"}};
  // All sixteen pairs of step and error code are tried. The two codes for a folder that cannot be
  // written share one message, and a code with no message of its own gives the system's text.
  for (const engine::FileStep step :
       {engine::FileStep::Open, engine::FileStep::Write, engine::FileStep::Sync, engine::FileStep::Rename}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(step));
      // The notice is given once a run, so each case needs a new run to hear it again.
      Restart();
      engine::SetFileFault(step, c.code);
      Overlord::Save();
      EXPECT_EQ(Overlord::TakeNotice(), std::string("Progress cannot be saved: ") + c.why);
      Overlord::Save();
      EXPECT_EQ(Overlord::TakeNotice(), "") << "once a run";
      engine::SetFileFault(engine::FileStep::None);
    }
  }
}

// A record as full as a player's after five worlds, with a level under way.
GameSaveData Played() {
  // Five worlds of 12 levels make 60 entries. In each world the points 1, 2 and 3 come four times
  // each, 24 in all, so the score is 99 + 120 = 219. It agrees with the points, which matters for
  // a file without a checksum, where the points decide the score.
  GameSaveData data;
  data.unlockedWorlds = {0, 1, 2, 3, 4};
  for (std::int32_t world = 0; world < 5; ++world) {
    for (std::int32_t level = 1; level <= 12; ++level) {
      data.levelSaveDatas.emplace_back(world, level, 1 + (world + level) % 3);
    }
  }
  data.score = 99;
  for (const LevelSaveData& level : data.levelSaveDatas) data.score += level.points;
  data.resetGeneration = 2;
  data.levelInProgress = tilepath::LevelInProgress{4, 3, "RRULDDLU"};
  return data;
}

TEST_F(OverlordTest, ASaveNeverWritesWhileAnotherGameHoldsTheFolder) {
  // Each save below that meets the held lock waits this long before it gives up, so a short wait
  // keeps the test quick.
  Overlord::lockWaitMs = 100;
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  ASSERT_TRUE(Overlord::Save());
  GameSaveData other = Sample();
  other.levelSaveDatas.emplace_back(3, 4, 2);
  other.score += 2;
  {
    // Another game, stuck in its save: it holds the lock and is about to
    // put its own record in place.
    const engine::FolderLock stalled(folder_.Path());
    // The lock is freed when `stalled` goes out of scope at the end of this block; the save after
    // the block depends on that.
    ASSERT_TRUE(stalled.Locked());
    PutSave(tilepath::EncodeSaveData(other));
    Overlord::saveData->levelSaveDatas.emplace_back(2, 7, 3);
    Overlord::saveData->score += 3;
    EXPECT_FALSE(Overlord::Save());
    EXPECT_FALSE(Overlord::Save());
    EXPECT_EQ(test::ReadFile(SaveFile()), tilepath::EncodeSaveData(other)) << "nothing written unlocked";
    EXPECT_EQ(Overlord::TakeNotice(),
              "Progress cannot be saved now: another copy of the game is busy with the save file. It is kept "
              "and saved with your next step");
    EXPECT_EQ(Overlord::TakeNotice(), "") << "said once";
  }
  // The failed saves lost nothing: the level added in memory is still there, and the other game's
  // file is now read and merged with it.
  ASSERT_TRUE(Overlord::Save()) << "the next save tries again";
  Restart();
  GameSaveData both = Sample();
  both.levelSaveDatas.emplace_back(2, 7, 3);
  both.levelSaveDatas.emplace_back(3, 4, 2);
  // Sample's levels give 6 points, this game's new level 3 and the other game's 2, so the score is
  // 110.
  both.score = 99 + 6 + 3 + 2;
  EXPECT_EQ(*Overlord::saveData, both);

  // A game that lets go within the wait: this one waits, reads what it wrote
  // and merges it in.
  Overlord::lockWaitMs = 5000;
  GameSaveData later = both;
  later.levelSaveDatas.emplace_back(4, 1, 3);
  // The thread is the other game. It takes the lock, writes after 150 ms and lets go; the lock
  // must hold off this thread too, although both are in one process. It reads `later` by
  // reference, so it has to be joined before the test returns.
  std::thread slow([&] {
    const engine::FolderLock lock(folder_.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    PutSave(tilepath::EncodeSaveData(later));
  });
  // Gives the thread time to take the lock first. Save then starts about 100 ms before the lock is
  // freed, well inside the wait of 5000 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Overlord::saveData->levelSaveDatas.emplace_back(4, 2, 1);
  EXPECT_TRUE(Overlord::Save());
  slow.join();
  Restart();
  // One level came from each side: level 1 of world 4 from the file and level 2 from memory.
  EXPECT_EQ(Overlord::saveData->levelSaveDatas.size(), both.levelSaveDatas.size() + 2);
}

TEST_F(OverlordTest, NoFlipOfOneBitInARealSaveIsTakenForAnotherRecord) {
  Overlord::saveData = std::make_unique<GameSaveData>(Played());
  ASSERT_TRUE(Overlord::Save());
  const std::string bytes = test::ReadFile(SaveFile());
  struct Count {
    int flips = 0, refused = 0, same = 0, changed = 0;
  };
  // Flips each bit of the file in turn and sorts the outcomes: refused, read as the same record,
  // or read as a different one. Only the last would do harm, since the player would get progress
  // that was never made.
  const auto countFlips = [](const std::string& file, const GameSaveData& original) {
    Count count;
    engine::SetLogEcho(false);
    for (std::size_t bit = 0; bit < file.size() * 8; ++bit) {
      std::string flipped = file;
      // Bits count from the lowest of each byte: bit 10 is in byte 1 and flipped with 1 << 2.
      flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
      std::string error;
      const auto data = tilepath::DecodeSaveData(flipped, error);
      ++count.flips;
      if (!data) {
        ++count.refused;
      } else if (*data == original) {
        ++count.same;
      } else {
        ++count.changed;
      }
    }
    return count;
  };
  const Count now = countFlips(bytes, Played());
  // The same record as earlier builds wrote it, with no checksum.
  Json root = Json::from_cbor(bytes);
  // Only the checksum goes; the record itself stays as it was. This run is the control: some flips
  // must change the record here, or the zero above would say nothing about the checksum.
  root.erase("Checksum");
  const Count unchecked = countFlips(Cbor(root), Played());
  std::printf(
      "single-bit flips of a %zu-byte save: %d, refused %d, same record %d, changed record %d; "
      "without the checksum: %d flips, changed record %d\n",
      bytes.size(), now.flips, now.refused, now.same, now.changed, unchecked.flips, unchecked.changed);
  EXPECT_EQ(now.changed, 0);
  EXPECT_GT(unchecked.changed, 0) << "the figure above measures something";
}

TEST_F(OverlordTest, ADamagedSaveFallsBackToTheSaveBeforeIt) {
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  ASSERT_TRUE(Overlord::Save());
  Overlord::saveData->levelSaveDatas.emplace_back(1, 2, 3);
  Overlord::saveData->score += 3;
  // The second save keeps the first one as save1.dqx.last, which is what the fallback reads.
  ASSERT_TRUE(Overlord::Save());
  std::string damaged = test::ReadFile(SaveFile());
  // Changes a single bit in the middle of the file. The checksum no longer matches, so Load takes
  // the save before it, and the level added last is gone.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x04);
  PutSave(damaged);
  Restart();
  EXPECT_EQ(*Overlord::saveData, Sample()) << "at most the last save is lost";
  const auto aside = AsideFiles(folder_.Path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(test::ReadFile(aside[0]), damaged) << "the damaged file is kept as it was";
  EXPECT_EQ(Overlord::TakeNotice(), "Your saved progress could not be read; it was kept as " +
                                        fs::path(aside[0]).filename().string() +
                                        " and the save before it was restored");
  ASSERT_TRUE(Overlord::Save());
  Restart();
  EXPECT_EQ(*Overlord::saveData, Sample());

  // Both damaged: a fresh game, both files left for whoever looks.
  PutSave("rot");
  // With the earlier save damaged as well, nothing is left to restore.
  std::ofstream(SaveFile() + ".last", std::ios::binary) << "rot too";
  Restart();
  EXPECT_EQ(*Overlord::saveData, GameSaveData{});
}

TEST_F(OverlordTest, AFileOfAnEarlierBuildStillLoadsWithItsPointsHolding) {
  // No checksum; the score is not what the points make.
  PutSave(Cbor(Record(150, {{0, 1, 3}, {0, 2, 2}}, {0, 1})));
  Restart();
  EXPECT_EQ(Overlord::saveData->levelSaveDatas, (std::vector<LevelSaveData>{{0, 1, 3}, {0, 2, 2}}));
  EXPECT_EQ(Overlord::saveData->unlockedWorlds, (std::vector<std::int32_t>{0, 1}));
  // The levels give 3 + 2 points, so the score becomes 104 and the stored 150 is dropped.
  EXPECT_EQ(Overlord::saveData->score, 99 + 5) << "the points hold";
  EXPECT_TRUE(AsideFiles(folder_.Path()).empty());
}

TEST_F(OverlordTest, AResetSurvivesAnotherGameThatHeldTheOldProgress) {
  PutSave(tilepath::EncodeSaveData(Sample()));
  Restart();           // this game holds the old progress...
  GameSaveData reset;  // ...while another resets it
  reset.resetGeneration = 1;
  PutSave(tilepath::EncodeSaveData(reset));
  // This game's record is from before the reset. Since the file has a newer generation, Save takes
  // the file's record whole instead of merging, and even this new level is given up.
  Overlord::saveData->levelSaveDatas.emplace_back(2, 2, 3);
  ASSERT_TRUE(Overlord::Save());
  EXPECT_EQ(*Overlord::saveData, reset) << "no old level comes back";
  Restart();
  EXPECT_EQ(*Overlord::saveData, reset);

  // The reset itself raises the generation past the file's.
  GameSaveData high = Sample();
  high.resetGeneration = 7;
  PutSave(tilepath::EncodeSaveData(high));
  // Memory says 0 while the file says 7, and the reset must end at 8, one past the higher. At 1, a
  // game still holding generation 7 would bring the old progress back with its next save.
  Overlord::saveData->resetGeneration = 0;
  std::string keptAs;
  std::string error;
  ASSERT_TRUE(Overlord::ResetProgress(keptAs, error)) << error;
  Restart();
  EXPECT_EQ(Overlord::saveData->resetGeneration, 8);
  EXPECT_TRUE(Overlord::saveData->levelSaveDatas.empty());
  EXPECT_FALSE(fs::exists(SaveFile() + ".last")) << "no way back to the old progress but the kept file";
}

TEST_F(OverlordTest, AResetThatCannotKeepTheOldFileChangesNothing) {
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  ASSERT_TRUE(Overlord::Save());
  const std::string before = test::ReadFile(SaveFile());
  // A reset first moves the old file aside. If that fails it has to stop there, with the file and
  // the record in memory both unchanged and a reason in `error`.
  engine::SetFileFault(engine::FileStep::Move);
  std::string keptAs;
  std::string error;
  EXPECT_FALSE(Overlord::ResetProgress(keptAs, error));
  engine::SetFileFault(engine::FileStep::None);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(test::ReadFile(SaveFile()), before);
  EXPECT_EQ(*Overlord::saveData, Sample());
}

TEST_F(OverlordTest, ASaveThatIsNoPlainFileIsToldOfAndLeftAsItIs) {
  // The TempFolder is a temporary that ends with this statement and lends only its name. The file
  // therefore lies outside the data folder and is removed by hand at the end.
  const std::string outside = test::TempFolder().Path() + "-outside";
  const std::string outsideBytes = tilepath::EncodeSaveData(Sample());
  { std::ofstream(outside, std::ios::binary) << outsideBytes; }
  // Load must find out the kind of file before opening it: opening a pipe for reading with no
  // writer would block. The link points to a valid record, so following it would load Sample() and
  // fail the check for a fresh one.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"folder", [](const std::string& p) { fs::create_directory(p); }},
      {"link outside", [&](const std::string& p) { fs::create_symlink(outside, p); }},
      // A device node needs the right to make one; a link to one serves as well.
      {"device",
       [](const std::string& p) {
         if (::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) fs::create_symlink("/dev/null", p);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all is needed because an earlier case may have left a folder. A link is removed
    // itself, not what it points to.
    fs::remove_all(SaveFile());
    c.make(SaveFile());
    ASSERT_TRUE(fs::exists(fs::symlink_status(SaveFile())));
    // symlink_status does not follow links, so a link counts as a link, and the check after the
    // save notices if it was replaced by a plain file.
    const auto kind = fs::symlink_status(SaveFile()).type();
    Restart();
    EXPECT_EQ(*Overlord::saveData, GameSaveData{});
    EXPECT_EQ(
        Overlord::TakeNotice(),
        "Your saved progress could not be read (save1.dqx is not a plain file); it is left as it was, and "
        "this game will not be saved over it");
    Overlord::saveData->score = 150;
    EXPECT_FALSE(Overlord::Save());
    EXPECT_EQ(fs::symlink_status(SaveFile()).type(), kind) << "nothing put in its place";
    // Shows that the save was not written through the link either.
    EXPECT_EQ(test::ReadFile(outside), outsideBytes);
  }
  fs::remove(outside);
}

TEST_F(OverlordTest, ASaveRemovesEveryLeftoverOfAnInterruptedOne) {
  // Under the lock no game can be writing: even a young one is a leftover.
  const std::string leftover = SaveFile() + ".tmp-Ab12Cd";
  { std::ofstream(leftover) << "half a record"; }
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  // Here the leftover was made a moment ago and its age is not set back, unlike in the test of
  // Load. Save holds the folder's lock, so it can remove the file at any age.
  ASSERT_TRUE(Overlord::Save());
  EXPECT_FALSE(fs::exists(leftover));
}

}  // namespace
