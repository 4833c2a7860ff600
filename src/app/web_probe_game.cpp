#include "app/web_probe_game.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "board/block.hpp"
#include "board/map.hpp"
#include "editor/editor_scene.hpp"
#include "engine/engine.hpp"
#include "engine/web/web_probe.hpp"
#include "generate/daily.hpp"
#include "level/end_menu.hpp"
#include "level/game_controler.hpp"
#include "menu/daily_screen.hpp"
#include "menu/menu_manager.hpp"
#include "menu/menu_notice.hpp"
#include "menu/menu_ui_manager.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"

namespace {

// Where `component`'s rectangle is on the screen: its centre in drawing-buffer
// pixels, y up (the engine's input), and its size.
nlohmann::json Where(const engine::Component* component) {
  const auto* rect = component ? component->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect || !component->GetObject().ActiveInHierarchy()) return nullptr;
  const engine::Rect box = rect->ScreenRect();
  return {{"x", box.Centre().x}, {"y", box.Centre().y}, {"w", box.Size().x}, {"h", box.Size().y}};
}

// The daily screen, open or not: what it shows and where its buttons are.
nlohmann::json ReportDaily(const tilepath::DailyScreen& daily, const tilepath::MenuUIManager* bar) {
  nlohmann::json days = nlohmann::json::array();
  nlohmann::json stars = nlohmann::json::array();
  for (std::size_t i = 0; i < daily.dayBtns.size(); ++i) {
    days.push_back(Where(daily.dayBtns[i].Get()));
    stars.push_back(daily.dayStars[i] ? daily.dayStars[i]->StarCount() : -1);
  }
  const std::optional<std::int32_t> searching = daily.Searching();
  return {{"open", daily.IsOpen()},
          {"today", daily.today},
          {"thinking", daily.Thinking()},
          {"searching", searching ? nlohmann::json(*searching) : nlohmann::json(nullptr)},
          {"streak", daily.streakTxt ? daily.streakTxt->text : ""},
          {"todayLine", daily.todayLine ? daily.todayLine->GetText() : ""},
          {"shareLine", daily.ShareLine()},
          {"toast", daily.toast ? daily.toast->Shown() : ""},
          {"stars", std::move(stars)},
          {"button", Where(bar ? bar->dailyBtn.Get() : nullptr)},
          {"play", Where(daily.playBtn.Get())},
          {"share", Where(daily.shareBtn.Get())},
          {"back", Where(daily.backBtn.Get())},
          {"days", std::move(days)}};
}

