#include "app/shot_command.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/display_check.hpp"
#include "app/level_choice.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "level/biomes.hpp"
#include "level/level_play_scene.hpp"
#include "level/level_scene.hpp"
#include "progress/overlord.hpp"
#include "tools/level_editor_mb.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& message, int code = 2) {
  std::fprintf(stderr, "tilepath shot: %s\n", message.c_str());
  return code;
}

bool EndsWithPng(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".png";
}

bool ParseSize(const std::string& text, engine::IVec2& size) {
  const std::size_t x = text.find('x');
  long long width = 0;
  long long height = 0;
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), 16, 8192, width) ||
      !ParseNumber(text.substr(x + 1), 16, 8192, height)) {
    return false;
  }
  size = {static_cast<int>(width), static_cast<int>(height)};
  return true;
}

// A data folder of the run's own, so that a picture never touches the
// player's progress or settings.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "tilepath-shot-XXXXXX").string();
    if (!ec && ::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct ShotOptions {
  LevelChoice level;
  std::string output;
  std::optional<int> biome;
  engine::IVec2 size{540, 960};
  int frames = 5;
  int scale = 1;
  bool boardOnly = false;
  std::string contentDir;
};

// Reads the arguments; an empty result means go on, else it is the exit
// status.
std::optional<int> ParseShot(const std::vector<std::string>& args, ShotOptions& options) {
  std::string error;
  for (std::size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(ShotUsage().c_str(), stdout);
      return 0;
    }
    if (arg == "--board-only") {
      options.boardOnly = true;
      ++i;
      continue;
    }
    if (arg == "--biome" || arg == "--size" || arg == "--frames" || arg == "--scale" ||
        arg == "--content-dir") {
      if (i + 1 >= args.size()) return Fail(arg + " needs a value (see --help)");
      const std::string& value = args[i + 1];
      long long number = 0;
      if (arg == "--biome") {
        if (!ParseNumber(value, 0, tilepath::kBiomeCount - 1, number)) {
          return Fail("--biome takes a world look from 0 to " + std::to_string(tilepath::kBiomeCount - 1) +
                      ", not '" + value + "'");
        }
        options.biome = static_cast<int>(number);
      } else if (arg == "--size") {
        if (!ParseSize(value, options.size)) {
          return Fail("--size needs WIDTHxHEIGHT in pixels (16 to 8192 each), not '" + value + "'");
        }
      } else if (arg == "--frames") {
        if (!ParseNumber(value, 1, 10000, number)) {
          return Fail("--frames takes a whole number from 1 to 10000, not '" + value + "'");
        }
        options.frames = static_cast<int>(number);
      } else if (arg == "--scale") {
        if (!ParseNumber(value, 1, 16, number)) {
          return Fail("--scale takes a whole number from 1 to 16, not '" + value + "'");
        }
        options.scale = static_cast<int>(number);
      } else {
        options.contentDir = value;
      }
      i += 2;
      continue;
    }
    if (!arg.empty() && arg[0] != '-' && EndsWithPng(arg)) {
      if (!options.output.empty()) return Fail("one picture at a time, not also '" + arg + "'");
      options.output = arg;
      ++i;
      continue;
    }
    if (ReadLevelOption(args, i, options.level, error)) {
      if (!error.empty()) return Fail(error + " (see --help)");
      continue;
    }
    return Fail("unknown option '" + arg + "' (see --help)");
  }
  if (options.output.empty()) return Fail("name the picture to write, a FILE.png (see --help)");
  std::error_code ec;
  const fs::path folder = fs::absolute(options.output, ec).parent_path();
  if (ec || !fs::is_directory(folder, ec))
    return Fail("no folder " + folder.string() + " for " + options.output);
  return std::nullopt;
}

}  // namespace

