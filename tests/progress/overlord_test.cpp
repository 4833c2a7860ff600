#include "progress/overlord.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/files.hpp"
#include "support/headless_engine.hpp"

namespace {

using tilepath::GameSaveData;
using tilepath::LevelSaveData;
using tilepath::Overlord;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> AsideFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("save1.dqx.bad-", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

class OverlordTest : public ::testing::Test {
 protected:
  OverlordTest() : engine_(platform_, engine::EngineConfig{.dataFolder = folder_.Path()}) {
    engine::SetLogEcho(false);
    engine::ClearLog();
    Overlord::saveData.reset();
    Overlord::menuChangeData.reset();
  }
  ~OverlordTest() override {
    Overlord::saveData.reset();
    engine::SetWriteFault(engine::WriteStep::None);
  }
  std::string SaveFile() const { return folder_.File("save1.dqx"); }

  test::TempFolder folder_;
  engine::HeadlessPlatform platform_;
  engine::Engine engine_;
};

GameSaveData Sample() {
  GameSaveData data;
  data.score = 104;
  data.levelSaveDatas = {{0, 1, 3}, {0, 2, 1}, {1, 1, 2}};
  data.unlockedWorlds = {0, 1};
  data.firstPlay = true;
  return data;
}

TEST_F(OverlordTest, LoadWithoutAFileGivesAFreshRecordAndWritesNothing) {
  Overlord::Load();
  ASSERT_TRUE(Overlord::saveData);
  EXPECT_EQ(Overlord::saveData->score, 99);
  EXPECT_TRUE(Overlord::saveData->levelSaveDatas.empty());
  EXPECT_EQ(Overlord::saveData->unlockedWorlds, std::vector<std::int32_t>{0});
  EXPECT_FALSE(Overlord::saveData->firstPlay);
  EXPECT_FALSE(engine::FileExists(SaveFile()));
}

TEST_F(OverlordTest, SaveWithoutARecordWritesAFreshOne) {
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

  Overlord::saveData->levelSaveDatas = {{2, 5, 1}};
  Overlord::Save();
  Overlord::saveData.reset();
  Overlord::Load();
  EXPECT_EQ(Overlord::saveData->levelSaveDatas, (std::vector<LevelSaveData>{{2, 5, 1}}));
  EXPECT_EQ(platform_.WrittenFiles().back(), SaveFile()) << "the platform hears of every write";
}

TEST_F(OverlordTest, TheFileHoldsTheRecordAndMemberNamesInTheirOrder) {
  Overlord::saveData = std::make_unique<GameSaveData>(Sample());
  Overlord::Save();
  const std::string bytes = Slurp(SaveFile());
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
  const std::string before = Slurp(SaveFile());
  for (auto step : {engine::WriteStep::Open, engine::WriteStep::Write, engine::WriteStep::Sync,
                    engine::WriteStep::Rename}) {
    engine::ClearLog();
    Overlord::saveData->score = 150;
    engine::SetWriteFault(step);
    Overlord::Save();
    engine::SetWriteFault(engine::WriteStep::None);
    EXPECT_EQ(Slurp(SaveFile()), before) << static_cast<int>(step);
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
  auto cbor = [](const nlohmann::json& j) {
    auto bytes = nlohmann::json::to_cbor(j);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"empty", ""},
      {"noise", std::string("\xff\x00\x13garbage", 10)},
      {"not a record", cbor(nlohmann::json::array({1, 2, 3}))},
      {"other root", cbor({{"SomethingElse", {{"score", 1}}}})},
      {"wrong member type", cbor({{"GameSaveData",
                                   {{"score", "many"},
                                    {"levelSaveDatas", nlohmann::json::array()},
                                    {"unlockedWorlds", {0}},
                                    {"firstPlay", false}}}})},
  };
  for (const auto& [name, content] : cases) {
    for (const auto& old : AsideFiles(folder_.Path())) std::filesystem::remove(old);
    { std::ofstream(SaveFile(), std::ios::binary) << content; }
    engine::ClearLog();
    Overlord::saveData.reset();
    Overlord::Load();
    ASSERT_TRUE(Overlord::saveData) << name;
    EXPECT_EQ(*Overlord::saveData, GameSaveData{}) << name;
    EXPECT_EQ(engine::LoggedLines().size(), 1u) << name;
    const auto aside = AsideFiles(folder_.Path());
    ASSERT_EQ(aside.size(), 1u) << name;
    EXPECT_EQ(Slurp(aside[0]), content) << name << ": the player's file is kept as it was";
    EXPECT_FALSE(engine::FileExists(SaveFile())) << name;
  }
}

}  // namespace
