/*
 * Draws one level in a window and saves the picture as a PNG. The arguments choose the level and
 * the output, ShotScenes turns the catalogue into a scene list in which only the chosen level has
 * content, and the engine steps through the wanted frames before WriteShot captures one more.
 * Building the scene hands back the editor through a reference, and that editor sets the world's
 * look once the components are set up. Overlord's static data is cleared before and after the run.
 */
#include "app/shot_command.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/display_check.hpp"
#include "app/level_choice.hpp"
#include "app/sandbox_folder.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "level/level_play_scene.hpp"
#include "level/level_scene.hpp"
#include "look/biomes.hpp"
#include "progress/overlord.hpp"
#include "tools/level_editor_mb.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

// Ignores case, so A.PNG counts. The length check comes first because size() - 4 would wrap round
// for a shorter text and make substr throw.
bool EndsWithPng(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".png";
}

// `biome` is optional because 0 is a valid world: unset means the level's own look.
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

// The line is a function-local static, built on the first call, so the returned reference stays
// valid after the function ends.
const CommandLine<ShotOptions>& ShotCommandLine() {
  using S = ShotOptions;
  static const CommandLine<ShotOptions> line{
      "tilepath shot",
      "usage: tilepath shot (--world W --level L | LEVEL.json [--world W] | CODE) FILE.png [OPTIONS]\n"
      "Draws the level in a window and writes FILE.png after some frames.\n"
      "Without a display it draws off-screen (where the GL driver can).\n",
      Rows<ShotOptions>({
          Within(&S::level, LevelOptions()),
          {Number(
               "--biome", "B",
               "draw the level in the look of world B (0 Meadow, 1 Windmills, 2 Quarry, 3 Marsh, 4 Ruins, 5 "
               "Harbour; default: the level's own world)",
               &S::biome, 0, tilepath::kBiomeCount - 1),
           Size("--size", "the window in pixels (default: 540x960)", &S::size, 16, 8192),
           Number("--frames", "N", "write the picture after N frames (default: 5)", &S::frames, 1, 10000),
           Number("--scale", "N", "draw the picture N times larger in each direction", &S::scale, 1, 16),
           Flag("--board-only", "leave out the level's display and buttons", &S::boardOnly),
           ContentDirOption(&S::contentDir)},
      }),
      [](ShotOptions& options, const std::string& arg) -> std::string {
        // A bare argument is the picture if it ends in .png, otherwise it goes to the level
        // choice, so the two may come in either order. An empty string means accepted; other text
        // is the error.
        if (!EndsWithPng(arg)) return TakeLevelFile(options.level, arg);
        if (!options.output.empty()) return "one picture at a time, not also '" + arg + "'";
        options.output = arg;
        return "";
      },
  };
  return line;
}

// The scene list of the level's catalogue, so that the level stands at its
// own scene index; only the chosen level is built, and `editor` is set to
// its world-look swap.
std::vector<engine::SceneEntry> ShotScenes(const ResolvedLevel& level, const ShotOptions& options,
                                           tilepath::LevelEditorMb*& editor) {
  // Order matters here: the menu takes index 0 and the levels follow in catalogue order, since the
  // caller opens the scene by the level's SceneID. If the first world has 3 levels, they stand at
  // 1 to 3 and the second world starts at 4.
  std::vector<engine::SceneEntry> scenes;
  scenes.push_back({"menu", [](engine::Scene&) {}});
  for (const auto& world : level.list.worlds) {
    for (const auto& entry : world.levels) {
      // Recognises the chosen level by address, so another entry with the same file name is not
      // built in its place. The others keep an empty scene, because leaving them out would shift
      // the indexes.
      if (&entry != &level.Level()) {
        scenes.push_back({entry.file, [](engine::Scene&) {}});
        continue;
      }
      // Captures by reference and runs only when the scene is opened: the resolved level, the
      // options and the caller's editor pointer must all still be alive then.
      scenes.push_back({entry.file, [&level, &options, &editor, &entry, &world](engine::Scene& scene) {
                          if (options.boardOnly) {
                            tilepath::LevelSceneOptions sceneOptions;
                            sceneOptions.worldID = world.ID;
                            sceneOptions.levelName = entry.file;
                            sceneOptions.everyLook = true;
                            editor = tilepath::BuildLevelScene(scene, level.file, sceneOptions).editor;
                          } else {
                            editor = tilepath::BuildPlayableLevel(scene, level.file, entry, world, level.list,
                                                                  true)
                                         .board.editor;
                          }
                        }});
    }
  }
  return scenes;
}

