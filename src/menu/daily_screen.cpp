/*
 * Shows the daily results and calendar, and starts the level of a chosen day. Open reads the
 * record, Fill writes it into the widgets, and a search for today's level starts unless that level
 * is already held. Search starts a task, Run steps it once a frame, and Ready passes the level on
 * and changes scene only when the day in asked_ is the day of made_. A search can therefore end
 * with nobody waiting, and a tap can come before or after its end. BuildDailyScreen makes the
 * objects and stores the references the methods use.
 */
#include "menu/daily_screen.hpp"

#include <cmath>
#include <numbers>

#include "engine/button_focus.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "level/hint_display.hpp"
#include "look/screen_layout.hpp"
#include "progress/catalogue.hpp"
#include "progress/scene_transitor.hpp"
#include "sound/sound_request.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

namespace {

namespace kit = ui_kit;
using engine::Object;
using engine::Vec2;
using engine::Vec4;

constexpr int kColumns = 6;
constexpr float kCell = 150.0f;
constexpr float kCellStep = 160.0f;
constexpr float kRowStep = 168.0f;
constexpr Vec2 kPlaySize{420, 150};
constexpr Vec4 kDayPlayed{0.20f, 0.36f, 0.30f, 1.0f};
constexpr Vec4 kToday{0.33f, 0.42f, 0.62f, 1.0f};

// A count of zero or less gives an empty text, so a day without stars shows none.
std::string Stars(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\u2605";
  return text;
}

}  // namespace

// Covers each widget reference the class holds; one added to the class needs its line here too.
void DailyScreen::RemapReferences(const engine::CloneMap& map) {
  map.Remap(streakTxt);
  map.Remap(todayLine);
  map.Remap(playBtn);
  map.Remap(shareBtn);
  map.Remap(backBtn);
  for (auto& button : dayBtns) map.Remap(button);
  for (auto& stars : dayStars) map.Remap(stars);
  for (auto& label : dayLabels) map.Remap(label);
  map.Remap(thinkingMark);
  map.Remap(toast);
}

// Pairs with OnDisable, which takes the listeners off again; without that, a screen opened twice
// would answer one tap twice. The day is worked out at the tap, from `today` as it then stands.
void DailyScreen::OnEnable() {
  if (playBtn) playBtn->OnClick().AddListener([this] { Choose(today); });
  if (shareBtn) shareBtn->OnClick().AddListener([this] { Share(); });
  if (backBtn) backBtn->OnClick().AddListener([this] { Back(); });
  for (std::size_t i = 0; i < dayBtns.size(); ++i) {
    if (dayBtns[i]) dayBtns[i]->OnClick().AddListener([this, i] { Choose(DayOf(i)); });
  }
}

// Takes all listeners off these buttons, including any added outside OnEnable.
void DailyScreen::OnDisable() {
  for (engine::Button* button : {playBtn.Get(), shareBtn.Get(), backBtn.Get()}) {
    if (button) button->OnClick().RemoveAllListeners();
  }
  for (auto& button : dayBtns) {
    if (button) button->OnClick().RemoveAllListeners();
  }
  // A level being made for a tap goes with the screen; today's, made ahead,
  // goes on next time from the start.
  task_.Stop();
  // Dropped only after the task has stopped, since Run steps through search_. Clearing asked_
  // keeps a level finished after the next opening from starting unasked. made_ stays, so a
  // reopened screen can use it at once.
  search_.reset();
  asked_.reset();
  if (thinkingMark) thinkingMark->SetActive(false);
}

void DailyScreen::OnDestroy() { task_.Stop(); }

void DailyScreen::Open() {
  const std::string& folder = engine::Engine::Current().DataFolder();
  record_ = DailyRecord{};
  // Without a folder nothing is read. In that case, and when reading fails, the empty record set
  // above stands and the screen still opens.
  if (!folder.empty()) {
    std::string error;
    if (std::optional<DailyRecord> loaded =
            LoadDailyRecord(engine::JoinPath(folder, kDailyFileName), error)) {
      record_ = std::move(*loaded);
    } else {
      engine::Log("The daily record was not read: " + error);
    }
  }
  GetObject().SetActive(true);
  Fill();
  // Today's level, ahead of the tap on Play (and for Share's par).
  if (!(made_ && DayNumber(made_->plan.date) == today)) Search(today);
}

