#include "generate/daily.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "generate/random.hpp"

namespace tilepath {

namespace {

// Per weekday, Monday first: the range of moves, the board, and whether the
// earlier worlds' field kinds may join in.
struct DayShape {
  int minMoves;
  int maxMoves;
  engine::IVec2 size;
  bool mix;
};
constexpr std::array<DayShape, 7> kWeek{{
    {3, 5, {4, 4}, false},
    {4, 6, {4, 4}, false},
    {5, 7, {4, 5}, true},
    {6, 8, {5, 4}, true},
    {6, 9, {5, 5}, true},
    {7, 10, {5, 5}, true},
    {8, 12, {5, 5}, true},
}};
// Boards searched for a daily level at most, per try, and for any one
// search: the solver explores about 6 million boards a second on a desktop,
// so a try takes at most about 0.25 s (bench/generate_bench.cpp measures
// it: over the 91 days from 2027-01-01, BM_DailyQuarter, the slowest day
// took 0.23 s and the mean 45 ms on a loaded machine). A search
// that meets more boards than a daily board of 5 x 5 holds in its shipped
// levels (60,000 at most) is given up.
constexpr std::size_t kDailyBudget = 1'500'000;
constexpr std::size_t kDailySearchStates = 50'000;
constexpr int kDailyTries = 6;
constexpr std::uint64_t kDailySalt = 0x4461696C79ull;  // "Daily"

bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int MonthLength(int year, int month) {
  static constexpr std::array<int, 12> kLength{{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
  return month == 2 && Leap(year) ? 29 : kLength[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::optional<CalendarDate> ParseDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const CalendarDate date{number(0, 4), number(5, 2), number(8, 2)};
  if (date.year < 2000 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > MonthLength(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

std::string FormatDate(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// The civil calendar's day count (Howard Hinnant's days_from_civil): integer
// arithmetic on eras of 400 years.
std::int64_t DayNumber(const CalendarDate& date) {
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CalendarDate DateOfDay(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

int Weekday(const CalendarDate& date) {
  const std::int64_t days = DayNumber(date) + 3;  // 1970-01-01 was a Thursday
  return static_cast<int>(((days % 7) + 7) % 7);
}

DailyPlan PlanDaily(const CalendarDate& date) {
  DailyPlan plan;
  plan.date = date;
  const std::int64_t day = DayNumber(date);
  plan.world = static_cast<int>(((day % kGeneratedWorlds) + kGeneratedWorlds) % kGeneratedWorlds);
  const DayShape& shape = kWeek[static_cast<std::size_t>(Weekday(date))];
  std::uint64_t seed = static_cast<std::uint64_t>(day) ^ kDailySalt;
  plan.options.world = plan.world;
  plan.options.seed = SplitMix64(seed);
  plan.options.count = 1;
  plan.options.minMoves = shape.minMoves;
  plan.options.maxMoves = shape.maxMoves;
  plan.options.size = shape.size;
  plan.options.mixKinds = shape.mix;
  plan.options.budget = kDailyBudget;
  plan.options.searchStates = kDailySearchStates;
  return plan;
}

DailySearch::DailySearch(const CalendarDate& date)
    : plan_(PlanDaily(date)), options_(plan_.options), generator_(options_) {}

std::size_t DailySearch::Boards() const { return boardsBefore_ + generator_.Result().boards; }

bool DailySearch::Step() {
  if (done_) return true;
  if (!generator_.Step()) return false;
  const GenerateResult& result = generator_.Result();
  if (!result.levels.empty()) {
    level_ = DailyLevel{plan_, result.levels.front()};
    level_->level.boards = Boards();
    done_ = true;
    return true;
  }
  boardsBefore_ += result.boards;
  if (++attempt_ == kDailyTries) {
    error_ = "no level for " + FormatDate(plan_.date) + " within " + std::to_string(kDailyTries) + " tries";
    done_ = true;
    return true;
  }
  ++options_.seed;
  options_.minMoves = std::max(2, options_.minMoves - 1);
  ++options_.maxMoves;
  generator_ = LevelGenerator(options_);
  return false;
}

std::optional<DailyLevel> GenerateDaily(const CalendarDate& date, std::string& error) {
  DailySearch search(date);
  while (!search.Step()) {
  }
  if (!search.Level()) error = search.Error();
  return search.Level();
}

std::string DailyLevelText(const DailyLevel& daily) {
  return GeneratedLevelText(daily.level, daily.plan.world, "daily " + FormatDate(daily.plan.date));
}

std::string DailyShareLine(const CalendarDate& date, int stars, int moves, int par) {
  std::string line = "Tilepath " + FormatDate(date) + " ";
  for (int i = 0; i < 3; ++i) line += i < stars ? "\u2605" : "\u2606";
  line += " " + std::to_string(moves) + (moves == 1 ? " move" : " moves") + ", par " + std::to_string(par);
  return line;
}

}  // namespace tilepath
