// `tilepath generate`, `grade` and `daily` through the real binary: what they
// write is proven again by `tilepath check`, the same options write the same
// bytes, and bad arguments get one line and exit status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

namespace fs = std::filesystem;

// Opened in binary so the bytes come back untouched and comparisons are exact. A file that cannot
// be opened gives an empty string rather than an error, so a missing file shows up as a mismatch
// in the comparison that uses it.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file under `dir`, by its path relative to it, with its bytes.
std::vector<std::pair<std::string, std::string>> Files(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files.push_back({fs::relative(entry.path(), dir).string(), Slurp(entry.path())});
  }
  // The iterator's order is unspecified, so two equal folders could be listed differently. Sorting
  // by relative path, then by bytes, lets the test compare two trees with a plain ==.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(GenerateCommand, WritesLevelsThatCheckProvesTheSameEveryTime) {
  test::ScratchFolder scratch("generate");
  const std::string first = (scratch.Path() / "first").string();
  const std::string second = (scratch.Path() / "second").string();
  // Both runs differ in --out alone, so any difference between the folders comes from the
  // generator and not from its options.
  for (const std::string& out : {first, second}) {
    const test::BinaryRun run = test::RunTilepath(
        {"generate", "--world", "3", "--seed", "42", "--count", "3", "--moves", "4-8", "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.OutLines().size(), 3u) << run.out;
  }
  // Names are relative to each folder, so "first" and "second" themselves do not count as a
  // difference. A file that is extra, missing or renamed fails this as surely as a changed byte.
  EXPECT_EQ(Files(first), Files(second));
  EXPECT_TRUE(fs::exists(fs::path(first) / "levels/w3/03.json"));
  EXPECT_TRUE(fs::exists(fs::path(first) / "levels/lead-in.json"));
  const test::BinaryRun check = test::RunTilepath({"check", "--content-dir", first});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // The generator was asked for three levels, yet the check counts 6 level files, so this line
  // also pins what is written beside them, such as the lead-in.
  EXPECT_NE(check.out.find("48 levels (6 level files) checked, no faults"), std::string::npos) << check.out;

  // Without --out, the same level files on stdout.
  const test::BinaryRun printed =
      test::RunTilepath({"generate", "--world", "3", "--seed", "42", "--count", "3", "--moves", "4-8"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  // The text must be the three files end to end in level order, which leaves no room on stdout for
  // a heading or a separator.
  EXPECT_EQ(printed.out, Slurp(fs::path(first) / "levels/w3/01.json") +
                             Slurp(fs::path(first) / "levels/w3/02.json") +
                             Slurp(fs::path(first) / "levels/w3/03.json"));

  // The grade reads them: a line per level, none repeating another.
  const test::BinaryRun grade =
      test::RunTilepath({"grade", "--world", "3", first + "/levels/w3/01.json", first + "/levels/w3/02.json",
                         first + "/levels/w3/03.json"});
  ASSERT_EQ(grade.exitCode, 0) << grade.err;
  EXPECT_EQ(grade.OutLines().size(), 5u) << grade.out;  // heading, three levels, medians
  EXPECT_EQ(grade.out.find("repeats"), std::string::npos) << grade.out;
  // A file given twice repeats itself.
  const test::BinaryRun twice = test::RunTilepath(
      {"grade", "--world", "3", first + "/levels/w3/01.json", first + "/levels/w3/01.json"});
  // The counterpart of the search above: it shows that the word does appear for a repeated level,
  // so its absence there means something.
  EXPECT_NE(twice.out.find("repeats"), std::string::npos) << twice.out;
}

TEST(GenerateCommand, TheDailyLevelIsTheDatesAndCheckProvesIt) {
  test::ScratchFolder scratch("daily");
  const test::BinaryRun once = test::RunTilepath({"daily", "--date", "2026-12-31"});
  const test::BinaryRun again = test::RunTilepath({"daily", "--date", "2026-12-31"});
  ASSERT_EQ(once.exitCode, 0) << once.err;
  EXPECT_EQ(once.out, again.out);
  EXPECT_NE(once.out.find("daily 2026-12-31"), std::string::npos) << once.out;
  // The next date must give other text, otherwise a command that ignored --date would pass the
  // comparison of the two runs above.
  EXPECT_NE(test::RunTilepath({"daily", "--date", "2027-01-01"}).out, once.out);
  const std::string out = (scratch.Path() / "day").string();
  const test::BinaryRun written = test::RunTilepath({"daily", "--date", "2026-12-31", "--out", out});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  const test::BinaryRun check = test::RunTilepath({"check", "--content-dir", out});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // 2026-12-31 is day 20818: world 20818 mod 6 = 4.
  EXPECT_EQ(Slurp(fs::path(out) / "levels/w4/01.json"), once.out);
}

TEST(GenerateCommand, BadArgumentsGetOneLine) {
  // Each case has one thing wrong. Among them are a range that runs backwards (8-5), one without
  // an upper end (5), one that starts at zero (0-4), a 29 February in a year that is not a leap
  // year, and a date written day first.
  const std::vector<std::vector<std::string>> cases = {
      {"generate"},
      {"generate", "--world", "6"},
      {"generate", "--world", "1", "--moves", "8-5"},
      {"generate", "--world", "1", "--moves", "5"},
      {"generate", "--world", "1", "--moves", "0-4"},
      {"generate", "--world", "1", "--size", "2x9"},
      {"generate", "--world", "1", "--count", "13"},
      {"generate", "--world", "1", "--seed", "-1"},
      {"generate", "--world", "1", "--colour", "red"},
      {"grade"},
      {"grade", "--catalogue", "x.json"},
      {"grade", "--catalogue", "--world", "2"},
      {"daily", "--date", "2026-02-29"},
      {"daily", "--date", "31-12-2026"},
      {"daily", "extra"},
  };
  for (const std::vector<std::string>& args : cases) {
    const test::BinaryRun run = test::RunTilepath(args);
    EXPECT_EQ(run.exitCode, 2) << args.back();
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. For the "daily" cases the line has to begin with "tilepath daily: ".
    EXPECT_EQ(run.err.rfind("tilepath " + args[0] + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "") << args.back();
  }
  // A level that cannot be read: graded as far as it goes, exit 1.
  const test::BinaryRun missing = test::RunTilepath({"grade", "no-such-level.json"});
  // Status 1 keeps a level that could not be read apart from the status 2 that bad arguments get.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no such level file"), std::string::npos) << missing.err;
}

}  // namespace
