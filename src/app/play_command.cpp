#include "app/play_command.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/autoplay.hpp"
#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "board/map.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "level/level_play_scene.hpp"
#include "progress/overlord.hpp"
#include "roads/effects_manager.hpp"

namespace app {

namespace {

using Json = nlohmann::ordered_json;

int Fail(const std::string& message) {
  std::fprintf(stderr, "tilepath play: %s\n", message.c_str());
  return 2;
}

// A temporary data folder that goes away with the run.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tilepath-play-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

int ConnectionEffectsPlayed() {
  int played = 0;
  if (tilepath::EffectsManager* effects = tilepath::EffectsManager::Instance()) {
    for (const auto& effect : effects->RoadConnectionEffects()) {
      if (effect) played += effect->PlayCount();
    }
  }
  return played;
}

Json BlocksJson(const std::vector<engine::Ref<tilepath::Block>>& blocks, const tilepath::Map& map) {
  Json list = Json::array();
  for (std::size_t id = 0; id < blocks.size(); ++id) {
    const tilepath::Block* block = blocks[id].Get();
    if (!block) continue;
    // A block is on the grid when the grid holds it: find its cell.
    for (int x = 0; x < map.mapSize.x; ++x) {
      for (int y = 0; y < map.mapSize.y; ++y) {
        if (map.GetBlock(x, y) != block) continue;
        Json roads = Json::array();
        for (const tilepath::Road& road : block->roads) {
          Json ends = Json::array();
          for (const engine::IVec3& end : road.Ends()) ends.push_back(tilepath::FormatEnd(end));
          roads.push_back(std::move(ends));
        }
        list.push_back({{"id", id}, {"cell", {x, y}}, {"roads", std::move(roads)}});
      }
    }
  }
  return list;
}

}  // namespace

std::string PlayUsage() {
  return "usage: tilepath play (--world W --level L | FILE [--world W] [--moves-to-3 N] [--moves-to-2 N])\n"
         "                     --moves LETTERS [--data-dir DIR] [--content-dir DIR]\n"
         "Plays a level headless: each letter (U, D, L, R, either case) is pressed as an arrow key once the\n"
         "board is at rest. Prints one JSON object a line: one per letter, then the result.\n"
         "Progress goes to a temporary folder unless --data-dir is given.\n";
}

int RunPlayCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  LevelChoice choice;
  std::string moves;
  bool haveMoves = false;
  std::string dataDir;
  std::string contentDir = defaultContentDir;
  std::string error;
  for (std::size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(PlayUsage().c_str(), stdout);
      return 0;
    }
    if (arg == "--moves" || arg == "--data-dir" || arg == "--content-dir") {
      if (i + 1 >= args.size()) return Fail(arg + " needs a value (see --help)");
      (arg == "--moves" ? moves : arg == "--data-dir" ? dataDir : contentDir) = args[i + 1];
      haveMoves = haveMoves || arg == "--moves";
      i += 2;
      continue;
    }
    if (ReadLevelOption(args, i, choice, error)) {
      if (!error.empty()) return Fail(error + " (see --help)");
      continue;
    }
    return Fail("unknown option '" + arg + "' (see --help)");
  }
  if (!haveMoves) return Fail("give the moves with --moves, e.g. --moves RRUL (see --help)");
  std::vector<engine::Key> keys;
  for (char letter : moves) {
    auto key = KeyForLetter(letter);
    if (!key) return Fail(std::string("'") + letter + "' in --moves is not one of U, D, L, R");
    keys.push_back(*key);
  }
  std::unique_ptr<ResolvedLevel> level = ResolveLevel(choice, contentDir, error);
  if (!level) return Fail(error);

  ScratchFolder scratch;
  if (dataDir.empty()) {
    if (scratch.Path().empty()) return Fail("cannot make a temporary data folder");
    dataDir = scratch.Path();
  } else if (!engine::MakeFolders(dataDir, error)) {
    return Fail(error);
  }

  engine::SetLogEcho(true);
  LevelSession session(*level, dataDir, contentDir);
  if (!session.Open()) return Fail("the level scene has no board");
  const tilepath::GameControler& controler = session.Controler();

  int connectionsSeen = ConnectionEffectsPlayed();
  for (std::size_t n = 0; n < keys.size(); ++n) {
    const LevelSession::KeyResult pressed = session.Press(keys[n]);
    if (!pressed.rested) {
      std::fprintf(stderr, "tilepath play: the board did not come to rest after letter %zu\n", n + 1);
      return 1;
    }
    const int connections = ConnectionEffectsPlayed();
    Json line;
    line["key"] = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(moves[n]))));
    line["counted"] = pressed.counted;
    line["moveCount"] = controler.MoveCount();
    line["connections"] = connections - connectionsSeen;
    line["blocks"] = BlocksJson(session.Blocks(), session.Board());
    connectionsSeen = connections;
    std::printf("%s\n", line.dump().c_str());
  }
  Json result;
  result["completed"] = controler.IsLevelCompleted();
  result["points"] =
      controler.IsLevelCompleted() ? tilepath::PointsFor(level->Level(), controler.MoveCount()) : 0;
  result["moveCount"] = controler.MoveCount();
  result["moveCompletedSignals"] = session.MoveCompletedSignals();
  std::printf("%s\n", result.dump().c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace app
