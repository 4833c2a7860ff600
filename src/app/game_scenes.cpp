/*
 * Loads the catalogue and level files and lists the scenes the engine can open. GameScenes builds
 * no scene itself: it returns named functions that build one when it is opened, all sharing the
 * one GameContent. The daily puzzle travels through that object, from the menu's daily screen to
 * the daily scene and back to the menu. Positions in the list serve as scene numbers, so the order
 * of the entries must agree with GameContent and EditorScenes.
 */
#include "app/game_scenes.hpp"

#include "editor/editor_scene.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "level/level_play_scene.hpp"
#include "menu/daily_screen.hpp"
#include "menu/menu_scene.hpp"
#include "tools/level_editor_mb.hpp"
#include "tools/screen_recorder.hpp"

namespace app {

// Reads a level file at its first request and keeps it. The returned pointer leads into `levels`,
// so it stays good as long as that vector is not resized or its slot reassigned.
const tilepath::LevelFile* GameContent::Level(const tilepath::LevelData& level, std::string& error) {
  // Scene 0 is the menu, so the first level has SceneID 1 and slot 0. The SceneID must lie between
  // 1 and the number of levels; the index is not checked here.
  std::optional<tilepath::LevelFile>& slot = levels[static_cast<std::size_t>(level.SceneID - 1)];
  if (!slot) slot = tilepath::LoadLevelFile(engine::JoinPath(contentDir, level.file), error);
  return slot ? &*slot : nullptr;
}

std::unique_ptr<GameContent> LoadCatalogueContent(const std::string& contentDir, std::string& error) {
  auto list = tilepath::LoadCatalogue(engine::JoinPath(contentDir, "catalogue.json"), error);
  if (!list) return nullptr;
  auto content = std::make_unique<GameContent>();
  content->list = std::move(*list);
  content->contentDir = contentDir;
  // Makes one empty slot per level, so worlds of 20 and 15 levels give 35. DailyScene() counts
  // these slots, so they must be in place before it is asked.
  for (const auto& world : content->list.worlds)
    content->levels.resize(content->levels.size() + world.levels.size());
  return content;
}

std::unique_ptr<GameContent> LoadGameContent(const std::string& contentDir, std::string& error) {
  auto content = LoadCatalogueContent(contentDir, error);
  if (!content) return nullptr;
  for (const auto& world : content->list.worlds) {
    for (const auto& level : world.levels) {
      // Fills the slot as well as checking the file, so scenes built later from this content find
      // their level already read.
      if (!content->Level(level, error)) return nullptr;
    }
  }
  return content;
}

namespace {

// Made before the scene's other objects: the scene transitor moves its own
// object out of the first scene of a run while the scene is woken, and the
// object after it would be passed over.
void AddScreenRecorder(engine::Scene& scene, const std::string& captureDir) {
  auto& recorder = scene.CreateObject("Screen recorder").AddComponent<tilepath::ScreenRecorder>();
  if (!captureDir.empty()) {
    recorder.filePath = engine::JoinPath(captureDir, tilepath::ScreenRecorder::kFileName);
  }
}

}  // namespace

// The functions run long after this call returns. They therefore hold `captureDir` by value, while
// `content` and the catalogue's levels and worlds are held by reference: the lists in
// `content.list` must not grow or be reordered while the scenes are in use.
std::vector<engine::SceneEntry> GameScenes(GameContent& content, const std::string& captureDir,
                                           BrokenLevel broken) {
  std::vector<engine::SceneEntry> scenes;
  scenes.push_back({"menu", [&content, captureDir](engine::Scene& scene) {
                      AddScreenRecorder(scene, captureDir);
                      const tilepath::MenuSceneParts parts =
                          tilepath::BuildMenuScene(scene, content.list, content.DailyScene());
                      if (parts.daily) {
                        parts.daily->today = static_cast<std::int32_t>(tilepath::DayNumber(Today()));
                        // Only notes the choice; the daily scene picks it up when it is built.
                        parts.daily->play = [&content](const tilepath::DailyLevel& level) {
                          content.chosenDaily = level;
                        };
                        // Hands the daily level played last back to the daily screen when the menu
                        // is built again.
                        if (content.lastDaily) parts.daily->Prepared(*content.lastDaily);
                      }
                    }});
  for (const auto& world : content.list.worlds) {
    for (const auto& level : world.levels) {
      scenes.push_back({world.Name + " " + std::to_string(level.ID),
                        [&content, &level, &world, captureDir, broken](engine::Scene& scene) {
                          std::string error;
                          const tilepath::LevelFile* file = content.Level(level, error);
                          if (!file) {
                            engine::Log(error);
                            // The scene is left without even a screen recorder, and the caller, if
                            // it gave a callback, learns which level failed.
                            if (broken) broken(level, world, error);
                            return;
                          }
                          AddScreenRecorder(scene, captureDir);
                          const auto parts =
                              tilepath::BuildPlayableLevel(scene, *file, level, world, content.list);
                          if (parts.board.editor) parts.board.editor->captureFolder = captureDir;
                        }});
    }
  }
  scenes.push_back(
      {"daily", [&content, captureDir](engine::Scene& scene) {
         AddScreenRecorder(scene, captureDir);
         // Three cases follow. A level chosen in the menu replaces the current daily; with none
         // chosen, an existing `content.daily` is built again, as on Restart; with neither,
         // today's level is generated.
         std::optional<tilepath::DailyLevel> chosen = std::move(content.chosenDaily);
         // Moving from an optional leaves it holding a moved-from value. Without the reset the
         // next build would take that for a new choice instead of repeating the current puzzle.
         content.chosenDaily.reset();
         // Opened without the daily screen (a scene given on the
         // command line): today's level, made here at once.
         if (!chosen && !content.daily) {
           std::string error;
           chosen = tilepath::GenerateDaily(Today(), error);
           if (!chosen) {
             engine::Log(error);
             return;
           }
         }
         if (chosen) {
           content.lastDaily = chosen;
           content.daily =
               MakeDailyContent(*chosen, content.DailyScene(), content.list, [&content](int world) {
                 // Stays null for a world the catalogue lacks, one without levels, or a file that
                 // cannot be read. The error is dropped, since a failure here costs no more than a
                 // tip.
                 const tilepath::LevelFile* first = nullptr;
                 if (static_cast<std::size_t>(world) < content.list.worlds.size() &&
                     !content.list.worlds[static_cast<std::size_t>(world)].levels.empty()) {
                   std::string error;
                   first = content.Level(content.list.worlds[static_cast<std::size_t>(world)].levels.front(),
                                         error);
                 }
                 return first;
               });
         }
         BuildDailyScene(scene, content.list, *content.daily, captureDir);
       }});
  // The level editor, and the scene that tries what it makes.
  tilepath::EditorScenes::editor = static_cast<int>(scenes.size());
  scenes.push_back({"editor", [&content, captureDir](engine::Scene& scene) {
                      AddScreenRecorder(scene, captureDir);
                      tilepath::BuildEditorScene(scene, content.list);
                      if (auto* editor = scene.FindComponent<tilepath::LevelEditorMb>(true))
                        editor->captureFolder = captureDir;
                    }});
  // Taken before the push, when the size equals the index the next entry gets. With 40 levels the
  // menu is 0, the levels 1 to 40, the daily 41, the editor 42 and this scene 43.
  tilepath::EditorScenes::trial = static_cast<int>(scenes.size());
  scenes.push_back({"editor try", [&content, captureDir](engine::Scene& scene) {
                      AddScreenRecorder(scene, captureDir);
                      tilepath::BuildTrialScene(scene, content.list);
                      if (auto* editor = scene.FindComponent<tilepath::LevelEditorMb>(true))
                        editor->captureFolder = captureDir;
                    }});
  // Like the two indices above, this is set only when GameScenes runs, so code that opens the
  // shared level by it depends on that call having been made.
  tilepath::EditorScenes::shared = static_cast<int>(scenes.size());
  scenes.push_back({"shared level", [&content, captureDir](engine::Scene& scene) {
                      AddScreenRecorder(scene, captureDir);
                      tilepath::BuildSharedLevelScene(scene, content.list);
                      if (auto* editor = scene.FindComponent<tilepath::LevelEditorMb>(true))
                        editor->captureFolder = captureDir;
                    }});
  return scenes;
}

}  // namespace app
