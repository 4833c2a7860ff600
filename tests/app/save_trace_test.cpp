// What the game asks of the system when it saves, traced with strace on the
// real binary: the new file is created exclusively and never through a link,
// synced before it takes the old one's place, and the folder after, so that a
// power cut keeps one whole record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

TEST(SaveTrace, TheNewFileIsSyncedBeforeItsRenameAndTheFolderAfter) {
  ASSERT_EQ(std::system("command -v strace >/dev/null"), 0)
      << "strace is missing (scripts/deps.sh installs it)";
  test::ScratchFolder scratch("save-trace");
  const std::string data = (scratch.Path() / "data").string();
  const std::string trace = (scratch.Path() / "trace.txt").string();
  const test::BinaryRun run = test::RunTilepath(
      {"play", "--world", "0", "--level", "1", "--moves", "R", "--data-dir", data},
      test::NoLeakCheckSetting() +
          " strace -f -qq -y -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o " +
          test::ShellQuote(trace));
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The calls on the save file and its folder, in order: "sync PATH" for a
  // synced descriptor, "rename FROM TO".
  std::vector<std::string> calls;
  std::vector<std::string> opens;  // the flags of every open of a temporary save file
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("openat(") != std::string::npos &&
        line.find("\"" + data + "/save1.dqx.tmp-") != std::string::npos) {
      const auto flags = line.find(", O_");
      opens.push_back(line.substr(flags + 2, line.find(',', flags + 2) - flags - 2));
      continue;
    }
    if (line.size() < 4 || line.compare(line.size() - 4, 4, " = 0") != 0) continue;
    const auto open = line.find("sync(");
    const auto from = line.find('<', open);
    const auto to = line.find(">)", from);
    if (open != std::string::npos && from != std::string::npos && to != std::string::npos) {
      const std::string path = line.substr(from + 1, to - from - 1);
      if (path.rfind(data, 0) == 0) calls.push_back("sync " + path);
    }
    if (line.find("rename") != std::string::npos) {
      std::vector<std::string> quoted;  // the old and the new name
      for (auto q = line.find('"'); q != std::string::npos && quoted.size() < 2; q = line.find('"', q + 1)) {
        const auto end = line.find('"', q + 1);
        quoted.push_back(line.substr(q + 1, end - q - 1));
        q = end;
      }
      if (quoted.size() == 2 && quoted[1] == data + "/save1.dqx") calls.push_back("rename " + quoted[0]);
    }
  }
  // One save for the swipe (the level in progress), one for the solved level.
  ASSERT_EQ(calls.size(), 6u) << ::testing::PrintToString(calls);
  ASSERT_EQ(opens.size(), 2u) << ::testing::PrintToString(opens);
  const std::string mark = data + "/save1.dqx.tmp-";
  for (std::size_t save = 0; save < 2; ++save) {
    const std::string temporary = calls[3 * save + 1].substr(7);
    EXPECT_TRUE(temporary.rfind(mark, 0) == 0 && temporary.size() == mark.size() + 6) << temporary;
    EXPECT_EQ(calls[3 * save], "sync " + temporary);
    EXPECT_EQ(calls[3 * save + 2], "sync " + data);
    for (const char* flag : {"O_CREAT", "O_EXCL", "O_NOFOLLOW"}) {
      EXPECT_NE(("|" + opens[save] + "|").find(std::string("|") + flag + "|"), std::string::npos)
          << opens[save];
    }
  }
}

}  // namespace
