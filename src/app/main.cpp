// The tilepath binary: reads the command line, opens the platform (a window,
// or none with --headless) and runs the game's scenes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/autoplay.hpp"
#include "app/cli.hpp"
#include "app/display_check.hpp"
#include "app/game_scenes.hpp"
#include "app/level_choice.hpp"
#include "app/sandbox_folder.hpp"
#include "app/steered_platform.hpp"
#include "editor/editor_scene.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "engine/openal/quiet_sound_libraries.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "engine/timeline.hpp"
#include "menu/menu_scene.hpp"
#include "progress/overlord.hpp"
#include "tools/level_proof.hpp"

namespace {

// A step that cannot go on gives the run's exit status, after its one line.
using Stop = std::optional<int>;

int Fail(const std::string& message, int status) { return app::Fail("tilepath", message, status); }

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

// The folders the options name, before anything is loaded.
Stop CheckFolders(const app::CliOptions& options) {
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
  return std::nullopt;
}

// The scene the run starts in: the menu, --level-scene, or the first level
// for the demo.
Stop FirstScene(const app::CliOptions& options, const app::GameContent& content, int& scene) {
  const int sceneCount = content.DailyScene() + 1;  // the menu, every level, the daily puzzle
  scene = options.levelScene.value_or(options.demo ? 1 : 0);
  if (scene >= sceneCount) {
    return Fail("--level-scene " + std::to_string(scene) + " is not a scene: the game has scenes 0 to " +
                    std::to_string(sceneCount - 1) + " (see --help)",
                2);
  }
  return std::nullopt;
}

// A window, or nothing at all with --headless.
struct OpenPlatform {
  std::unique_ptr<engine::Platform> inner;
  engine::SdlPlatform* window = nullptr;
};

Stop Open(const app::CliOptions& options, OpenPlatform& open) {
  if (options.headless) {
    open.inner = std::make_unique<engine::HeadlessPlatform>(options.size);
    return std::nullopt;
  }
  std::string error;
  engine::SdlConfig config;
  config.size = options.size;
  // A window the player sized and placed opens so again, unless --size says.
  config.rememberWindow = !options.sizeGiven;
  auto sdl = engine::SdlPlatform::Create(config, error);
  if (!sdl) return Fail("cannot open a window: " + error + " (try --headless)", 1);
  open.window = sdl.get();
  open.inner = std::move(sdl);
  return std::nullopt;
}

// Where progress and settings are kept: --data-dir, else the platform's own
// folder, made when missing.
Stop DataFolder(const app::CliOptions& options, engine::Platform& platform, std::string& dataDir) {
  dataDir = options.dataDir.empty() ? platform.DefaultDataFolder() : options.dataDir;
  std::string error;
  if (!dataDir.empty() && !engine::MakeFolders(dataDir, error)) {
    return Fail("cannot use the data folder " + dataDir + ": " + error, options.dataDir.empty() ? 1 : 2);
  }
  return std::nullopt;
}

// A level opened from the command line and the demo play with fresh progress
// in a folder of their own: the player's progress is never touched, their
// settings are used.
bool PlaysAside(const app::CliOptions& options) { return options.levelScene || options.demo; }

Stop Sandbox(const app::CliOptions& options, const std::string& dataDir,
             std::unique_ptr<app::SandboxFolder>& sandbox) {
  if (!PlaysAside(options)) return std::nullopt;
  std::string error;
  sandbox = std::make_unique<app::SandboxFolder>(dataDir, error);
  if (sandbox->Path().empty())
    return Fail("cannot make a data folder for a fresh progress record: " + error, 1);
  return std::nullopt;
}

// The scripted keys of --moves, the demo player and the screenshot of the
// last frame: objects of the scene that survives every scene change.
void AddScriptedParts(const app::CliOptions& options, engine::Engine& engine, app::SteeredPlatform& platform,
                      const app::GameContent& content) {
  if (!options.moves.empty()) {
    auto& script = engine.SurvivorScene().CreateObject("Move script").AddComponent<app::MoveScript>();
    script.platform = &platform;
    for (const char letter : options.moves) script.keys.push_back(*app::KeyForLetter(letter));
  }
  if (options.demo) {
    auto& demo = engine.SurvivorScene().CreateObject("Demo").AddComponent<app::DemoPlayer>();
    demo.platform = &platform;
    demo.content = &content;
  }
  if (!options.screenshot.empty()) {
    std::error_code ec;
    std::filesystem::remove(options.screenshot, ec);
    if (options.frames) {
      auto& capture = engine.SurvivorScene().CreateObject("Screenshot").AddComponent<CaptureInFrame>();
      capture.frame = *options.frames - 1;
      capture.path = options.screenshot;
      capture.scale = options.screenshotScale;
    }
  }
}

// --stats and --frame-report.
void PrintStatistics(const app::CliOptions& options, const engine::Engine& engine,
                     const app::SteeredPlatform& platform, double seconds) {
  if (options.stats) {
    const long long drawn = engine.FrameCount() + 1;
    std::printf("frames: %lld, seconds: %.3f, frames per second: %.1f, size: %dx%d, platform: %s\n", drawn,
                seconds, seconds > 0.0 ? static_cast<double>(drawn) / seconds : 0.0, engine.ScreenSize().x,
                engine.ScreenSize().y, platform.Name());
  }
  if (options.frameReport) {
    std::printf("%s\n%s\n%s\n",
                app::FrameReport(platform.Frames(), platform.Busy(), platform.DrawnBusy()).c_str(),
                app::DrawnReport(engine.FramesDrawn(), engine.FramesSkipped()).c_str(),
                app::LongFrameReport("longest frame", platform.Longest()).c_str());
    if (platform.SceneChanges() > 0) {
      const std::string what = "longest frame of a scene change (" + std::to_string(platform.SceneChanges()) +
                               " changes, from the build to " +
                               std::to_string(app::SteeredPlatform::kOpeningFramesAfterActivation) +
                               " frames after the activation)";
      std::printf("%s\n", app::LongFrameReport(what, platform.LongestOpening()).c_str());
    }
  }
}

// The screenshot is there at the end, or the run failed.
Stop FinishScreenshot(const app::CliOptions& options, engine::Engine& engine) {
  if (options.screenshot.empty()) return std::nullopt;
  // The window was closed before the frame that was to be captured: take
  // one more.
  if (!options.frames || engine.FrameCount() + 1 < *options.frames) {
    engine.CaptureScreenshot(options.screenshot, options.screenshotScale);
    engine.Step();
  }
  if (!engine::FileExists(options.screenshot)) {
    return Fail("the screenshot " + options.screenshot + " was not written", 1);
  }
  return std::nullopt;
}

// Reads the game's own options into `options`; the exit status when the
// command line was --help, --version or wrong (its line starting with
// `prefix`), nothing when the game is to run.
std::optional<int> ReadGameOptions(const std::vector<std::string>& args, app::CliOptions& options,
                                   const std::string& prefix) {
  std::string error;
  switch (app::ParseCli(args, options, error)) {
    case app::CliAction::Help:
      std::fputs(app::CliUsage().c_str(), stdout);
      return 0;
    case app::CliAction::Version:
      std::printf("%s\n", app::VersionLine().c_str());
      return 0;
    case app::CliAction::Error:
      return Fail(prefix + error + " (see --help)", 2);
    case app::CliAction::Run:
      break;
  }
  return std::nullopt;
}

int Run(const app::CliOptions& options) {
  if (!options.headless && !app::HasDisplay()) {
    std::fprintf(stderr, "%s\n", app::kNoDisplayLine);
    return app::kNoDisplayExit;
  }
  if (Stop stop = CheckFolders(options)) return *stop;
  // The menu's pictures take long to draw: they are drawn on a thread of
  // their own while the content loads and the window opens.
  std::jthread pictures([] {
    tilepath::MakeMenuPictures();
    engine::Mark("menu pictures drawn");
  });
  // The content, and the scene asked for, before any window opens. The
  // content loads on a thread while SDL starts (about 7 and 25 ms here).
  std::string contentError;
  std::unique_ptr<app::GameContent> content;
  // Every way out of here, an early one included, waits for the display's
  // start on its thread (see StopDisplay).
  struct DisplayStarted {
    bool started = false;
    ~DisplayStarted() {
      if (started) engine::SdlPlatform::StopDisplay();
    }
  } display;
  {
    const std::jthread loading([&] {
      content = app::LoadGameContent(options.contentDir, contentError);
      engine::Mark("content loaded");
    });
    if (!options.headless) {
      engine::SdlPlatform::StartDisplay();
      display.started = true;
    }
  }
  if (!content) return Fail(contentError, 2);
  int firstScene = 0;
  if (Stop stop = FirstScene(options, *content, firstScene)) return *stop;
  // The menu's first frame would paint its world's look (15 to 20 ms on a
  // core, and more on a loaded one): it is painted on a thread while the
  // window opens, for the world a new player's menu opens on.
  std::jthread look;
  if (firstScene == 0 && !options.edit) {
    look = std::jthread([&content] {
      tilepath::MakeFirstWorldLook(content->list);
      engine::Mark("first world's look painted");
    });
  }

  OpenPlatform open;
  if (Stop stop = Open(options, open)) return *stop;
  // The command line's own clock, scripted input and frame timing.
  app::SteeredPlatform platform(*open.inner);
  platform.SetFixedStep(options.fixedStep);
  platform.MeasureFrames(options.frameReport);
  if (engine::SdlPlatform* window = open.window) {
    platform.SetPacingWait([window] { return window->LastPacingWait(); });
  }

  std::string dataDir;
  if (Stop stop = DataFolder(options, platform, dataDir)) return *stop;
  // Captures go to the player's data folder even when progress does not.
  std::vector<engine::SceneEntry> scenes = app::GameScenes(
      *content, options.captureDir.empty() && PlaysAside(options) ? dataDir : options.captureDir);
  if (options.edit) firstScene = tilepath::EditorScenes::editor;
  std::unique_ptr<app::SandboxFolder> sandbox;
  if (Stop stop = Sandbox(options, dataDir, sandbox)) return *stop;

  engine::Mark("data folder ready");
  pictures.join();  // nothing uses the pictures before this
  if (look.joinable()) look.join();
  engine::Mark("menu pictures joined");
  engine::EngineConfig config;
  config.dataFolder = sandbox ? sandbox->Path() : dataDir;
  config.contentFolder = options.contentDir;
  engine::Engine engine(platform, config);
  engine.SetTargetFrameRate(options.targetFrameRate);
  platform.LockFrameRate(options.targetFrameRate);  // --fps holds whatever a scene asks for
  engine.SetSceneList(std::move(scenes));
  engine.ProfileFrames(options.frameReport);
  if (options.frameReport) platform.ReadProfiles(&engine);
  if (sandbox) tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
  engine.OpenScene(firstScene);
  AddScriptedParts(options, engine, platform, *content);
  engine::Mark("first scene opened");

  const auto start = std::chrono::steady_clock::now();
  engine.Run(options.frames.value_or(-1));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  PrintStatistics(options, engine, platform, elapsed.count());
  if (Stop stop = FinishScreenshot(options, engine)) return *stop;
  return 0;
}

// tilepath edit [FILE | CODE] [--world W] [the game's options]: the game,
// started in the level editor on that level (a new one without).
int RunEdit(std::vector<std::string> args) {
  if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
    std::fputs(
        "usage: tilepath edit [LEVEL.json [--world W] | CODE] [OPTIONS]\n"
        "Opens the level editor on a level file or a level code (a new level without one).\n"
        "--world W: the world whose rules and look apply to a level file, numbered from 0 (default 0).\n"
        "OPTIONS are the game's own (tilepath --help).\n",
        stdout);
    return 0;
  }
  std::string level;
  std::optional<int> world;
  std::vector<std::string> rest;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--world") {
      if (i + 1 >= args.size())
        return Fail("edit: --world needs a world, numbered from 0 to 5 (see tilepath edit --help)", 2);
      const std::string& text = args[++i];
      if (text.size() != 1 || text[0] < '0' || text[0] > '5') {
        return Fail(
            "edit: --world takes a world numbered from 0 to 5, not \"" + engine::Printable(text) + "\"", 2);
      }
      world = text[0] - '0';
    } else if (level.empty() && !args[i].empty() && args[i][0] != '-') {
      level = args[i];
    } else {
      rest.push_back(args[i]);
    }
  }
  tilepath::EditorSession& session = tilepath::EditorSession::Current();
  if (!level.empty()) {
    std::string error;
    if (app::LooksLikeLevelCode(level)) {
      if (world) return Fail("edit: a level code brings its world; --world is for a level file", 2);
      std::optional<tilepath::LevelCode> code = tilepath::OpenLevelCode(level, error);
      if (!code) return Fail("edit: " + error, 2);
      session.Open(code->level, code->world);
    } else {
      std::optional<tilepath::LevelFile> file = tilepath::LoadLevelFile(level, error);
      if (!file) return Fail(error, 2);
      const std::size_t cells =
          static_cast<std::size_t>(file->size.x) * static_cast<std::size_t>(file->size.y);
      if (cells == 0) return Fail(level + ": the level has no cells", 2);
      session.Open(*file, world.value_or(0), level);
    }
  }
  app::CliOptions options;
  if (const std::optional<int> exit = ReadGameOptions(rest, options, "edit: ")) return *exit;
  if (options.levelScene || options.demo) return Fail("edit: the editor takes no --level-scene or --demo", 2);
  options.edit = true;
  return Run(options);
}

}  // namespace

int main(int argc, char** argv) {
  // While this is the process's only thread: SDL, the GL driver and the
  // menu's pictures start threads of their own later.
  engine::QuietSoundEnvironment();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "edit") return RunEdit(args);
  for (const app::Subcommand& subcommand : app::Subcommands()) {
    if (!args.empty() && args[0] == subcommand.name) {
      return subcommand.run(std::vector<std::string>(args.begin() + 1, args.end()), app::DefaultContentDir());
    }
  }
  app::CliOptions options;
  if (const std::optional<int> exit = ReadGameOptions(args, options, "")) return *exit;
  return Run(options);
}
