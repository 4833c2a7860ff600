// The daily screen over the menu, opened by the Daily button: today's result
// (or that it is still to play) with Play and Share, the streak of days in a
// row, and a calendar of the last 30 days with their stars. A tap on a day
// of the calendar plays that day's puzzle, made again from its date.
//
// A day's level is made a step a frame (DailySearch), never holding up a
// frame: the screen starts on today's as it opens, so that Play is usually
// ready at once; a tap before the level is ready shows "Thinking…" until it
// is, then the puzzle opens. Back or Escape closes the screen. From the
// keyboard the arrows go from button to button (Play, Share, Back and the
// days) as they stand on the screen, and Enter or Space presses the one
// chosen (engine::ButtonFocus).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/object.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"
#include "generate/daily.hpp"
#include "progress/daily_record.hpp"
#include "ui/star_line.hpp"
#include "ui/toast.hpp"

namespace tilepath {

class DailyScreen : public engine::ComponentOf<DailyScreen> {
 public:
  // --- authored ---
  // Today, as days since 1970-01-01 (the player's calendar).
  std::int32_t today = 0;
  // The scene that plays a daily puzzle, and what receives the chosen
  // day's level just before it opens.
  std::int32_t dailyScene = -1;
  std::function<void(const DailyLevel&)> play;
  engine::Ref<engine::Text> streakTxt;
  engine::Ref<StarLine> todayLine;
  engine::Ref<engine::Button> playBtn;
  engine::Ref<engine::Button> shareBtn;
  engine::Ref<engine::Button> backBtn;
  std::array<engine::Ref<engine::Button>, kCalendarDays> dayBtns;  // oldest first, today last
  std::array<engine::Ref<StarLine>, kCalendarDays> dayStars;
  std::array<engine::Ref<engine::Text>, kCalendarDays> dayLabels;  // the day of the month
  engine::Ref<engine::Object> thinkingMark;
  engine::Ref<Toast> toast;
  static constexpr const char* kCopiedText = "Result copied";
  static constexpr const char* kShareFailedText = "Could not share the result";

  // A day's level made before (the one played last): kept as if made here.
  void Prepared(const DailyLevel& level) { made_ = level; }
  void Open();
  bool IsOpen() const { return GetObject().ActiveSelf(); }
  // Closes the screen; false when it was not open.
  bool Back();
  // What a tap on the calendar's day `index` (0 the oldest, today last) or
  // on Play (today) does.
  void Choose(std::int32_t day);
  void Share();

  // --- what it shows, for tests ---
  const DailyRecord& Record() const { return record_; }
  // The day whose level is being made (none: no search under way).
  std::optional<std::int32_t> Searching() const;
  bool Thinking() const { return thinkingMark && thinkingMark->ActiveSelf(); }
  // The day of the calendar's cell `index`.
  std::int32_t DayOf(std::size_t index) const {
    return today - static_cast<std::int32_t>(kCalendarDays - 1 - index);
  }
  // The line Share sends for today, "" while today is not played.
  std::string ShareLine() const;

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Fill();
  void Search(std::int32_t day);
  engine::Task Run();
  void Ready();
  const DailyResult* ResultOf(std::int32_t day) const;

  DailyRecord record_;
  std::unique_ptr<DailySearch> search_;
  std::int32_t searchDay_ = 0;
  std::optional<DailyLevel> made_;     // the last level made
  std::optional<std::int32_t> asked_;  // the day to play once made
  engine::TaskHandle task_;
};

class ShapeLayout;
// Fills the menu's daily panel `panel` (a full-screen shade, hidden) with
// the screen; `layout` places its parts upright and sideways.
DailyScreen& BuildDailyScreen(engine::Object& panel, ShapeLayout& layout);

}  // namespace tilepath