std::string ShotUsage() {
  return "usage: tilepath shot (--world W --level L | LEVEL.json [--world W]) [--biome B] FILE.png\n"
         "                     [--size WxH] [--frames N] [--scale N] [--board-only] [--content-dir DIR]\n"
         "Draws the level in a window, in the look of world B (0 Meadow, 1 Windmills, 2 Quarry, 3 Marsh,\n"
         "4 Ruins, 5 Harbour; default: the level's own world), and writes FILE.png after N frames\n"
         "(default 5). --size is the window (default 540x960), --scale draws the picture that many\n"
         "times larger (1 to 16), --board-only leaves out the level's display and buttons.\n"
         "Without a display it draws off-screen (where the GL driver can).\n";
}

int RunShotCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  ShotOptions options;
  options.contentDir = defaultContentDir;
  if (const std::optional<int> exit = ParseShot(args, options)) return *exit;

  std::string error;
  const std::unique_ptr<ResolvedLevel> level = ResolveLevel(options.level, options.contentDir, error);
  if (!level) return Fail(error);
  const int biome = options.biome.value_or(tilepath::BiomeIndex(level->World().ID));

  ScratchFolder scratch;
  if (scratch.Path().empty()) return Fail("cannot make a temporary data folder", 1);

  // A picture needs no sound: keep OpenAL from looking for a device.
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  app::UseOffscreenWithoutDisplay();
  engine::SdlConfig window;
  window.size = options.size;
  window.title = "Tilepath shot";
  const std::unique_ptr<engine::SdlPlatform> platform = engine::SdlPlatform::Create(window, error);
  if (!platform) {
    return Fail("cannot open a window: " + error + " (run it under xvfb-run)", 1);
  }

  engine::SetLogEcho(false);
  engine::ClearLog();
  tilepath::Overlord::saveData.reset();
  tilepath::Overlord::menuChangeData.reset();
  engine::EngineConfig config;
  config.dataFolder = scratch.Path();
  config.contentFolder = options.contentDir;
  engine::Engine engine(*platform, config);
  engine.SetTargetFrameRate(0);

  // The scene list of the level's catalogue, so that the level stands at its
  // own scene index; only the chosen level is built.
  tilepath::LevelEditorMb* editor = nullptr;
  std::vector<engine::SceneEntry> scenes;
  scenes.push_back({"menu", [](engine::Scene&) {}});
  for (const auto& world : level->list.worlds) {
    for (const auto& entry : world.levels) {
      const bool chosen = &entry == &level->Level();
      scenes.push_back({entry.file, [&, chosen, entryPtr = &entry, worldPtr = &world](engine::Scene& scene) {
                          if (!chosen) return;
                          if (options.boardOnly) {
                            tilepath::LevelSceneOptions sceneOptions;
                            sceneOptions.worldID = worldPtr->ID;
                            sceneOptions.levelName = entryPtr->file;
                            editor = tilepath::BuildLevelScene(scene, level->file, sceneOptions).editor;
                          } else {
                            editor = tilepath::BuildPlayableLevel(scene, level->file, *entryPtr, *worldPtr,
                                                                  level->list)
                                         .board.editor;
                          }
                        }});
    }
  }
  engine.SetSceneList(std::move(scenes));
  engine.OpenScene(level->Level().SceneID);
  if (!editor) return Fail("the level scene has no board", 1);

  engine.Step();  // every component sets itself up
  editor->SetBiome(biome);
  for (int frame = 1; frame < options.frames && !engine.QuitRequested(); ++frame) engine.Step();

  std::error_code ec;
  fs::remove(options.output, ec);
  engine.CaptureScreenshot(options.output, options.scale);
  engine.Step();
  if (!engine::FileExists(options.output)) {
    std::string why = "it was not written";
    for (const std::string& line : engine::LoggedLines()) {
      if (line.find(options.output) != std::string::npos) why = line;
    }
    return Fail("no picture " + options.output + ": " + why, 1);
  }
  for (const std::string& line : engine::LoggedLines()) {
    // A capped multiplier is worth knowing about.
    if (line.find("capped") != std::string::npos) std::fprintf(stderr, "tilepath shot: %s\n", line.c_str());
  }
  tilepath::Overlord::saveData.reset();
  tilepath::Overlord::menuChangeData.reset();
  return 0;
}

}  // namespace app
