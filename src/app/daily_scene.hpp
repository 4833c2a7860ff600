// The daily puzzle's scene: a day's generated level (generate/daily.hpp),
// played like any level, its result kept in the daily record. The level is
// made before the scene opens, a step a frame, by the menu's daily screen;
// the scene only builds it, and builds the same level again on Restart and
// Undo.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.hpp"
#include "format/level_file.hpp"
#include "generate/daily.hpp"
#include "progress/catalogue.hpp"

namespace app {

// Today on this computer's calendar (local time): the only use of the clock.
tilepath::CalendarDate Today();

// What the daily scene plays, kept while it is played.
struct DailyContent {
  tilepath::CalendarDate date;
  tilepath::LevelFile file;
  tilepath::LevelData level;
  tilepath::WorldData world;
};

// The first level of world `world` (its tip teaches the world's field kind);
// nullptr when it cannot be read.
using FirstLevelOf = std::function<const tilepath::LevelFile*(int world)>;

// The kinds of field of `file` the player has not met (no points yet in the
// first level of the world that brings it), the daily world's own first:
// the tip of the first of them, none when every kind is met.
std::optional<tilepath::LevelTip> UnmetKindTip(const tilepath::LevelFile& file, int dailyWorld,
                                               const FirstLevelOf& firstLevelOf);

// The scene's content for `daily`, whose scene index is `sceneIndex`; `list`
// is the catalogue (the level's world is looked up there for its name). A
// field kind the player has not met brings its tip.
std::unique_ptr<DailyContent> MakeDailyContent(const tilepath::DailyLevel& daily, std::int32_t sceneIndex,
                                               const tilepath::WorldList& list,
                                               const FirstLevelOf& firstLevelOf = {});

// Builds `content`'s level into `scene`; the board's level editor captures
// into `captureDir` ("" for the data folder).
void BuildDailyScene(engine::Scene& scene, const tilepath::WorldList& list, const DailyContent& content,
                     const std::string& captureDir = "");

}  // namespace app
