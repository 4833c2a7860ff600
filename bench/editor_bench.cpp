// The editor's cost per edit: the edit itself (the draft checks the level
// with the reader and the checker's layout rules) and the editor's scene
// built again from it, headless (meshes made, nothing drawn), on a full
// 8 x 8 board: 40 blocks with roads, 8 fields, 6 map roads.
//
// Target: an edit and its scene below 16 ms, one frame at 60 frames a
// second, on the desktop; the floor is the level scene alone (BuildLevelScene).
#include <benchmark/benchmark.h>

#include "editor/editor_scene.hpp"
#include "editor/level_draft.hpp"
#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "level/level_scene.hpp"
#include "progress/catalogue.hpp"

namespace {

using engine::IVec2;
using tilepath::EditTool;

tilepath::LevelDraft FullDraft() {
  tilepath::LevelDraft draft(IVec2{8, 8});
  const EditTool roads[] = {EditTool::Straight, EditTool::Curve, EditTool::Junction, EditTool::DeadEnd};
  int placed = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8 && placed < 40; ++x) {
      if ((x + y) % 3 == 0) continue;
      draft.Tap(roads[placed % 4], {x, y});
      if (placed % 5 == 0) draft.Tap(EditTool::FixedBlock, {x, y});
      ++placed;
    }
  }
  for (int x = 0; x < 8; ++x) draft.Tap(x % 2 ? EditTool::Stopper : EditTool::Rotor, {x, (x * 3) % 8});
  for (const IVec2 at : {IVec2{-1, 1}, IVec2{8, 2}, IVec2{3, -1}, IVec2{4, 8}, IVec2{-1, 6}, IVec2{8, 5}})
    draft.Tap(EditTool::MapRoad, at);
  return draft;
}

void BM_EditAndRebuild(benchmark::State& state) {
  engine::SetLogEcho(false);
  engine::HeadlessPlatform platform({390, 844});
  engine::Engine engine(platform);
  tilepath::WorldList list;
  tilepath::EditorSession::Current() = tilepath::EditorSession{};
  tilepath::EditorSession::Current().draft = FullDraft();
  int k = 0;
  for (auto _ : state) {
    tilepath::LevelDraft& draft = tilepath::EditorSession::Current().draft;
    draft.Tap(EditTool::Curve, {(k % 4) * 2 + 1, 0});  // turns a piece (or places one)
    ++k;
    engine.OpenScene("editor", [&list](engine::Scene& scene) { tilepath::BuildEditorScene(scene, list); });
    engine.Step();
  }
}
BENCHMARK(BM_EditAndRebuild)->Unit(benchmark::kMillisecond);

void BM_LevelSceneAlone(benchmark::State& state) {
  engine::SetLogEcho(false);
  engine::HeadlessPlatform platform({390, 844});
  engine::Engine engine(platform);
  const tilepath::LevelFile level = FullDraft().Level();
  for (auto _ : state) {
    engine.OpenScene("level", [&level](engine::Scene& scene) { tilepath::BuildLevelScene(scene, level); });
    engine.Step();
  }
}
BENCHMARK(BM_LevelSceneAlone)->Unit(benchmark::kMillisecond);

}  // namespace
