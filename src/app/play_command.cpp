/*
 * Plays a level headless from a string of letters and reports the board after each one. The
 * arguments are parsed and the letters become keys before the level is resolved; a LevelSession
 * then takes one key at a time, and the helpers read the effects and the grid between presses. The
 * data folder has to exist before the session opens, because the session is given its path.
 */
#include "app/play_command.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/autoplay.hpp"
#include "app/cli.hpp"
#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "app/sandbox_folder.hpp"
#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "level/level_play_scene.hpp"
#include "progress/overlord.hpp"

namespace app {

namespace {

using Json = nlohmann::ordered_json;

// Gives a running total over the road connection effects, 0 when there is no effects manager. One
// reading says little: callers subtract an earlier reading from a later one.
int ConnectionEffectsPlayed() {
  int played = 0;
  if (tilepath::EffectsManager* effects = tilepath::EffectsManager::Instance()) {
    for (const auto& effect : effects->RoadConnectionEffects()) {
      if (effect) played += effect->PlayCount();
    }
  }
  return played;
}

// The id is the block's index in `blocks`, so a null entry is left out without renumbering the
// others: with entry 1 null, entries 0 and 2 keep the ids 0 and 2. A block that no cell holds gets
// no entry.
Json BlocksJson(const std::vector<engine::Ref<tilepath::Block>>& blocks, const tilepath::Map& map) {
  Json list = Json::array();
  for (std::size_t id = 0; id < blocks.size(); ++id) {
    const tilepath::Block* block = blocks[id].Get();
    if (!block) continue;
    // A block is on the grid when the grid holds it: find its cell.
    for (int x = 0; x < map.mapSize.x; ++x) {
      for (int y = 0; y < map.mapSize.y; ++y) {
        // Compares addresses, not contents, so two blocks with equal roads are still told apart.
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

// The option rows fill these through member pointers. A string left empty means that the option
// was not given, which the checks on `moves` and `dataDir` rely on.
struct PlayArgs {
  LevelChoice level;
  std::string moves;
  std::string dataDir;
  std::string contentDir;
};

}  // namespace

int RunPlayCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  static const CommandLine<PlayArgs> line{
      "tilepath play",
      "usage: tilepath play (--world W --level L | FILE [--world W] [--moves-to-3 N] [--moves-to-2 N] | "
      "CODE)\n"
      "                     --moves LETTERS [OPTIONS]\n"
      "Plays a level headless: each letter (U, D, L, R, either case) is pressed as an arrow key once the\n"
      "board is at rest, and Z as the undo key (the last move taken back). Prints one JSON object a line:\n"
      "one per letter, then the result.\n"
      "Progress goes to a temporary folder unless --data-dir is given.\n",
      Rows<PlayArgs>({
          Within(&PlayArgs::level, LevelOptions()),
          {MovesOption("press these arrow keys one by one, each once the board is at rest", &PlayArgs::moves),
           Text("--data-dir", "DIR", "keep the progress in DIR (created if missing)", &PlayArgs::dataDir,
                "a folder"),
           ContentDirOption(&PlayArgs::contentDir)},
      }),
      [](PlayArgs& args, const std::string& file) { return TakeLevelFile(args.level, file); },
  };
  PlayArgs parsed;
  // Set before parsing, so that the default stays only when the command line names no other
  // folder.
  parsed.contentDir = defaultContentDir;
  // A value here means that the command ends now with that status; no value means carry on.
  if (const std::optional<int> exit = ReadCommandLine(line, args, parsed)) return *exit;
  const LevelChoice& choice = parsed.level;
  const std::string& moves = parsed.moves;
  const std::string& contentDir = parsed.contentDir;
  std::string dataDir = parsed.dataDir;
  std::string error;
  if (moves.empty()) return line.Fail("give the moves with --moves, e.g. --moves RRUL (see --help)");
  std::vector<engine::Key> keys;
  for (char letter : moves) keys.push_back(*KeyForLetter(letter));
  std::unique_ptr<ResolvedLevel> level = ResolveLevel(choice, contentDir, error);
  if (!level) return line.Fail(error);

  std::string scratchError;
  // Declared before the session, so it is destroyed after it and the folder outlives its user. It
  // is made even when --data-dir is given, but a failure counts only when the folder is needed.
  const SandboxFolder scratch("", scratchError);  // a fresh folder, no settings
  if (dataDir.empty()) {
    if (scratch.Path().empty()) return line.Fail("cannot make a temporary data folder: " + scratchError);
    dataDir = scratch.Path();
  } else if (!engine::MakeFolders(dataDir, error)) {
    return line.Fail(error);
  }

  engine::SetLogEcho(true);
  LevelSession session(*level, dataDir, contentDir);
  if (!session.Open()) return line.Fail("the level scene has no board");
  // An undo builds the level again: its controller is asked for anew.
  const auto controler = [&session]() -> const tilepath::GameControler& { return session.Controler(); };

  // Read after the level has opened, so that effects played while it was set up are not credited
  // to the first letter.
  int connectionsSeen = ConnectionEffectsPlayed();
  for (std::size_t n = 0; n < keys.size(); ++n) {
    const LevelSession::KeyResult pressed = session.Press(keys[n]);
    if (!pressed.rested) {
      return line.Fail("the board did not come to rest after letter " + std::to_string(n + 1), 1);
    }
    const int connections = ConnectionEffectsPlayed();
    Json report;
    // The cast to unsigned char is needed because toupper is undefined for negative values. A move
    // typed as r is reported as R.
    report["key"] = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(moves[n]))));
    report["counted"] = pressed.counted;
    report["moveCount"] = controler().MoveCount();
    // An undo builds the level again: the effects of its replay are not new.
    report["connections"] = keys[n] == engine::Key::Z ? 0 : connections - connectionsSeen;
    report["blocks"] = BlocksJson(session.Blocks(), session.Board());
    // Moved on after an undo too, or the replayed effects would be credited to the next letter.
    // With readings of 4 before Z, 6 after it and 7 after the next letter, Z reports 0 and that
    // letter 1.
    connectionsSeen = connections;
    std::printf("%s\n", report.dump().c_str());
  }
  Json result;
  result["completed"] = controler().IsLevelCompleted();
  result["points"] =
      controler().IsLevelCompleted() ? tilepath::PointsFor(level->Level(), controler().MoveCount()) : 0;
  result["moveCount"] = controler().MoveCount();
  result["moveCompletedSignals"] = session.MoveCompletedSignals();
  std::printf("%s\n", result.dump().c_str());
  std::fflush(stdout);
  // The status says that the moves were played, not that they completed the level; `completed` in
  // the last line tells that.
  return 0;
}

}  // namespace app