// The result tells the menu whether Escape was used up here: on false it goes on to quit.
bool DailyScreen::Back() {
  if (!IsOpen()) return false;
  GetObject().SetActive(false);
  return true;
}

// The pointer leads into record_, so it must not be kept past the next Open, which replaces the
// record. nullptr means the day has no result.
const DailyResult* DailyScreen::ResultOf(std::int32_t day) const {
  for (const DailyResult& result : record_.results) {
    if (result.day == day) return &result;
  }
  return nullptr;
}

void DailyScreen::Fill() {
  const int streak = DailyStreak(record_, today);
  if (streakTxt) {
    streakTxt->text = streak == 0   ? std::string("No streak yet: play today's puzzle")
                      : streak == 1 ? std::string("Streak: 1 day")
                                    : "Streak: " + std::to_string(streak) + " days";
  }
  const DailyResult* mine = ResultOf(today);
  if (todayLine) {
    todayLine->SetText(mine ? "Today " + Stars(mine->stars) + " in " + std::to_string(mine->moves) +
                                  (mine->moves == 1 ? " move" : " moves")
                            : std::string("Today's puzzle is waiting"));
  }
  if (shareBtn) shareBtn->GetObject().SetActive(mine != nullptr);
  // Alone, Play stands in the middle; beside Share, at the left.
  if (auto* rect = playBtn ? playBtn->GetComponent<engine::RectTransform>() : nullptr)
    rect->Place({0.5f, 0.5f}, kPlaySize, {mine ? -230.0f : 0.0f, -60.0f});
  // Runs in the order of the cells, oldest first, so one index serves stars, buttons and labels,
  // and the last entry is today.
  const std::array<int, kCalendarDays> stars = DailyCalendar(record_, today);
  for (std::size_t i = 0; i < dayStars.size(); ++i) {
    if (dayStars[i]) dayStars[i]->SetText(Stars(stars[i]));
    if (!dayBtns[i]) continue;
    if (auto* image = dayBtns[i]->GetComponent<engine::Image>()) {
      // Today's test comes first: its cell keeps its own colour even once it is played.
      image->colour = i + 1 == dayStars.size() ? kToday : stars[i] > 0 ? kDayPlayed : kit::kQuietButton;
    }
    if (dayLabels[i]) dayLabels[i]->text = std::to_string(DateOfDay(DayOf(i)).day);
  }
}

// searchDay_ keeps its last value after a search ends, so search_ alone tells whether one is under
// way.
std::optional<std::int32_t> DailyScreen::Searching() const {
  if (!search_) return std::nullopt;
  return searchDay_;
}

// A day outside the range does nothing and makes no sound. The calendar can offer such days: its
// first cell is 29 days before today, which may lie before kFirstDailyDay.
void DailyScreen::Choose(std::int32_t day) {
  if (day < kFirstDailyDay || day > today) return;
  RequestSound(SoundType::ButtonClick);
  if (made_ && DayNumber(made_->plan.date) == day) {
    // Set before the call, because Ready returns at once when no day is asked for.
    asked_ = day;
    Ready();
    return;
  }
  asked_ = day;
  if (thinkingMark) thinkingMark->SetActive(true);
  // A search already running for this day goes on, keeping the steps it has done; the tap only
  // marks the day as asked for. A search for another day is replaced.
  if (!(search_ && searchDay_ == day)) Search(day);
}

// One search runs at a time. The old task is stopped before search_ is replaced, or its Run would
// step the new search as well.
void DailyScreen::Search(std::int32_t day) {
  task_.Stop();
  searchDay_ = day;
  search_ = std::make_unique<DailySearch>(DateOfDay(day));
  task_ = StartTask(Run());
}

