#include "app/hint_command.hpp"

#include <cstdio>

#include "app/autoplay.hpp"
#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "level/hint_display.hpp"

namespace app {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tilepath hint: %s\n", message.c_str());
  return 2;
}

}  // namespace

std::string HintUsage() {
  return "usage: tilepath hint (--world W --level L | FILE [--world W]) [--moves LETTERS]\n"
         "                     [--content-dir DIR]\n"
         "Plays the moves (U, D, L, R, either case) on the level headless, then asks the level's hint\n"
         "button. Prints one line: the letter of the next move of a shortest solution from the board\n"
         "reached, \"solved\" when the moves solved the level, or \"unsolved\" when no solution is left.\n"
         "Exit status: 0 printed, 1 no hint could be found, 2 bad arguments.\n";
}

int RunHintCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  LevelChoice choice;
  std::string moves;
  std::string contentDir = defaultContentDir;
  std::string error;
  for (std::size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(HintUsage().c_str(), stdout);
      return 0;
    }
    if (arg == "--moves" || arg == "--content-dir") {
      if (i + 1 >= args.size()) return Fail(arg + " needs a value (see --help)");
      (arg == "--moves" ? moves : contentDir) = args[i + 1];
      i += 2;
      continue;
    }
    if (ReadLevelOption(args, i, choice, error)) {
      if (!error.empty()) return Fail(error + " (see --help)");
      continue;
    }
    return Fail("unknown option '" + arg + "' (see --help)");
  }
  if (choice.movesTo3 || choice.movesTo2) {
    return Fail("--moves-to-3 and --moves-to-2 mean nothing to a hint (see --help)");
  }
  std::vector<engine::Key> keys;
  for (char letter : moves) {
    auto key = KeyForLetter(letter);
    if (!key) return Fail(std::string("'") + letter + "' in --moves is not one of U, D, L, R");
    keys.push_back(*key);
  }
  std::unique_ptr<ResolvedLevel> level = ResolveLevel(choice, contentDir, error);
  if (!level) return Fail(error);

  // No data folder: progress stays in memory and nothing is kept.
  LevelSession session(*level, "", contentDir);
  if (!session.Open()) return Fail("the level scene has no board");
  for (std::size_t n = 0; n < keys.size(); ++n) {
    if (!session.Press(keys[n]).rested) {
      std::fprintf(stderr, "tilepath hint: the board did not come to rest after letter %zu\n", n + 1);
      return 1;
    }
  }
  std::string answer = "solved";
  if (!session.Controler().IsLevelCompleted()) {
    tilepath::HintDisplay* hint = session.Hint();
    if (!hint || !hint->hintBtn || !hint->rules) return Fail("the level cannot be played by the solver");
    // The player's tap: the same code the button runs in the game.
    hint->hintBtn->Click();
    answer = hint->Shown().Text();
    if (hint->Shown().kind == tilepath::LevelHint::Kind::Unknown) {
      std::fprintf(stderr, "tilepath hint: the search gave up without a hint\n");
      return 1;
    }
  }
  std::printf("%s\n", answer.c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace app
