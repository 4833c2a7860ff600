// The game's scene list over the shipped content: every scene, the menu and
// the levels, saves its captures into the capture folder the command line
// names, or into the data folder when it names none.
#include "app/game_scenes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_scene.hpp"
#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "format/level_writer.hpp"
#include "generate/daily.hpp"
#include "level/game_controler.hpp"
#include "level/level_tip.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"
#include "support/tiny_world.hpp"
#include "tools/level_editor_mb.hpp"
#include "tools/screen_recorder.hpp"

namespace {

// Writes down the captures asked for instead of drawing them.
class CapturingPlatform : public engine::HeadlessPlatform {
 public:
  engine::CaptureResult Capture(engine::Engine&, const std::string& path, int multiplier) override {
    captures.push_back(path);
    return {.written = true, .error = {}, .multiplier = multiplier, .capped = {}};
  }
  std::vector<std::string> captures;
};

void ForgetProgress() {
  tilepath::Overlord::saveData.reset();
  tilepath::Overlord::menuChangeData.reset();
}

TEST(GameScenes, CapturesGoToTheCaptureFolderInEveryScene) {
  engine::SetLogEcho(false);
  std::string error;
  const auto content = app::LoadGameContent(TILEPATH_CONTENT_DIR, error);
  ASSERT_TRUE(content) << error;
  test::TempFolder data;
  test::TempFolder captures;
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "--capture-dir given" : "no --capture-dir");
    // Progress in memory that is not a first run: the menu stays on screen.
    ForgetProgress();
    tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    const std::string folder = named ? captures.Path() : data.Path();
    CapturingPlatform platform;
    engine::Engine engine(platform, engine::EngineConfig{.dataFolder = data.Path()});
    engine.SetSceneList(app::GameScenes(*content, named ? captures.Path() : ""));
    // The menu, the first and the last level, the daily puzzle, the editor.
    for (const int scene :
         {0, 1, content->DailyScene() - 1, content->DailyScene(), tilepath::EditorScenes::editor}) {
      SCOPED_TRACE("scene " + std::to_string(scene));
      engine.OpenScene(scene);
      engine.Step();
      ASSERT_EQ(engine.FindComponents<tilepath::ScreenRecorder>().size(), 1u);
      platform.captures.clear();
      platform.PressKey(engine::Key::Space);
      engine.Step();
      ASSERT_EQ(platform.captures.size(), 1u) << "Space saves one capture";
      EXPECT_EQ(platform.captures[0], folder + "/" + tilepath::ScreenRecorder::kFileName);
      if (scene == 0) continue;
      auto* editor = engine.FindComponent<tilepath::LevelEditorMb>();
      ASSERT_NE(editor, nullptr) << "a level's board carries the level editor";
      editor->ScreenShot();
      engine.Step();
      ASSERT_EQ(platform.captures.size(), 2u);
      EXPECT_EQ(platform.captures[1].rfind(folder + "/", 0), 0u) << platform.captures[1];
    }
  }
  ForgetProgress();
}

