// The daily puzzle's scene: the level of the player's calendar date, made by
// the generator when the scene is built (generate/daily.hpp) and played like
// any level, its result kept in the daily record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "format/level_file.hpp"
#include "generate/daily.hpp"
#include "progress/catalogue.hpp"

namespace app {

// Today on this computer's calendar (local time): the only use of the clock.
tilepath::CalendarDate Today();

// What the daily scene plays: made afresh each time the scene is built, and
// kept while it is played.
struct DailyContent {
  tilepath::CalendarDate date;
  tilepath::LevelFile file;
  tilepath::LevelData level;
  tilepath::WorldData world;
};

// Builds the day's level into `scene`, whose index is `sceneIndex`; `list` is
// the catalogue (the level's world is looked up there for its name).
// `content` receives what the scene reads; the board's level editor captures
// into `captureDir` ("" for the data folder). Nothing is built (and the log
// says why) should no level be found.
void BuildDailyScene(engine::Scene& scene, std::int32_t sceneIndex, const tilepath::WorldList& list,
                     std::unique_ptr<DailyContent>& content, const tilepath::CalendarDate& date,
                     const std::string& captureDir = "");

}  // namespace app
