/*
 * Describes the game's command line as data, one table of options and one of subcommands, and
 * reads arguments against it. ParseCli puts in the default content folder, lets the shared parser
 * apply the option table, then settles what depends on more than one option. The usage text is
 * built from the same subcommand table, so a row added there also appears in --help. The tables
 * and the content folder are function-local statics, built at first use and kept until the program
 * ends.
 */
#include "app/cli.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/check_command.hpp"
#include "app/code_command.hpp"
#include "app/content_dir.hpp"
#include "app/generate_command.hpp"
#include "app/hint_command.hpp"
#include "app/play_command.hpp"
#include "app/shot_command.hpp"
#include "app/solve_command.hpp"

namespace app {

std::string VersionLine() { return "tilepath " TILEPATH_VERSION; }

// The installed game's content stands beside its binary (PREFIX/bin and
// PREFIX/share/tilepath); a build tree's binary reads the source tree's.
std::string DefaultContentDir() {
  // Worked out once, at the first call. The option table quotes this folder in its help and
  // ParseCli uses it as the default, so both name the same place.
  static const std::string folder = ContentDirFor(RunningExecutable(), TILEPATH_CONTENT_DIR);
  return folder;
}

// Stops at the first bad letter and returns it in the case it was typed: "uLx" gives "x". No value
// means the string is accepted, and an empty string is.
std::optional<std::string> CheckMoveLetters(const std::string& letters) {
  for (std::size_t c = 0; c < letters.size(); ++c) {
    // toupper is undefined for negative values other than EOF, and a byte above 127 is negative
    // where char is signed, hence the cast to unsigned char first.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letters[c])));
    if (letter != 'U' && letter != 'D' && letter != 'L' && letter != 'R' && letter != 'Z') {
      return letters.substr(c, 1);
    }
  }
  return std::nullopt;
}

// Rows appear in --help in this order. "edit" has no row because no run function stands behind it;
// GameCommandLine adds it to the printed list by hand.
const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> subcommands = {
      {"play", "try a level from a list of moves", RunPlayCommand},
      {"hint", "the next move of a shortest solution after a list of moves", RunHintCommand},
      {"solve", "find a shortest solution of a level", RunSolveCommand},
      {"shot", "draw a level to a picture", RunShotCommand},
      {"check", "check every level of the catalogue", RunCheckCommand},
      {"generate", "generate levels of a world, each proven by the solver", RunGenerateCommand},
      {"grade", "measure how hard and how fair levels are", RunGradeCommand},
      {"daily", "the daily level of a date", RunDailyCommand},
      {"code", "prove a level file and print its level code", RunCodeCommand},
  };
  return subcommands;
}

namespace {

// --size, noting that it was given (the window then does not open at its
// remembered size).
Option<CliOptions> GivenSize(Option<CliOptions> row) {
  // The old setter is moved into the lambda before the assignment replaces row.set, so the new
  // setter owns the one it wraps.
  row.set = [set = std::move(row.set)](CliOptions& options, const std::string& text) {
    std::optional<std::string> bad = set(options, text);
    // The wrapped setter returns a value only to refuse the text, so a refused --size leaves
    // sizeGiven false.
    if (!bad) options.sizeGiven = true;
    return bad;
  };
  return row;
}

}  // namespace

const CommandLine<CliOptions>& GameCommandLine() {
  using O = CliOptions;
  // The lambda is called on the spot, so the whole table is built once, inside the static's
  // initialiser, and is constant from then on.
  static const CommandLine<CliOptions> line = [] {
    CommandLine<CliOptions> game;
    game.command = "tilepath";
    game.version = true;
    std::vector<std::array<std::string, 3>> commands;
    for (const Subcommand& subcommand : Subcommands())
      commands.push_back({subcommand.name, "", subcommand.summary});
    // The game itself, started in its level editor (main.cpp).
    commands.push_back({"edit", "", "open the level editor on a level file or code"});
    game.usage =
        "Usage: tilepath [OPTIONS]\n"
        "       tilepath COMMAND ...   (each command has --help)\n"
        "\n"
        "Commands:\n" +
        OptionList(commands);
    // Each row ties an option's texts to the CliOptions member it writes, through a member
    // pointer. The defaults quoted in the help (540x960, 60) are typed by hand and have to follow
    // the initialisers in CliOptions; only the content folder's is computed.
    game.options = {
        Text("--data-dir", "DIR",
             "keep progress and settings in DIR (created if missing; default: the per-user data folder)",
             &O::dataDir, "a folder"),
        Text("--content-dir", "DIR",
             "read the game's content from DIR (default: " + DefaultContentDir() + ")", &O::contentDir,
             "a folder"),
        Text("--capture-dir", "DIR",
             "write the captures of the Space key and the level editor to DIR (created when needed; default: "
             "the "
             "data folder)",
             &O::captureDir, "a folder"),
        Number("--frames", "N", "quit after N frames (with --headless: default 1)", &O::frames, 1,
               1'000'000'000'000LL),
        Text("--screenshot", "FILE", "write the last frame to FILE as a PNG before quitting", &O::screenshot,
             "a file name"),
        Number("--screenshot-scale", "N", "draw that screenshot N times larger in each direction",
               &O::screenshotScale, 1, 16),
        GivenSize(Size("--size", "window size in pixels (default: 540x960)", &O::size, 1, 16384)),
        Number("--fps", "N", "at most N frames per second, 0 for no limit (default: 60)", &O::targetFrameRate,
               0, 1000),
        Flag("--stats", "print the measured frame rate when quitting", &O::stats),
        Flag("--frame-report", "print the median, 95th and 99th percentile frame time when quitting",
             &O::frameReport),
        Flag("--fixed-step",
             "every frame advances the game by exactly 1/60 s, whatever the clock says (frame N always shows "
             "the "
             "same moment)",
             &O::fixedStep),
        Number("--level-scene", "N",
               "start in scene N (0 is the menu, 1 the first level, the last the daily puzzle) instead of "
               "the menu, with fresh progress "
               "that "
               "is not kept",
               &O::levelScene, 0, 1'000'000, "a scene number (0 for the menu, 1 for the first level)"),
        MovesOption(
            "press these keys one by one, each once the board is at rest: the arrows U, D, L, R and Z, undo",
            &O::moves),
        Flag("--demo",
             "play the levels by themselves, from the first (or --level-scene), round and round; fresh "
             "progress "
             "that is not kept",
             &O::demo),
        Flag("--headless", "run without a window (nothing is drawn)", &O::headless),
    };
    return game;
  }();
  return line;
}

std::string CliUsage() { return Usage(GameCommandLine()); }

CliAction ParseCli(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
  // Set before parsing so that --content-dir can overwrite it; set afterwards, it would discard
  // the user's folder.
  options.contentDir = DefaultContentDir();
  const CliAction action = ParseArgs(GameCommandLine(), args, options, error);
  // The checks below concern only a run of the game, so every other outcome goes back to the
  // caller as it is.
  if (action != CliAction::Run) return action;
  // Tested after all arguments are read, so it makes no difference which of the two options came
  // first.
  if (options.demo && !options.moves.empty()) {
    error = "--demo plays by itself: it takes no --moves";
    return CliAction::Error;
  }
  // Fills in only a missing count: --headless alone runs 1 frame, --headless --frames 10 runs 10.
  if (options.headless && !options.frames) options.frames = 1;
  return CliAction::Run;
}

}  // namespace app