engine::Task DailyScreen::Run() {
  // One step a frame: one candidate proved, at most the plan's 50,000
  // boards (about 8 ms natively; the browser test prints the whole day's
  // time in the page).
  co_await engine::NextFrame();
  while (search_ && !search_->Step()) co_await engine::NextFrame();
  // search_ may be gone after a wait, so it is tested again before its result is read.
  if (!search_) co_return;
  // The level is taken out before search_ is dropped. On an error made_ keeps the level of an
  // earlier day, which Ready tells apart by its date.
  if (search_->Level()) {
    made_ = *search_->Level();
  } else {
    engine::Log(search_->Error());
  }
  // Must come before Ready, which takes an empty search_ to mean that no level is still coming;
  // otherwise a failed search would leave the thinking mark up.
  search_.reset();
  Ready();
}

// Called by Choose when the level is at hand and by Run when a search ends. If today's search ends
// before any tap, asked_ is empty and nothing opens: made_ simply waits for Play.
void DailyScreen::Ready() {
  if (!asked_ || !made_ || DayNumber(made_->plan.date) != *asked_) {
    if (asked_ && !search_) {
      // No level for that day (never expected): the screen stays.
      asked_.reset();
      if (thinkingMark) thinkingMark->SetActive(false);
    }
    return;
  }
  asked_.reset();
  // The level is handed over before the load, so that it is in place when the scene opens.
  if (play) play(*made_);
  if (SceneTransitor* transitor = SceneTransitor::instance(); transitor && dailyScene > 0)
    transitor->LoadScene(dailyScene);
}

// Also empty while today's level is not made, as the par is then unknown; 0 stands for an unknown
// par.
std::string DailyScreen::ShareLine() const {
  const DailyResult* mine = ResultOf(today);
  if (!mine) return "";
  // The par is the day's shortest solution: known once its level is made.
  const int par = made_ && DayNumber(made_->plan.date) == today ? made_->level.optimum : 0;
  if (par == 0) return "";
  return DailyShareLine(DateOfDay(today), mine->stars, mine->moves, par);
}

void DailyScreen::Share() {
  RequestSound(SoundType::ButtonClick);
  const std::string line = ShareLine();
  if (line.empty()) {
    // Today's level is still being made (it began as the screen opened).
    if (toast) toast->Show(HintDisplay::kThinkingText);
    return;
  }
  switch (engine::Engine::Current().GetPlatform().ShareText(line)) {
    case engine::ShareResult::Sheet:
      break;  // the system's sheet says the rest
    case engine::ShareResult::Clipboard:
      if (toast) toast->Show(kCopiedText);
      break;
    case engine::ShareResult::Failed:
      if (toast) toast->Show(kShareFailedText);
      break;
  }
}

