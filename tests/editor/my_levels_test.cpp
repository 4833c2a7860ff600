/*
 * Exercises the player's own levels against a temporary data folder, from saving through to
 * listing. Levels go in through SaveMyLevel, which answers with the file's path, and come back
 * through ListMyLevels or LoadLevelFile, so what is checked has been on disk. ReadMyLevelNote is
 * tried on bare text, without files.
 */
#include "editor/my_levels.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.hpp"
#include "format/level_writer.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"

namespace tilepath {
namespace {

const char* const kLevel = R"({"size": [3, 3], "blocks": [{"cell": [1, 2], "roads": [["L", "R"]]}],
    "mapRoads": [{"at": [-1, 1], "entry": "R"}]})";

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(MyLevelsTest, SavedLevelsAreOrdinaryLevelFilesListedByNumberWithTheirWorldAndPar) {
  test::TempFolder data;
  const LevelFile level = test::ParseTestLevel(kLevel);
  std::string error;
  const auto first = SaveMyLevel(data.Path(), "", level, 2, 5, error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(engine::FileNameOf(*first), "1.json");
  // A path outside the data folder is not written to, nor is its number taken over: the level
  // becomes 2.json, not 7.json. Par 0 stands for a level not yet proven.
  const auto second = SaveMyLevel(data.Path(), "/elsewhere/7.json", level, 0, 0, error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(engine::FileNameOf(*second), "2.json");
  // Saved again: the same file.
  EXPECT_EQ(SaveMyLevel(data.Path(), *first, level, 2, 6, error), first);
  // The reader takes it as it takes any level file.
  const auto read = LoadLevelFile(*first, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(LevelFileText(*read), LevelFileText(level));

  const MyLevelList list = ListMyLevels(data.Path());
  EXPECT_EQ(list.message, "");
  ASSERT_EQ(list.levels.size(), 2u);
  EXPECT_EQ(list.levels[0].name, "1");
  EXPECT_EQ(list.levels[0].world, 2);
  // Follows the second save's par of 6, not the first save's 5, so saving again renews the note as
  // well.
  EXPECT_EQ(list.levels[0].movesTo3, 6);
  EXPECT_EQ(list.levels[0].movesTo2, 9);
  EXPECT_EQ(list.levels[1].movesTo3, 0);  // saved before it was proven
}

TEST(MyLevelsTest, AHostileFileInTheFolderGetsOneMessageAndNothingIsLost) {
  test::TempFolder data;
  std::string error;
  ASSERT_TRUE(SaveMyLevel(data.Path(), "", test::ParseTestLevel(kLevel), 0, 1, error)) << error;
  const std::string folder = MyLevelsFolder(data.Path());
  // Nests thousands of arrays without closing one, which would take a reader that recurses without
  // a limit deep into the stack.
  const std::string broken = std::string("{\"size\": [3") + std::string(3000, '[');
  Write(folder + "/2.json", broken);
  Write(folder + "/3.json", std::string(LevelFile::kMaxFileBytes + 10, ' '));
  Write(folder + "/notes.txt", "not a level");
  // A folder can bear a level's name too.
  std::filesystem::create_directory(folder + "/4.json");

  const MyLevelList list = ListMyLevels(data.Path());
  ASSERT_EQ(list.levels.size(), 1u);
  EXPECT_EQ(list.message.find('\n'), std::string::npos);
  // Searching from position 0 makes this a test of how the message starts. The three are 2.json,
  // 3.json and 4.json; notes.txt is not counted.
  EXPECT_EQ(list.message.rfind("3 of your levels could not be read", 0), 0u) << list.message;
  EXPECT_EQ(test::ReadFile(folder + "/2.json"), broken);
  EXPECT_TRUE(engine::FileExists(folder + "/notes.txt"));
  // A new level takes the next number after every file in use.
  const auto next = SaveMyLevel(data.Path(), "", test::ParseTestLevel(kLevel), 0, 1, error);
  ASSERT_TRUE(next) << error;
  // Number 4 is in use although it is a folder.
  EXPECT_EQ(engine::FileNameOf(*next), "5.json");
}

TEST(MyLevelsTest, TheNoteIsReadOnlyWhenWellFormed) {
  struct Case {
    const char* text;
    int world, par;
  };
  // Worlds count from 1 in the note and from 0 in the code, so "world 3" reads as 2. A world or
  // par out of range voids both values, and a note that does not open the text is ignored.
  const Case cases[] = {
      {"// made in the editor: world 3, par 12\n{}", 2, 12},
      {"// made in the editor: world 3\n{}", 2, 0},
      {"// made in the editor: world 7, par 12\n{}", 0, 0},
      {"// made in the editor: world 1, par 999\n{}", 0, 0},
      {"{} // made in the editor: world 3, par 12", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that both values are set even when no note is found.
    int world = -1, par = -1;
    ReadMyLevelNote(c.text, world, par);
    EXPECT_EQ(world, c.world) << c.text;
    EXPECT_EQ(par, c.par) << c.text;
  }
}

}  // namespace
}  // namespace tilepath
