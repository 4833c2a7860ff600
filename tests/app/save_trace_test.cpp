// What the game asks of the system when it saves, traced with strace on the
// real binary: the new file is synced before it takes the old one's place,
// and the folder after, so that a power cut keeps one whole record.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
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
      "strace -f -qq -y -e trace=fsync,fdatasync,rename,renameat,renameat2 -o " + test::ShellQuote(trace));
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The calls on the save file and its folder, in order: "sync PATH" for a
  // synced descriptor, "rename FROM TO".
  const std::regex sync(R"re((?:fsync|fdatasync)\(\d+<([^>]*)>\) = 0)re");
  const std::regex rename(R"re(rename(?:at2?)?\((?:[^,"]+, )?"([^"]*)", (?:[^,"]+, )?"([^"]*)".*\) = 0)re");
  std::vector<std::string> calls;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, sync) && m[1].str().rfind(data, 0) == 0)
      calls.push_back("sync " + m[1].str());
    if (std::regex_search(line, m, rename) && m[2].str() == data + "/save1.dqx") {
      calls.push_back("rename " + m[1].str() + " " + m[2].str());
    }
  }
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  const std::string temporary = calls[1].substr(7, calls[1].find(' ', 7) - 7);
  EXPECT_TRUE(std::regex_match(temporary, std::regex(".*/save1\\.dqx\\.tmp-[A-Za-z0-9]{6}"))) << temporary;
  EXPECT_EQ(calls[0], "sync " + temporary);
  EXPECT_EQ(calls[2], "sync " + data);
}

}  // namespace
