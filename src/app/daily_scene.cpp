/*
 * Turns a generated daily level into a playable scene. MakeDailyContent wraps the level in a world
 * of its own with a single level, and adds the tip for a field kind the player has not met, judged
 * from the save data. BuildDailyScene then builds from that content without changing it, so it can
 * be called again for the same puzzle.
 */
#include "app/daily_scene.hpp"

#include <ctime>

#include "generate/generator.hpp"
#include "level/game_controler.hpp"
#include "level/level_play_scene.hpp"
#include "progress/overlord.hpp"
#include "solve/solver.hpp"
#include "tools/level_editor_mb.hpp"

namespace app {

tilepath::CalendarDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

// A world counts as met once its level 1 has points. Without save data nothing is met, so tips are
// still offered.
bool Met(int world) {
  const tilepath::GameSaveData* save = tilepath::Overlord::saveData.get();
  if (!save) return false;
  for (const tilepath::LevelSaveData& record : save->levelSaveDatas) {
    if (record.worldID == world && record.levelID == 1 && record.points > 0) return true;
  }
  return false;
}

bool HasKind(const tilepath::LevelFile& file, tilepath::FieldKind kind) {
  for (const tilepath::LevelField& field : file.fields) {
    if (field.kind == kind) return true;
  }
  return false;
}

}  // namespace

std::optional<tilepath::LevelTip> UnmetKindTip(const tilepath::LevelFile& file, int dailyWorld,
                                               const FirstLevelOf& firstLevelOf) {
  if (!firstLevelOf) return std::nullopt;
  // The search order is the daily world, then the others from 1 upwards: for daily world 3 it is
  // 3, 1, 2, 4 and so on. World 0 is looked at only when it is the daily world.
  std::vector<int> worlds{dailyWorld};
  for (int world = 1; world < tilepath::kGeneratedWorlds; ++world) {
    if (world != dailyWorld) worlds.push_back(world);
  }
  for (const int world : worlds) {
    if (!tilepath::WorldHasOwnKind(world) || !HasKind(file, tilepath::WorldKind(world)) || Met(world))
      continue;
    // A world whose first level is unavailable or has no tip is passed over, and the search goes
    // on with the next one.
    if (const tilepath::LevelFile* first = firstLevelOf(world); first && first->tip) return first->tip;
  }
  return std::nullopt;
}

std::unique_ptr<DailyContent> MakeDailyContent(const tilepath::DailyLevel& daily, std::int32_t sceneIndex,
                                               const tilepath::WorldList& list,
                                               const FirstLevelOf& firstLevelOf) {
  auto made = std::make_unique<DailyContent>();
  const tilepath::CalendarDate date = daily.plan.date;
  made->date = date;
  made->file = daily.level.level;
  // Assigned even when there is no tip to give, which clears any tip the generated level carried.
  made->file.tip = UnmetKindTip(made->file, daily.plan.world, firstLevelOf);
  made->level.ID = 1;
  made->level.SceneID = sceneIndex;
  made->level.movesTo3 = daily.level.optimum;
  made->level.movesTo2 = tilepath::MovesTo2For(daily.level.optimum);
  made->level.file = "daily " + tilepath::FormatDate(date);
  made->world.ID = daily.plan.world;
  made->world.Name = "Daily " + tilepath::FormatDate(date);
  if (static_cast<std::size_t>(daily.plan.world) < list.worlds.size())
    made->world.Name = list.worlds[static_cast<std::size_t>(daily.plan.world)].Name + " daily";
  // This stores a copy, and BuildDailyScene plays that copy, so the level's fields have to be
  // filled in before this line.
  made->world.levels.push_back(made->level);
  return made;
}

void BuildDailyScene(engine::Scene& scene, const tilepath::WorldList& list, const DailyContent& content,
                     const std::string& captureDir) {
  const auto parts =
      tilepath::BuildPlayableLevel(scene, content.file, content.world.levels[0], content.world, list);
  if (parts.board.editor) parts.board.editor->captureFolder = captureDir;
  if (parts.controler)
    parts.controler->dailyDay = static_cast<std::int32_t>(tilepath::DayNumber(content.date));
}

}  // namespace app
