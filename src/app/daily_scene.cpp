#include "app/daily_scene.hpp"

#include <ctime>

#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "level/level_play_scene.hpp"
#include "solve/solver.hpp"
#include "tools/level_editor_mb.hpp"

namespace app {

tilepath::CalendarDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void BuildDailyScene(engine::Scene& scene, std::int32_t sceneIndex, const tilepath::WorldList& list,
                     std::unique_ptr<DailyContent>& content, const tilepath::CalendarDate& date,
                     const std::string& captureDir) {
  std::string error;
  const std::optional<tilepath::DailyLevel> daily = tilepath::GenerateDaily(date, error);
  if (!daily) {
    engine::Log(error);
    return;
  }
  auto made = std::make_unique<DailyContent>();
  made->date = date;
  made->file = daily->level.level;
  made->level.ID = 1;
  made->level.SceneID = sceneIndex;
  made->level.movesTo3 = daily->level.optimum;
  made->level.movesTo2 = tilepath::MovesTo2For(daily->level.optimum);
  made->level.file = "daily " + tilepath::FormatDate(date);
  made->world.ID = daily->plan.world;
  made->world.Name = "Daily " + tilepath::FormatDate(date);
  if (static_cast<std::size_t>(daily->plan.world) < list.worlds.size())
    made->world.Name = list.worlds[static_cast<std::size_t>(daily->plan.world)].Name + " daily";
  made->world.levels.push_back(made->level);
  content = std::move(made);
  const auto parts =
      tilepath::BuildPlayableLevel(scene, content->file, content->world.levels[0], content->world, list);
  if (parts.board.editor) parts.board.editor->captureFolder = captureDir;
  if (parts.controler) parts.controler->dailyDay = static_cast<std::int32_t>(tilepath::DayNumber(date));
}

}  // namespace app