// Captures the screen to the output file; "" when it was written, else why not.
std::string WriteShot(engine::Engine& engine, const ShotOptions& options) {
  // Clears away an earlier picture, so that the FileExists check below cannot be satisfied by an
  // old file. The error code is ignored, as having nothing to remove is fine.
  std::error_code ec;
  fs::remove(options.output, ec);
  // This only asks for the capture; the Step that follows carries it out, and the reports are read
  // after that.
  engine.CaptureScreenshot(options.output, options.scale);
  engine.Step();
  const std::vector<engine::Engine::CaptureReport>& captures = engine.LastCaptures();
  if (captures.empty() || !captures.back().result.written || !engine::FileExists(options.output)) {
    const std::string why = captures.empty() ? "" : captures.back().FailureLine();
    return "no picture " + options.output + ": " + (why.empty() ? "it was not written" : why);
  }
  // A capped multiplier is worth knowing about.
  if (const std::string capped = captures.back().CappedLine(); !capped.empty()) {
    // A capped scale still gives a picture, so this goes to stderr and the shot counts as written.
    std::fprintf(stderr, "tilepath shot: %s\n", capped.c_str());
  }
  return "";
}

}  // namespace

int RunShotCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  const CommandLine<ShotOptions>& line = ShotCommandLine();
  ShotOptions options;
  options.contentDir = defaultContentDir;
  if (const std::optional<int> exit = ReadCommandLine(line, args, options)) return *exit;
  if (options.output.empty()) return line.Fail("name the picture to write, a FILE.png (see --help)");
  std::error_code ec;
  // Made absolute first because a bare name such as a.png has an empty parent path, which would
  // not pass as a folder. Checking now saves resolving and drawing a level whose picture has
  // nowhere to go.
  const fs::path folder = fs::absolute(options.output, ec).parent_path();
  if (ec || !fs::is_directory(folder, ec)) {
    return line.Fail("no folder " + folder.string() + " for " + options.output);
  }

  std::string error;
  const std::unique_ptr<ResolvedLevel> level = ResolveLevel(options.level, options.contentDir, error);
  if (!level) return line.Fail(error);
  const int biome = options.biome.value_or(tilepath::BiomeIndex(level->World().ID));

  std::string scratchError;
  // Declared before the platform and the engine, so it is destroyed after both and the engine's
  // data folder lasts as long as the engine.
  const SandboxFolder scratch("", scratchError);  // a fresh folder, no settings
  if (scratch.Path().empty()) return line.Fail("cannot make a temporary data folder: " + scratchError, 1);

  // A picture needs no sound: keep OpenAL from looking for a device.
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  app::UseOffscreenWithoutDisplay();
  engine::SdlConfig window;
  window.size = options.size;
  window.title = "Tilepath shot";
  const std::unique_ptr<engine::SdlPlatform> platform = engine::SdlPlatform::Create(window, error);
  if (!platform) {
    return line.Fail("cannot open a window: " + error + " (run it under xvfb-run)", 1);
  }

  engine::SetLogEcho(false);
  // These are static and outlive an engine, so progress left from earlier use in the same process
  // could otherwise show in the picture.
  tilepath::Overlord::saveData.reset();
  tilepath::Overlord::menuChangeData.reset();
  engine::EngineConfig config;
  config.dataFolder = scratch.Path();
  config.contentFolder = options.contentDir;
  engine::Engine engine(*platform, config);
  engine.SetTargetFrameRate(0);

  tilepath::LevelEditorMb* editor = nullptr;
  // `editor` is passed by reference and is still null here. Opening the chosen scene fills it in,
  // so a null after OpenScene means that no board was built.
  engine.SetSceneList(ShotScenes(*level, options, editor));
  engine.OpenScene(level->Level().SceneID);
  if (!editor) return line.Fail("the level scene has no board", 1);

  engine.Step();  // every component sets itself up
  // Comes after the first step because the components have to be set up before their look is
  // swapped.
  editor->SetBiome(biome);
  // Starts at 1 because the step above was the first frame. With the default of 5, four more run
  // here and the capture is drawn in the sixth; with 1 the loop does not run.
  for (int frame = 1; frame < options.frames && !engine.QuitRequested(); ++frame) engine.Step();

  const std::string failure = WriteShot(engine, options);
  tilepath::Overlord::saveData.reset();
  tilepath::Overlord::menuChangeData.reset();
  if (!failure.empty()) return line.Fail(failure, 1);
  return 0;
}

}  // namespace app
