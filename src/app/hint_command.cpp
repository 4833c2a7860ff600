/*
 * Answers what to do next on a level by playing it headless. The chosen level is resolved and
 * opened in a session, the given moves are pressed one at a time, each waiting for the board to
 * rest, and then the level's hint button is clicked unless the level is already complete. The
 * session runs on until the hint stops waiting, and its text is printed as the single line on
 * stdout; failures end the command before that.
 */
#include "app/hint_command.hpp"

#include <cstdio>

#include "app/autoplay.hpp"
#include "app/cli.hpp"
#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"
#include "level/hint_display.hpp"

namespace app {

namespace {

struct HintArgs {
  LevelChoice level;
  std::string moves;
  std::string contentDir;
};

}  // namespace

std::string HintUsage() {
  return "usage: tilepath hint (--world W --level L | FILE [--world W] | CODE) [--moves LETTERS]\n"
         "                     [--content-dir DIR]\n"
         "Plays the moves (U, D, L, R, either case) on the level headless, then asks the level's hint\n"
         "button. Prints one line: the letter of the next move of a shortest solution from the board\n"
         "reached, \"solved\" when the moves solved the level, or \"unsolved\" when no solution is left.\n"
         "Exit status: 0 printed, 1 no hint could be found, 2 bad arguments.\n";
}

int RunHintCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  static const CommandLine<HintArgs> line{
      "tilepath hint",
      HintUsage(),
      Rows<HintArgs>({
          Within(&HintArgs::level, LevelOptions()),
          {MovesOption("play these arrow keys first, each once the board is at rest", &HintArgs::moves),
           ContentDirOption(&HintArgs::contentDir)},
      }),
      [](HintArgs& args, const std::string& file) { return TakeLevelFile(args.level, file); },
  };
  HintArgs parsed;
  parsed.contentDir = defaultContentDir;
  if (const std::optional<int> exit = ReadCommandLine(line, args, parsed)) return *exit;
  const LevelChoice& choice = parsed.level;
  const std::string& contentDir = parsed.contentDir;
  std::string error;
  // The shared level options bring the thresholds along, but they affect points and not the
  // shortest solution, so they are refused instead of silently ignored.
  if (choice.movesTo3 || choice.movesTo2) {
    return line.Fail("--moves-to-3 and --moves-to-2 mean nothing to a hint (see --help)");
  }
  std::vector<engine::Key> keys;
  // The dereference counts on --moves having let through only letters that stand for a key.
  for (char letter : parsed.moves) keys.push_back(*KeyForLetter(letter));
  std::unique_ptr<ResolvedLevel> level = ResolveLevel(choice, contentDir, error);
  if (!level) return line.Fail(error);

  // No data folder: progress stays in memory and nothing is kept.
  LevelSession session(*level, "", contentDir);
  if (!session.Open()) return line.Fail("the level scene has no board");
  for (std::size_t n = 0; n < keys.size(); ++n) {
    // The next key may be pressed only once the board rests. The message counts letters from 1.
    if (!session.Press(keys[n]).rested) {
      return line.Fail("the board did not come to rest after letter " + std::to_string(n + 1), 1);
    }
  }
  std::string answer = "solved";
  // A completed level needs no search, so the button is left alone and "solved" stands.
  if (!session.Controler().IsLevelCompleted()) {
    tilepath::HintDisplay* hint = session.Hint();
    if (!hint || !hint->hintBtn || !hint->rules) return line.Fail("the level cannot be played by the solver");
    // The player's tap: the same code the button runs in the game, and the
    // frames its search takes when the answer is not ready yet.
    hint->hintBtn->Click();
    if (!session.RunUntil([hint] { return !hint->Waiting(); })) {
      return line.Fail("the hint's search did not end", 1);
    }
    answer = hint->Shown().Text();
    // An unknown hint is a failure, not an answer: the command ends here and the text read above
    // is not printed.
    if (hint->Shown().kind == tilepath::LevelHint::Kind::Unknown) {
      return line.Fail("the search gave up without a hint", 1);
    }
  }
  std::printf("%s\n", answer.c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace app
