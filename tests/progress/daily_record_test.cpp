// The daily record: results kept per day at their best, two copies merged,
// the streak and the calendar, and the file, whose hostile bytes are refused
// with one line while a missing file is an empty record.
#include "progress/daily_record.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using tilepath::DailyRecord;
using tilepath::DailyResult;

constexpr std::int32_t kDay = 20818;  // 2026-12-31

std::string Cbor(const nlohmann::json& value) {
  const std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(value);
  return std::string(bytes.begin(), bytes.end());
}

TEST(DailyRecord, KeepsEachDaysBestResult) {
  DailyRecord record;
  tilepath::RecordDaily(record, kDay, 2, 9);
  tilepath::RecordDaily(record, kDay, 2, 11);  // as many stars in more moves: not better
  tilepath::RecordDaily(record, kDay - 2, 1, 30);
  tilepath::RecordDaily(record, kDay, 3, 12);  // more stars win, whatever the moves
  tilepath::RecordDaily(record, kDay - 1, 3, 7);
  tilepath::RecordDaily(record, kDay - 1, 3, 6);
  // Out of range: ignored.
  tilepath::RecordDaily(record, kDay, 4, 1);
  tilepath::RecordDaily(record, kDay, 3, 0);
  tilepath::RecordDaily(record, 0, 3, 5);
  const std::vector<DailyResult> expected{{kDay - 2, 1, 30}, {kDay - 1, 3, 6}, {kDay, 3, 12}};
  EXPECT_EQ(record.results, expected);

  // Only the latest days are kept.
  DailyRecord full;
  for (std::int32_t d = 0; d < 450; ++d) tilepath::RecordDaily(full, kDay - 449 + d, 1, 5);
  ASSERT_EQ(full.results.size(), tilepath::kMaxDailyResults);
  EXPECT_EQ(full.results.front().day, kDay - static_cast<std::int32_t>(tilepath::kMaxDailyResults) + 1);
  EXPECT_EQ(full.results.back().day, kDay);
  tilepath::RecordDaily(full, kDay - 440, 3, 3);  // older than all kept: dropped again
  EXPECT_EQ(full.results.front().day, kDay - static_cast<std::int32_t>(tilepath::kMaxDailyResults) + 1);
}

TEST(DailyRecord, TwoCopiesMergeToTheBetterOfEachDay) {
  DailyRecord mine{{{kDay - 3, 2, 10}, {kDay - 1, 3, 7}}};
  DailyRecord theirs{{{kDay - 3, 3, 12}, {kDay - 2, 1, 20}, {kDay - 1, 2, 5}}};
  const DailyRecord expected{{{kDay - 3, 3, 12}, {kDay - 2, 1, 20}, {kDay - 1, 3, 7}}};
  EXPECT_EQ(tilepath::MergeDailyRecords(mine, theirs), expected);
  EXPECT_EQ(tilepath::MergeDailyRecords(theirs, mine), expected);
  EXPECT_EQ(tilepath::MergeDailyRecords(mine, DailyRecord{}), mine);
}

