// The player's daily puzzles: per date played, the best stars and the moves
// they took, kept in a file of its own beside the save ("daily.dqx"), so that
// a save file of an older game, which has none, loads as it always did, and
// the progress record's format stays as it is. The file is CBOR: a map whose
// one key "DailyRecord" holds a list of [day, stars, moves] triples, the day
// counted from 1970-01-01, oldest first.
//
// A streak is the run of consecutive days played up to today (or up to
// yesterday, while today's puzzle is still to do); the calendar shows the
// stars of the last 30 days.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilepath {

struct DailyResult {
  std::int32_t day = 0;    // days since 1970-01-01
  std::int32_t stars = 0;  // 1 to 3
  std::int32_t moves = 0;  // the moves of the best result
  friend bool operator==(const DailyResult&, const DailyResult&) = default;
};

struct DailyRecord {
  std::vector<DailyResult> results;  // one per day, oldest first
  friend bool operator==(const DailyRecord&, const DailyRecord&) = default;
};

// What a daily record can hold: the days of 2000-01-01 to 9999-12-31, the
// latest kMaxDailyResults of them (more than a year), moves up to a million.
inline constexpr std::int32_t kFirstDailyDay = 10957;   // 2000-01-01
inline constexpr std::int32_t kLastDailyDay = 2932896;  // 9999-12-31
inline constexpr std::size_t kMaxDailyResults = 400;
inline constexpr std::int32_t kMaxDailyMoves = 1'000'000;
inline constexpr std::size_t kMaxDailyBytes = 64u << 10;
inline constexpr const char* kDailyFileName = "daily.dqx";
inline constexpr int kCalendarDays = 30;

std::string EncodeDailyRecord(const DailyRecord& record);
// The record, or nothing (with `error`) when the bytes are not one this game
// could have written: too large, damaged, a day, stars or moves out of
// range, two results for one day, days out of order, too many results.
std::optional<DailyRecord> DecodeDailyRecord(std::string_view bytes, std::string& error);

// Notes a finished daily puzzle: the day's result is raised when this one is
// better (more stars, or as many in fewer moves). Only the latest
// kMaxDailyResults days are kept. Values out of range are ignored.
void RecordDaily(DailyRecord& record, std::int32_t day, std::int32_t stars, std::int32_t moves);
// Two copies together (two games on one data folder): every day of either,
// with the better result.
DailyRecord MergeDailyRecords(const DailyRecord& mine, const DailyRecord& theirs);
// The days in a row played, ending today, or yesterday when today is not
// played yet; 0 when neither is.
int DailyStreak(const DailyRecord& record, std::int32_t today);
// The stars of the last kCalendarDays days, the oldest first and today last;
// 0 for a day not played.
std::array<int, kCalendarDays> DailyCalendar(const DailyRecord& record, std::int32_t today);

// The file: a missing one is an empty record; one that cannot be read or is
// no record is nothing, with `error`. Saving writes atomically.
std::optional<DailyRecord> LoadDailyRecord(const std::string& path, std::string& error);
bool SaveDailyRecord(const std::string& path, const DailyRecord& record, std::string& error);

// Notes a finished daily puzzle in the record file of `folder`: read, raised
// and written again under the folder's lock (engine::FolderLock), so that two
// games finishing daily puzzles at once keep both results; without the lock,
// or when the file cannot be read, nothing is written and `error` says why.
// Gives the day's stars as they were before, 0 when the day was not played.
std::optional<std::int32_t> RecordDailyInFolder(const std::string& folder, std::int32_t day,
                                                std::int32_t stars, std::int32_t moves, std::string& error);

}  // namespace tilepath