// DIAGNOSTIC HOOK for the browser test: what the game shows, read-only (see
// web_probe.hpp).
void ReportGame(const engine::Engine& engine, nlohmann::json& game) {
  const tilepath::SceneTransitor* transitor = tilepath::SceneTransitor::instance();
  game["changingScene"] = transitor != nullptr && transitor->IsLoading();
  if (const auto* menu = engine.FindComponent<tilepath::MenuManager>()) {
    const auto* notice = engine.FindComponent<tilepath::MenuNotice>();
    const tilepath::MenuUIManager* bar = menu->uiManager.Get();
    const bool exitShown = bar != nullptr && bar->exitBtn && bar->exitBtn->GetObject().ActiveInHierarchy();
    game["menu"] = {{"world", menu->ActiveWorldPanelIndex()},
                    {"notice", notice ? notice->Shown() : ""},
                    {"exitButton", exitShown}};
    if (const auto* daily = engine.FindComponent<tilepath::DailyScreen>(true))
      game["menu"]["daily"] = ReportDaily(*daily, bar);
  }
  if (const auto* level = engine.FindComponent<tilepath::GameControler>()) {
    const tilepath::Map* map = level->map.Get();
    game["level"] = {{"moves", level->MoveCount()},
                     {"completed", level->IsLevelCompleted()},
                     {"boardMoving", map != nullptr && map->BlocksMoving()},
                     {"endMenu", engine.FindComponent<tilepath::EndMenu>() != nullptr},
                     {"dailyDay", level->dailyDay}};
    // The board: each cell that holds a block, with the block's road ends
    // (the browser test's Undo compares them).
    if (map) {
      nlohmann::json board = nlohmann::json::array();
      for (int x = 0; x < map->mapSize.x; ++x) {
        for (int y = 0; y < map->mapSize.y; ++y) {
          const tilepath::Block* block = map->GetBlock(x, y);
          if (!block) continue;
          std::string ends;
          for (const tilepath::Road& road : block->roads) {
            for (const engine::IVec3& end : road.Ends()) ends += tilepath::FormatEnd(end);
            ends += ' ';
          }
          board.push_back({x, y, ends});
        }
      }
      game["level"]["board"] = std::move(board);
    }
    if (const tilepath::HintDisplay* hint = level->hintDisplay.Get()) {
      game["level"]["hint"] = {{"arrow", hint->ArrowShown()},
                               {"thinking", hint->Waiting()},
                               {"shows", hint->Shown().Text()},
                               {"ready", hint->Ready().has_value()},
                               {"searchFrames", hint->LastSearchFrames()},
                               {"waitFrames", hint->LastWaitFrames()}};
    }
  }
  // Where the buttons on screen are (drawing-buffer pixels, y up), by name:
  // the browser test taps them.
  nlohmann::json buttons = nlohmann::json::object();
  for (const engine::Button* button : engine.FindComponents<engine::Button>()) {
    if (const auto* rect = button->GetComponent<engine::RectTransform>()) {
      const engine::Vec2 centre = rect->ScreenRect().Centre();
      buttons[button->GetObject().Name()] = {centre.x, centre.y};
    }
  }
  game["buttons"] = std::move(buttons);
  if (const auto* editor = engine.FindComponent<tilepath::EditorControler>()) {
    const tilepath::EditorSession& session = tilepath::EditorSession::Current();
    const tilepath::LevelFile& level = session.draft.Level();
    nlohmann::json cells = nlohmann::json::array();
    if (const engine::Camera* camera = editor->camera.Get()) {
      for (int y = -1; y <= level.size.y; ++y) {
        for (int x = -1; x <= level.size.x; ++x) {
          const engine::Vec3 at = camera->WorldToScreenPoint(tilepath::CellCentre({x, y}) +
                                                             engine::Vec3{0.0f, editor->tapHeight, 0.0f});
          cells.push_back({x, y, at.x, at.y});
        }
      }
    }
    game["editor"] = {{"size", {level.size.x, level.size.y}},
                      {"blocks", level.blocks.size()},
                      {"fields", level.fields.size()},
                      {"mapRoads", level.mapRoads.size()},
                      {"checking", editor->Checking()},
                      {"message", session.message},
                      {"movesTo3", session.proof ? session.proof->movesTo3 : 0},
                      {"cells", std::move(cells)}};
  }
  if (engine.FindComponent<tilepath::SharedLevelScreen>()) {
    const tilepath::EditorSession& session = tilepath::EditorSession::Current();
    game["shared"] = {{"error", session.sharedError},
                      {"movesTo3", session.proof ? session.proof->movesTo3 : 0}};
  }
  if (const tilepath::GameSaveData* save = tilepath::Overlord::saveData.get()) {
    nlohmann::json levels = nlohmann::json::array();
    for (const tilepath::LevelSaveData& record : save->levelSaveDatas) {
      levels.push_back({{"world", record.worldID}, {"level", record.levelID}, {"points", record.points}});
    }
    game["progress"] = {{"score", save->score}, {"levels", std::move(levels)}};
  }
}

}  // namespace

namespace app {

void InstallWebProbe() {
  engine::ProbeInstall();
  engine::ProbeSetGameReport(ReportGame);
}

}  // namespace app

// DIAGNOSTIC HOOK for the browser test: the daily level of `date`
// (YYYY-MM-DD) as `tilepath daily --date` prints it on the desktop, made here
// at once, for the test to compare byte for byte; "" for a date that is none
// or a day without a level (the log says why). The page reaches it as
// Module.ccall('tilepath_daily_level', 'string', ['string'], [date]).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tilepath_daily_level(const char* date) {
  static std::string text;
  text.clear();
  const std::optional<tilepath::CalendarDate> day = tilepath::ParseDate(date ? date : "");
  if (!day) return text.c_str();
  std::string error;
  if (const std::optional<tilepath::DailyLevel> daily = tilepath::GenerateDaily(*day, error)) {
    text = tilepath::DailyLevelText(*daily);
  } else {
    std::fprintf(stderr, "tilepath: %s\n", error.c_str());
  }
  return text.c_str();
}

// DIAGNOSTIC HOOK for the browser test: the longest of the steps that make
// the daily level of `date`, in milliseconds on the page's clock - the most
// the daily screen's search adds to one frame (a figure only: no budget of
// the generator is ever counted in time). -1 for a date that is none.
extern "C" EMSCRIPTEN_KEEPALIVE double tilepath_daily_slowest_step_ms(const char* date) {
  const std::optional<tilepath::CalendarDate> day = tilepath::ParseDate(date ? date : "");
  if (!day) return -1.0;
  tilepath::DailySearch search(*day);
  double slowest = 0.0;
  for (bool done = false; !done;) {
    const double before = emscripten_get_now();
    done = search.Step();
    slowest = std::max(slowest, emscripten_get_now() - before);
  }
  return slowest;
}
