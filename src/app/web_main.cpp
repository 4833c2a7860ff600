// The tilepath program in the browser: the game as on the desktop (the world
// menu, then every level) over the engine's web platform, with its content
// packaged beside the program at /content and its progress kept in the
// browser at /data. The desktop's command line has no counterpart here.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/game_scenes.hpp"
#include "editor/editor_scene.hpp"
#include "engine/engine.hpp"
#include "engine/web/web_platform.hpp"
#include "progress/overlord.hpp"
#ifdef TILEPATH_WEB_PROBE
#include "app/web_probe_game.hpp"
#endif

namespace {

// Where the page's package puts the content folder (Web.cmake).
constexpr const char* kContentFolder = "/content";
constexpr int kFramesPerSecond = 60;

// The progress as the tabs of one browser keep it together: the page merges
// this tab's save with the one another tab stored (as two games on one
// desktop folder merge theirs), and this tab's game takes in what came.
engine::StoredFileMerge ProgressMerge() {
  engine::StoredFileMerge merge;
  merge.merge = [](std::string_view mine, std::string_view theirs,
                   std::string_view) -> std::optional<std::string> {
    std::string error;
    const std::optional<tilepath::GameSaveData> stored = tilepath::DecodeSaveData(theirs, error);
    if (!stored) return std::nullopt;
    const std::optional<tilepath::GameSaveData> own = tilepath::DecodeSaveData(mine, error);
    if (!own) return std::string(theirs);
    return tilepath::EncodeSaveData(tilepath::MergeSaveData(*own, *stored));
  };
  merge.takeIn = [](std::string_view bytes) {
    std::string error;
    const std::optional<tilepath::GameSaveData> stored = tilepath::DecodeSaveData(bytes, error);
    // Before the menu's first load the game reads the file itself.
    if (!stored || !tilepath::Overlord::saveData) return;
    *tilepath::Overlord::saveData = tilepath::MergeSaveData(*tilepath::Overlord::saveData, *stored);
  };
  return merge;
}

// `error` as the end of a sentence.
std::string Sentence(std::string error) {
  if (!error.empty() && error.back() == '.') error.pop_back();
  return error + ".";
}

// A level whose file is broken is not played: the page says why instead.
void ShowBrokenLevel(const tilepath::LevelData& level, const tilepath::WorldData& world,
                     const std::string& error) {
  engine::ShowPageMessage("Tilepath cannot open level " + std::to_string(level.ID) + " of " + world.Name +
                          " because its content is broken: " + Sentence(error));
}

}  // namespace

int main() {
  // The catalogue, read and checked before anything opens; each level file
  // is read when its level is first opened (the menu needs only the
  // catalogue). It lives as long as the page (the game loop outlives main).
  static std::unique_ptr<app::GameContent> content;
  std::string error;
  engine::MarkStart("main");
  content = app::LoadCatalogueContent(kContentFolder, error);
  if (!content) {
    std::fprintf(stderr, "tilepath: %s\n", error.c_str());
    engine::ShowPageMessage("Tilepath cannot start because its content is broken: " + Sentence(error));
    return 1;
  }
  engine::MarkStart("catalogue read");

  engine::EngineConfig config;
  config.dataFolder = engine::kWebDataFolder;
  config.contentFolder = kContentFolder;
#ifdef TILEPATH_WEB_PROBE
  app::InstallWebProbe();
#endif
  engine::MergeStoredFile(tilepath::Overlord::kFileName, ProgressMerge());
  return engine::RunInBrowser(config, [](engine::Engine& engine) {
    engine.SetTargetFrameRate(kFramesPerSecond);
    engine.SetSceneList(app::GameScenes(*content, "", ShowBrokenLevel));
    // A link "…/#level=CODE" opens straight into its level (or says why it
    // cannot).
    const std::string fragment = engine::PageFragment();
    if (fragment.rfind("level=", 0) == 0) {
      tilepath::EditorSession::Current().OpenLink(fragment);
      engine.OpenScene(tilepath::EditorScenes::shared);
      return;
    }
    engine.OpenScene(0);
  });
}
