#include "app/level_session.hpp"

#include "board/map.hpp"
#include "level/game_controler.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"

namespace app {

namespace {

// Game time one key may take before the board counts as stuck.
constexpr int kMaxFramesPerMove = 60 * 600;

engine::EngineConfig SessionConfig(const std::string& dataDir, const std::string& contentDir) {
  engine::EngineConfig config;
  config.dataFolder = dataDir;
  config.contentFolder = contentDir;
  return config;
}

}  // namespace

LevelSession::LevelSession(const ResolvedLevel& level, const std::string& dataDir,
                           const std::string& contentDir)
    : level_(level), engine_(platform_, SessionConfig(dataDir, contentDir)) {
  tilepath::Overlord::saveData.reset();
  tilepath::Overlord::menuChangeData.reset();
  tilepath::Overlord::Load();
  std::vector<engine::SceneEntry> scenes;
  scenes.push_back({"menu", [](engine::Scene&) {}});
  for (const auto& world : level_.list.worlds) {
    for (const auto& entry : world.levels) {
      const bool isChosen = &entry == &level_.Level();
      scenes.push_back(
          {entry.file, [this, isChosen, entryPtr = &entry, worldPtr = &world](engine::Scene& scene) {
             if (!isChosen) return;  // only the chosen level is played
             parts_ = tilepath::BuildPlayableLevel(scene, level_.file, *entryPtr, *worldPtr, level_.list);
             Watch();
           }});
    }
  }
  engine_.SetSceneList(std::move(scenes));
}

LevelSession::~LevelSession() {
  tilepath::Overlord::saveData.reset();
  tilepath::Overlord::menuChangeData.reset();
}

bool LevelSession::Open() {
  parts_ = {};
  started_ = 0;
  completedSignals_ = 0;
  engine_.OpenScene(level_.Level().SceneID);
  if (!parts_.board.map || !parts_.controler) return false;
  engine_.Step();  // the first frame: every component has set itself up
  return true;
}

void LevelSession::Watch() {
  startedWatch_ = {};
  completedWatch_ = {};
  if (!parts_.board.map) return;
  startedWatch_ =
      parts_.board.map->moveStartedStream().Subscribe([this](const engine::Signal&) { ++started_; });
  // The moves an undo replays were counted when they were first made.
  completedWatch_ = parts_.board.map->moveCompletedStream().Subscribe([this](const engine::Signal&) {
    if (!parts_.controler || !parts_.controler->Replaying()) ++completedSignals_;
  });
}

bool LevelSession::Busy() const {
  const tilepath::SceneTransitor* transitor = tilepath::SceneTransitor::instance();
  if (transitor && transitor->IsLoading()) return true;  // an undo's change of scene and replay
  if (Controler().Replaying()) return true;
  return !Controler().IsLevelCompleted() && !Board().MoveSettled();
}

LevelSession::KeyResult LevelSession::Press(engine::Key key) {
  KeyResult result;
  const int startedBefore = started_;
  const std::int32_t movesBefore = Controler().MoveCount();
  platform_.PressKey(key);
  engine_.Step();
  int frames = 0;
  // At rest: nothing moves and the move's completion test has run.
  while (Busy()) {
    if (++frames > kMaxFramesPerMove) {
      result.rested = false;
      break;
    }
    engine_.Step();
  }
  // An undo counts when it took a move back.
  result.counted = key == engine::Key::Z ? Controler().MoveCount() < movesBefore : started_ > startedBefore;
  return result;
}

bool LevelSession::RunUntil(const std::function<bool()>& done) {
  for (int frames = 0; !done(); ++frames) {
    // `done` is tested before this limit, so a condition met in the last allowed frame still
    // counts.
    if (frames == kMaxFramesPerMove) return false;
    engine_.Step();
  }
  return true;
}

}  // namespace app
