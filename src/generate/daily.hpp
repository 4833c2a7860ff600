// The daily puzzle: one generated level per calendar date, the same for
// everyone who asks on that date, worked out from the date alone. The week
// climbs like a newspaper puzzle: Monday's is short and uses the world's one
// field kind, Sunday's is the longest and mixes in the earlier worlds' kinds.
// The worlds take turns day by day, so their field kinds rotate through all
// six.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "generate/generator.hpp"

namespace tilepath {

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the month's length
  bool operator==(const CalendarDate&) const = default;
};

// YYYY-MM-DD, a real date of the years 2000 to 9999; nothing otherwise.
std::optional<CalendarDate> ParseDate(const std::string& text);
std::string FormatDate(const CalendarDate& date);
// Days since 1970-01-01 (a Thursday), and back.
std::int64_t DayNumber(const CalendarDate& date);
CalendarDate DateOfDay(std::int64_t dayNumber);
// 0 for Monday to 6 for Sunday.
int Weekday(const CalendarDate& date);

// What the day's level is made of: its world and the generator's options.
struct DailyPlan {
  CalendarDate date;
  int world = 0;
  GenerateOptions options;
};
DailyPlan PlanDaily(const CalendarDate& date);

struct DailyLevel {
  DailyPlan plan;
  GeneratedLevel level;
};
// The day's level, a step at a time (LevelGenerator's steps), for a game that
// spreads the work over frames. Should the generator find none within the
// plan's budget, it tries again with the next seed and a range one move
// wider, up to six times.
class DailySearch {
 public:
  explicit DailySearch(const CalendarDate& date);
  // One step; true once done.
  bool Step();
  bool Done() const { return done_; }
  // The level once found; nothing while searching or when every try failed.
  const std::optional<DailyLevel>& Level() const { return level_; }
  const std::string& Error() const { return error_; }
  std::size_t Boards() const;  // searched so far

 private:
  DailyPlan plan_;
  GenerateOptions options_;
  LevelGenerator generator_;
  int attempt_ = 0;
  std::size_t boardsBefore_ = 0;  // by the tries before this one
  bool done_ = false;
  std::optional<DailyLevel> level_;
  std::string error_;
};

// The day's level at once; nothing (with `error`) only if every try failed.
std::optional<DailyLevel> GenerateDaily(const CalendarDate& date, std::string& error);

// The day's level file as `tilepath daily` prints it, byte for byte the same
// on every platform.
std::string DailyLevelText(const DailyLevel& daily);

// "Tilepath 2026-12-31 ★★★ 7 moves, par 7": the line a player shares.
std::string DailyShareLine(const CalendarDate& date, int stars, int moves, int par);

}  // namespace tilepath
