// The tilepath binary's command line: the game's own options and the
// subcommands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "engine/math.hpp"

namespace app {

struct CliOptions {
  std::string dataDir;              // empty: the platform's default
  std::string contentDir;           // the game's content (fonts, levels)
  std::string captureDir;           // the authoring tools' captures; empty: the data folder
  std::optional<long long> frames;  // quit after this many frames
  std::string screenshot;           // PNG of the last frame, written before quitting
  int screenshotScale = 1;          // the screenshot is this many times the window size
  engine::IVec2 size{540, 960};
  bool sizeGiven = false;  // --size was given: the window's remembered size is not used
  bool headless = false;
  int targetFrameRate = 60;       // 0: as fast as it can
  bool stats = false;             // print the measured frame rate at the end
  bool frameReport = false;       // print the median, 95th and 99th percentile frame time at the end
  bool fixedStep = false;         // every frame lasts 1/60 s of game time, whatever the clock says
  bool demo = false;              // the game plays its levels by itself
  std::optional<int> levelScene;  // start in this scene instead of the menu
  std::string moves;              // letters U, D, L, R pressed one by one when the board is at rest
  bool edit = false;              // start in the level editor (tilepath edit)
};

// The game's command line: its table of options.
const CommandLine<CliOptions>& GameCommandLine();

// Reads the arguments after the program name. On Error, `error` says what
// was wrong in one line.
CliAction ParseCli(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// The text --help prints.
std::string CliUsage();
// "tilepath 0.1.0".
std::string VersionLine();
// Where the content folder is unless --content-dir says otherwise: beside an
// installed binary, else the source tree's (content_dir.hpp).
std::string DefaultContentDir();

// A subcommand: `tilepath NAME ARGS...`.
struct Subcommand {
  std::string name;
  std::string summary;  // for the game's --help
  // Runs with the arguments after the name; returns the exit status.
  int (*run)(const std::vector<std::string>& args, const std::string& defaultContentDir);
};
const std::vector<Subcommand>& Subcommands();

// The letters of --moves: the arrow keys U, D, L and R and the undo key Z, in
// either case. Returns the
// first letter that is not one of them.
std::optional<std::string> CheckMoveLetters(const std::string& letters);

// --moves LETTERS, for the game and for play.
template <class T>
Option<T> MovesOption(std::string help, std::string T::*member) {
  return {"--moves",
          "LETTERS",
          std::move(help),
          "",
          "the letters U, D, L, R and Z",
          [member](T& out, const std::string& letters) {
            out.*member = letters;
            return CheckMoveLetters(letters);
          }};
}

}  // namespace app
