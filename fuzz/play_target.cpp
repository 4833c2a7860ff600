// A level played through the real board components on the headless engine,
// as `tilepath play` plays it. The input is a world, a list of swipes and a
// level file:
//   byte 0          the world whose rules apply (modulo 6)
//   byte 1          the number of swipes, n (modulo 33)
//   bytes 2..n+1    the swipes: up, down, left, right (modulo 4)
//   the rest        the level file
// After every swipe the board must have come to rest, no block may stand on
// two cells, and the move count must have risen by 0 or 1 (by 1 exactly when
// the swipe counted).
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "board/map.hpp"
#include "level/game_controler.hpp"
#include "scratch_folder.hpp"
#include "targets.hpp"

namespace tilepath::fuzz {

namespace {

constexpr int kWorlds = 6;
constexpr int kMostSwipes = 32;
constexpr engine::Key kSwipeKeys[] = {engine::Key::Up, engine::Key::Down, engine::Key::Left,
                                      engine::Key::Right};

// Empty when every block on the grid stands on one cell only.
std::string CheckGrid(const Map& map) {
  std::set<const Block*> seen;
  for (int x = 0; x < map.mapSize.x; ++x) {
    for (int y = 0; y < map.mapSize.y; ++y) {
      const Block* block = map.GetBlock(x, y);
      if (block && !seen.insert(block).second) {
        return "a block stands on two cells, one of them (" + std::to_string(x) + ", " + std::to_string(y) +
               ")";
      }
    }
  }
  return {};
}

}  // namespace

std::string FuzzPlay(std::string_view bytes) {
  if (bytes.size() < 2) return {};
  const int world = static_cast<unsigned char>(bytes[0]) % kWorlds;
  const std::size_t count = static_cast<unsigned char>(bytes[1]) % (kMostSwipes + 1);
  if (bytes.size() < 2 + count) return {};
  const std::string_view swipes = bytes.substr(2, count);
  const std::string_view text = bytes.substr(2 + count);

  const std::string& folder = ScratchFolder("play");
  const std::string file = folder + "/level.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  std::error_code ignored;
  std::filesystem::remove(folder + "/save1.dqx", ignored);  // every play starts from fresh progress

  app::LevelChoice choice;
  choice.file = file;
  choice.world = world;
  std::string error;
  const std::unique_ptr<app::ResolvedLevel> level = app::ResolveLevel(choice, TILEPATH_CONTENT_DIR, error);
  if (!level) return {};  // the reader's own target looks at refused files

  app::LevelSession session(*level, folder, TILEPATH_CONTENT_DIR);
  if (!session.Open()) return "a level the reader accepted builds no board";
  if (std::string fault = CheckGrid(session.Board()); !fault.empty()) return "at the start, " + fault;
  for (std::size_t i = 0; i < swipes.size(); ++i) {
    const std::string when = "after swipe " + std::to_string(i + 1);
    const bool completedBefore = session.Controler().IsLevelCompleted();
    const std::int32_t before = session.Controler().MoveCount();
    const app::LevelSession::KeyResult pressed =
        session.Press(kSwipeKeys[static_cast<unsigned char>(swipes[i]) % 4]);
    if (!pressed.rested) return when + ", the board did not come to rest";
    const std::int32_t rise = session.Controler().MoveCount() - before;
    if (rise != 0 && rise != 1) return when + ", the move count rose by " + std::to_string(rise);
    if (!completedBefore && rise != (pressed.counted ? 1 : 0)) {
      return when + ", the move count rose by " + std::to_string(rise) +
             (pressed.counted ? " for a counted move" : " for a move that did not count");
    }
    if (std::string fault = CheckGrid(session.Board()); !fault.empty()) return when + ", " + fault;
  }
  return {};
}

}  // namespace tilepath::fuzz