// The browser's start: the catalogue alone, each level file read when its
// scene is first built and kept; a broken one is reported (not kept) and
// its scene stays empty, while `tilepath`'s own start still refuses it.
TEST(GameScenes, LevelFilesReadWhenTheirScenesAreBuilt) {
  engine::SetLogEcho(false);
  ForgetProgress();
  tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
  const test::TinyWorld world;
  std::string error;
  const auto content = app::LoadCatalogueContent(world.Path(), error);
  ASSERT_TRUE(content) << error;
  ASSERT_EQ(content->levels.size(), 12u);
  for (const auto& level : content->levels) EXPECT_FALSE(level) << "no level file read at start";

  struct Report {
    int level;
    std::string world, error;
  };
  std::vector<Report> reports;
  engine::HeadlessPlatform platform;
  engine::Engine engine(platform, engine::EngineConfig{});
  engine.SetSceneList(app::GameScenes(
      *content, "",
      [&reports](const tilepath::LevelData& level, const tilepath::WorldData& in, const std::string& why) {
        reports.push_back({level.ID, in.Name, why});
      }));
  // The menu, the levels, the daily puzzle, the editor, its trial and a
  // shared level's screen.
  ASSERT_EQ(engine.SceneCount(), 17);
  engine.OpenScene(0);
  engine.Step();
  for (const auto& level : content->levels) EXPECT_FALSE(level) << "the menu reads no level file";

  engine.OpenScene(1);
  engine.Step();
  EXPECT_TRUE(content->levels[0]);
  EXPECT_FALSE(content->levels[1]);
  EXPECT_NE(engine.FindComponent<tilepath::LevelEditorMb>(), nullptr) << "the level is built";

  // Level 7 is the only one in two.json.
  const std::filesystem::path file = std::filesystem::path(world.Path()) / "levels" / "two.json";
  std::string good;
  {
    std::ifstream in(file);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(file) << "{\"size\": [3,";
  engine.OpenScene(test::TinyWorld::kTwoSwipeLevel);
  engine.Step();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].level, test::TinyWorld::kTwoSwipeLevel);
  EXPECT_EQ(reports[0].world, "Test");
  EXPECT_NE(reports[0].error.find("two.json"), std::string::npos) << reports[0].error;
  EXPECT_TRUE(engine.ActiveScene().Roots().empty()) << "nothing of the level is built";
  EXPECT_FALSE(content->levels[test::TinyWorld::kTwoSwipeLevel - 1]);

  std::string refused;
  EXPECT_FALSE(app::LoadGameContent(world.Path(), refused)) << "the desktop's start reads every level file";
  EXPECT_NE(refused.find("two.json"), std::string::npos) << refused;

  std::ofstream(file) << good;
  engine.OpenScene(test::TinyWorld::kTwoSwipeLevel);
  engine.Step();
  EXPECT_EQ(reports.size(), 1u) << "mended, the file is read again";
  EXPECT_NE(engine.FindComponent<tilepath::LevelEditorMb>(), nullptr);
  ForgetProgress();
}

}  // namespace

// The daily scene plays the day's level the daily screen made, builds the
// same again on a restart, and a field kind the player has not met (no
// points in the first level of its world) brings that level's tip.
TEST(GameScenes, TheDailySceneBuildsTheChosenLevelWithTheTipOfAKindNotMet) {
  engine::SetLogEcho(false);
  std::string error;
  const auto content = app::LoadGameContent(TILEPATH_CONTENT_DIR, error);
  ASSERT_TRUE(content) << error;
  // The first day from 2027-01-04 whose level is the rotors' world's.
  std::int64_t day = tilepath::DayNumber({2027, 1, 4});
  while (tilepath::PlanDaily(tilepath::DateOfDay(day)).world != 1) ++day;
  const auto chosen = tilepath::GenerateDaily(tilepath::DateOfDay(day), error);
  ASSERT_TRUE(chosen) << error;
  const tilepath::LevelFile* rotors = content->Level(content->list.worlds.at(1).levels.at(0), error);
  ASSERT_TRUE(rotors && rotors->tip) << error;

  test::TempFolder data;
  engine::HeadlessPlatform platform;
  engine::Engine engine(platform, engine::EngineConfig{.dataFolder = data.Path()});
  engine.SetSceneList(app::GameScenes(*content));
  const struct {
    std::vector<tilepath::LevelSaveData> played;
    bool tip;
  } cases[] = {{{}, true}, {{{0, 1, 3}, {2, 1, 3}}, true}, {{{1, 1, 2}}, false}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.tip ? "rotors not met" : "rotors met");
    ForgetProgress();
    tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    tilepath::Overlord::saveData->levelSaveDatas = each.played;
    content->chosenDaily = chosen;
    for (const bool restart : {false, true}) {
      engine.OpenScene(content->DailyScene());
      engine.Step();
      EXPECT_FALSE(content->chosenDaily) << "taken by the scene";
      const auto* controler = engine.FindComponent<tilepath::GameControler>();
      ASSERT_NE(controler, nullptr);
      EXPECT_EQ(controler->dailyDay, day);
      EXPECT_EQ(controler->levelData->movesTo3, chosen->level.optimum);
      ASSERT_TRUE(content->daily);
      // The chosen level itself (a generated level has no tip of its own).
      tilepath::LevelFile bare = content->daily->file;
      bare.tip.reset();
      EXPECT_EQ(tilepath::LevelFileText(bare), tilepath::LevelFileText(chosen->level.level))
          << (restart ? "the same level again" : "the chosen level");
      const auto* tip = engine.FindComponent<tilepath::TipOverlay>();
      EXPECT_EQ(tip != nullptr, each.tip);
      if (tip && each.tip) {
        EXPECT_EQ(content->daily->file.tip->text, rotors->tip->text);
      }
    }
  }
  ForgetProgress();
}
