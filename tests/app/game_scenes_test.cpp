// The game's scene list over the shipped content: every scene, the menu and
// the levels, saves its captures into the capture folder the command line
// names, or into the data folder when it names none.
#include "app/game_scenes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"
#include "tools/level_editor_mb.hpp"
#include "tools/screen_recorder.hpp"

namespace {

// Writes down the captures asked for instead of drawing them.
class CapturingPlatform : public engine::HeadlessPlatform {
 public:
  bool Capture(engine::Engine&, const std::string& path, int, std::string&) override {
    captures.push_back(path);
    return true;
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
    for (const int scene : {0, 1, engine.SceneCount() - 1}) {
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

}  // namespace
