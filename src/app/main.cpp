// The tilepath binary: reads the command line, opens the platform (a window,
// or none with --headless) and runs the game's scenes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.hpp"
#include "app/check_command.hpp"
#include "app/cli.hpp"
#include "app/display_check.hpp"
#include "app/game_scenes.hpp"
#include "app/play_command.hpp"
#include "app/sandbox_folder.hpp"
#include "app/shot_command.hpp"
#include "app/solve_command.hpp"
#include "app/steered_platform.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "progress/overlord.hpp"

namespace {

// Asks for a screenshot in the frame with the given number (the last one).
class CaptureInFrame : public engine::ComponentOf<CaptureInFrame> {
 public:
  long long frame = 0;
  std::string path;
  int scale = 1;

 protected:
  void Update() override {
    if (engine::Time::FrameCount() == frame) engine::Engine::Current().CaptureScreenshot(path, scale);
  }
};

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "tilepath: %s\n", message.c_str());
  return code;
}

int Run(const app::CliOptions& options) {
  if (!options.headless && !app::HasDisplay()) {
    std::fprintf(stderr, "%s\n", app::kNoDisplayLine);
    return app::kNoDisplayExit;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options.contentDir, ec)) {
    return Fail("no content folder at " + options.contentDir + " (see --help)", 2);
  }

  if (!options.screenshot.empty()) {
    const std::filesystem::path folder = std::filesystem::absolute(options.screenshot, ec).parent_path();
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      return Fail("no folder " + folder.string() + " for the screenshot (see --help)", 2);
    }
  }

  // The content, and the scene asked for, before any window opens.
  std::string contentError;
  const std::unique_ptr<app::GameContent> content = app::LoadGameContent(options.contentDir, contentError);
  if (!content) return Fail(contentError, 2);
  const int sceneCount = 1 + static_cast<int>(content->levels.size());  // the menu, then every level
  const int firstScene = options.levelScene.value_or(options.demo ? 1 : 0);
  if (firstScene >= sceneCount) {
    return Fail("--level-scene " + std::to_string(firstScene) + " is not a scene: the game has scenes 0 to " +
                    std::to_string(sceneCount - 1) + " (see --help)",
                2);
  }

  std::unique_ptr<engine::Platform> inner;
  engine::SdlPlatform* window = nullptr;
  if (options.headless) {
    inner = std::make_unique<engine::HeadlessPlatform>(options.size);
  } else {
    std::string error;
    engine::SdlConfig config;
    config.size = options.size;
    config.rememberWindow = !options.sizeGiven;
    auto sdl = engine::SdlPlatform::Create(config, error);
    if (!sdl) return Fail("cannot open a window: " + error + " (try --headless)", 1);
    window = sdl.get();
    inner = std::move(sdl);
  }
  // The command line's own clock, scripted input and frame timing.
  auto platform = std::make_unique<app::SteeredPlatform>(*inner);
  platform->SetFixedStep(options.fixedStep);
  platform->MeasureFrames(options.frameReport);
  if (window) platform->SetPacingWait([window] { return window->LastPacingWait(); });

  std::string dataDir = options.dataDir.empty() ? platform->DefaultDataFolder() : options.dataDir;
  if (!dataDir.empty()) {
    std::string error;
    if (!engine::MakeFolders(dataDir, error)) {
      return Fail("cannot use the data folder " + dataDir + ": " + error, options.dataDir.empty() ? 1 : 2);
    }
  }

  // Captures go to the player's data folder even when progress does not.
  std::vector<engine::SceneEntry> scenes = app::GameScenes(
      *content,
      options.captureDir.empty() && (options.levelScene || options.demo) ? dataDir : options.captureDir);

  // A level opened from the command line and the demo play with fresh
  // progress in a folder of their own: the player's progress is never
  // touched, their settings are used.
  std::unique_ptr<app::SandboxFolder> sandbox;
  if (options.levelScene || options.demo) {
    std::string error;
    sandbox = std::make_unique<app::SandboxFolder>(dataDir, error);
    if (sandbox->Path().empty())
      return Fail("cannot make a data folder for a fresh progress record: " + error, 1);
  }

  engine::EngineConfig config;
  config.dataFolder = sandbox ? sandbox->Path() : dataDir;
  config.contentFolder = options.contentDir;
  engine::Engine engine(*platform, config);
  engine.SetTargetFrameRate(options.targetFrameRate);
  platform->LockFrameRate(options.targetFrameRate);  // --fps holds whatever a scene asks for
  engine.SetSceneList(std::move(scenes));
  if (sandbox) tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
  engine.OpenScene(firstScene);

  if (!options.moves.empty()) {
    engine::Object& object = engine.SurvivorScene().CreateObject("Move script");
    auto& script = object.AddComponent<app::MoveScript>();
    script.platform = platform.get();
    for (const char letter : options.moves) script.keys.push_back(*app::KeyForLetter(letter));
  }
  if (options.demo) {
    engine::Object& object = engine.SurvivorScene().CreateObject("Demo");
    auto& demo = object.AddComponent<app::DemoPlayer>();
    demo.platform = platform.get();
    demo.content = content.get();
  }

  const long long frames = options.frames.value_or(-1);
  if (!options.screenshot.empty()) {
    std::filesystem::remove(options.screenshot, ec);
    if (frames > 0) {
      engine::Object& capture = engine.SurvivorScene().CreateObject("Screenshot");
      auto& component = capture.AddComponent<CaptureInFrame>();
      component.frame = frames - 1;
      component.path = options.screenshot;
      component.scale = options.screenshotScale;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  engine.Run(frames);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  if (options.stats) {
    const long long drawn = engine.FrameCount() + 1;
    const double seconds = elapsed.count();
    std::printf("frames: %lld, seconds: %.3f, frames per second: %.1f, size: %dx%d, platform: %s\n", drawn,
                seconds, seconds > 0.0 ? static_cast<double>(drawn) / seconds : 0.0, engine.ScreenSize().x,
                engine.ScreenSize().y, platform->Name());
  }
  if (options.frameReport) {
    std::printf("%s\n%s\n", app::FrameReport(platform->Frames(), platform->Busy()).c_str(),
                app::DrawnReport(engine.FramesDrawn(), engine.FramesSkipped()).c_str());
  }
  if (!options.screenshot.empty()) {
    // The window was closed before the frame that was to be captured: take
    // one more.
    if (frames < 0 || engine.FrameCount() + 1 < frames) {
      engine.CaptureScreenshot(options.screenshot, options.screenshotScale);
      engine.Step();
    }
    if (!engine::FileExists(options.screenshot)) {
      return Fail("the screenshot " + options.screenshot + " was not written", 1);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "play") {
    return app::RunPlayCommand(std::vector<std::string>(args.begin() + 1, args.end()),
                               app::DefaultContentDir());
  }
  const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
  if (!args.empty() && args[0] == "solve") return app::RunSolveCommand(rest, app::DefaultContentDir());
  if (!args.empty() && args[0] == "check") return app::RunCheckCommand(rest, app::DefaultContentDir());
  if (!args.empty() && args[0] == "shot") return app::RunShotCommand(rest, app::DefaultContentDir());
  app::CliOptions options;
  std::string error;
  switch (app::ParseCli(args, options, error)) {
    case app::CliAction::Help:
      std::fputs(app::CliUsage().c_str(), stdout);
      return 0;
    case app::CliAction::Version:
      std::printf("%s\n", app::VersionLine().c_str());
      return 0;
    case app::CliAction::Error:
      std::fprintf(stderr, "tilepath: %s (see --help)\n", error.c_str());
      return 2;
    case app::CliAction::Run:
      break;
  }
  return Run(options);
}