// Order matters here: what is made later is drawn above what was made before, so the thinking mark
// and the toast come after the buttons and calendar.
DailyScreen& BuildDailyScreen(Object& panel, ShapeLayout& layout) {
  auto& screen = panel.AddComponent<DailyScreen>();
  // The mark of the button chosen with the keys, made first so that it is
  // drawn below the buttons: a light rim around the one chosen.
  Object& rim = kit::Placed(panel, "daily focus rim", {0.0f, 0.0f}, {10, 10}, {0, 0});
  kit::Fill(rim, kit::kWhite, 44.0f).raycastTarget = false;
  rim.SetActive(false);

  Object& info = kit::Placed(panel, "daily info", {0.5f, 1.0f}, {1000, 700}, {0, -470});
  // The first placement is the upright one and repeats the numbers given to Placed above; change
  // both together. The same holds for the calendar.
  layout.Add(*info.GetComponent<engine::RectTransform>(), Placement::At({0.5f, 1.0f}, {1000, 700}, {0, -470}),
             Placement::At({0.25f, 0.5f}, {1000, 700}, {0, 0}));
  kit::Label(info, "title", {0.5f, 0.5f}, {1000, 110}, {0, 290}, "Daily puzzle", 84.0f, kit::kGold);
  screen.streakTxt = &kit::Label(info, "streak", {0.5f, 0.5f}, {1000, 90}, {0, 180}, "", 58.0f);
  screen.todayLine = &AddStarLine(info, "today", {0.5f, 0.5f}, {1000, 90}, {0, 80}, "", 58.0f);
  // Fill moves this button at each opening. Beside Share, the two 420-wide buttons at -230 and 230
  // leave a gap of 40.
  screen.playBtn = &kit::TextButton(info, "daily play", "Play", {0.5f, 0.5f}, kPlaySize, {-230, -60});
  screen.shareBtn =
      &kit::TextButton(info, "daily share", "Share", {0.5f, 0.5f}, {420, 150}, {230, -60}, kit::kQuietButton);
  screen.backBtn =
      &kit::TextButton(info, "daily back", "Back", {0.5f, 0.5f}, {360, 140}, {0, -230}, kit::kQuietButton);

  Object& calendar = kit::Placed(panel, "daily calendar", {0.5f, 0.0f}, {1000, 960}, {0, 640});
  layout.Add(*calendar.GetComponent<engine::RectTransform>(),
             Placement::At({0.5f, 0.0f}, {1000, 960}, {0, 640}),
             Placement::At({0.75f, 0.5f}, {1000, 960}, {0, 0}));
  kit::Label(calendar, "calendar title", {0.5f, 0.5f}, {1000, 80}, {0, 430}, "The last 30 days", 54.0f);
  for (std::size_t i = 0; i < kCalendarDays; ++i) {
    const int column = static_cast<int>(i) % kColumns;
    const int row = static_cast<int>(i) / kColumns;
    // 2.5 is half of kColumns - 1 and centres the row, so it changes with kColumns. Cell 29 is
    // column 5, row 4: x = 2.5 * 160 = 400, y = 320 - 4 * 168 = -352.
    const Vec2 at{(static_cast<float>(column) - 2.5f) * kCellStep,
                  320.0f - static_cast<float>(row) * kRowStep};
    engine::Text* label = nullptr;
    engine::Button& button = kit::TextButton(calendar, "daily day", "", {0.5f, 0.5f}, {kCell, kCell}, at,
                                             kit::kQuietButton, &label);
    if (label) {
      label->fontSize = 50.0f;
      // The number spans -5 to 65 in the cell and the stars below span -63 to -13, so the two do
      // not overlap.
      if (auto* rect = label->GetComponent<engine::RectTransform>())
        rect->Place({0.5f, 0.5f}, {kCell, 70}, {0, 30});
      screen.dayLabels[i] = label;
    }
    screen.dayBtns[i] = &button;
    screen.dayStars[i] =
        &AddStarLine(button.GetObject(), "daily day stars", {0.5f, 0.5f}, {kCell, 50}, {0, -38}, "", 36.0f);
  }

  Object& thinking = kit::Placed(panel, "daily thinking", {0.5f, 0.5f}, {480, 140}, {0, 0});
  kit::Fill(thinking, kit::kPanel, 40.0f);
  kit::Label(thinking, "text", {0.5f, 0.5f}, {460, 120}, {0, 0}, HintDisplay::kThinkingText, 58.0f);
  screen.thinkingMark = &thinking;
  thinking.SetActive(false);

  // The arrow keys go from button to button as they stand, upright or
  // sideways; Enter or Space presses the one chosen (Escape is Back).
  auto& focus = panel.AddComponent<engine::ButtonFocus>();
  focus.byPlace = true;
  focus.buttons = {screen.playBtn, screen.shareBtn, screen.backBtn};
  // The days follow Play, Share and Back, so the keys reach them too.
  for (const auto& day : screen.dayBtns) focus.buttons.push_back(day);
  focus.highlight = rim.GetComponent<engine::RectTransform>();

  screen.toast = &BuildToast(panel);
  return screen;
}

}  // namespace tilepath