TEST(DailyRecord, StreakAndCalendar) {
  const DailyRecord record{
      {{kDay - 40, 3, 5}, {kDay - 5, 1, 9}, {kDay - 3, 2, 8}, {kDay - 2, 3, 4}, {kDay - 1, 3, 6}}};
  const struct {
    std::int32_t today;
    int streak;
  } cases[] = {
      {kDay, 3},      // today still to do: the run up to yesterday counts
      {kDay - 1, 3},  // played today
      {kDay + 1, 0},  // neither today nor yesterday
      {kDay - 4, 1},  // today still to do, yesterday played after a gap
      {kDay - 6, 0},  // neither
      {kDay - 5, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(tilepath::DailyStreak(record, c.today), c.streak) << c.today;
  DailyRecord played = record;
  tilepath::RecordDaily(played, kDay, 2, 9);
  EXPECT_EQ(tilepath::DailyStreak(played, kDay), 4);

  const std::array<int, tilepath::kCalendarDays> calendar = tilepath::DailyCalendar(record, kDay);
  std::array<int, tilepath::kCalendarDays> expected{};
  expected[29 - 5] = 1;
  expected[29 - 3] = 2;
  expected[29 - 2] = 3;
  expected[29 - 1] = 3;
  EXPECT_EQ(calendar, expected);  // day kDay - 40 is past the calendar
}

TEST(DailyRecord, BytesRoundTripAndHostileOnesAreRefused) {
  const DailyRecord record{{{kDay - 1, 3, 6}, {kDay, 2, 11}}};
  std::string error;
  EXPECT_EQ(tilepath::DecodeDailyRecord(tilepath::EncodeDailyRecord(record), error), record) << error;
  EXPECT_EQ(tilepath::DecodeDailyRecord(tilepath::EncodeDailyRecord(DailyRecord{}), error), DailyRecord{});

  nlohmann::json tooMany = nlohmann::json::array();
  for (int i = 0; i < 401; ++i) tooMany.push_back({kDay - 500 + i, 1, 1});
  const struct {
    std::string bytes;
    const char* says;
  } bad[] = {
      {"", "not a readable daily record"},
      {"\xff\x00garbage", "not a readable daily record"},
      {std::string(tilepath::kMaxDailyBytes + 1, 'a'), "larger than a daily record can be"},
      {Cbor({{"GameSaveData", nlohmann::json::array()}}), "no \"DailyRecord\" list"},
      {Cbor({{"DailyRecord", 5}}), "no \"DailyRecord\" list"},
      {Cbor({{"DailyRecord", {{kDay, 3}}}}), "day entry 0 is not [day, stars, moves]"},
      {Cbor({{"DailyRecord", {{kDay, 3, "7"}}}}), "is not [day, stars, moves]"},
      {Cbor({{"DailyRecord", {{kDay, 4, 7}}}}), "day entry 0 is out of range"},
      {Cbor({{"DailyRecord", {{kDay, 3, 0}}}}), "out of range"},
      {Cbor({{"DailyRecord", {{100, 3, 7}}}}), "out of range"},
      {Cbor({{"DailyRecord", {{kDay, 3, 2000000}}}}), "out of range"},
      {Cbor({{"DailyRecord", {{kDay, 3, 7}, {kDay, 2, 7}}}}), "day entry 1 is not after the one before it"},
      {Cbor({{"DailyRecord", {{kDay, 3, 7}, {kDay - 1, 2, 7}}}}), "not after"},
      {Cbor({{"DailyRecord", tooMany}}), "401 days; a daily record keeps at most 400"},
      {Cbor({{"DailyRecord", {{{{{{kDay}}}}}}}}), "not a readable daily record"},
  };
  for (const auto& b : bad) {
    error.clear();
    EXPECT_FALSE(tilepath::DecodeDailyRecord(b.bytes, error)) << b.says;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(DailyRecord, TheFileBesideTheSave) {
  test::ScratchFolder scratch("daily-record");
  const std::string path = (scratch.Path() / tilepath::kDailyFileName).string();
  std::string error;
  // No file: an empty record, and nothing written.
  EXPECT_EQ(tilepath::LoadDailyRecord(path, error), DailyRecord{}) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
  const DailyRecord record{{{kDay, 3, 7}}};
  ASSERT_TRUE(tilepath::SaveDailyRecord(path, record, error)) << error;
  EXPECT_EQ(tilepath::LoadDailyRecord(path, error), record) << error;
  // A damaged file is refused with its name, and left as it is.
  { std::ofstream(path, std::ios::binary) << "not cbor at all"; }
  EXPECT_FALSE(tilepath::LoadDailyRecord(path, error));
  EXPECT_EQ(error.rfind(path + ": not a", 0), 0u) << error;
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Two running games finishing daily puzzles at once keep every result, and a
// game killed while it writes leaves the old record or the new one, never a
// broken file.
TEST(DailyRecord, TwoGamesAtOnceAndAKilledOneLoseNothing) {
  test::ScratchFolder scratch("daily-two-games");
  const std::string folder = scratch.Path().string();
  constexpr int kDaysEach = 40;
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  const int parity = other == 0 ? 1 : 0;
  bool ok = true;
  for (int i = 0; i < kDaysEach; ++i) {
    std::string error;
    ok = tilepath::RecordDailyInFolder(folder, kDay - 2 * i - parity, 1 + i % 3, 5 + i, error).has_value() &&
         ok;
  }
  if (other == 0) _exit(ok ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(ok && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string error;
  const auto record = tilepath::LoadDailyRecord((scratch.Path() / tilepath::kDailyFileName).string(), error);
  ASSERT_TRUE(record) << error;
  EXPECT_EQ(record->results.size(), static_cast<std::size_t>(2 * kDaysEach));

  for (int round = 0; round < 20; ++round) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (int i = 0;; ++i) {
        std::string ignored;
        tilepath::RecordDailyInFolder(folder, kDay - (i % 300), 1 + i % 3, 1 + i, ignored);
      }
    }
    usleep(static_cast<useconds_t>(200 + 370 * round));
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
    const auto after = tilepath::LoadDailyRecord((scratch.Path() / tilepath::kDailyFileName).string(), error);
    ASSERT_TRUE(after) << "round " << round << ": " << error;
    EXPECT_GE(after->results.size(), static_cast<std::size_t>(2 * kDaysEach));
  }
}

}  // namespace
