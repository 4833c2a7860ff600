/*
 * Proves one level file and prints its level code. The arguments are read into a CodeArgs, the
 * file is loaded, and the proof yields either the code or a sentence saying why there is none.
 * Each step returns early on failure, so a code is printed only when all of them succeeded.
 */
#include "app/code_command.hpp"

#include <cstdio>
#include <optional>

#include "app/options.hpp"
#include "format/level_file.hpp"
#include "tools/level_proof.hpp"

namespace app {

namespace {

struct CodeArgs {
  std::string file;
  std::optional<int> world;
};

}  // namespace

int RunCodeCommand(const std::vector<std::string>& args, const std::string&) {
  static const CommandLine<CodeArgs> line{
      "tilepath code",
      "usage: tilepath code FILE [--world W]\n"
      "Proves a level file (its layout, then a search for its shortest solution, within the bounds a\n"
      "phone can search) and prints its level code on one line: the level, world W's rules and look, and\n"
      "its par. `tilepath play CODE` and `tilepath shot CODE` open a code, and so does the web game's\n"
      "link …/#level=CODE.\n"
      "Exit status: 0 printed, 1 the level cannot be proven, 2 bad arguments or an unreadable file.\n",
      {Number("--world", "W", "the world whose rules and look apply, numbered from 0 (default 0)",
              &CodeArgs::world, 0, tilepath::LevelCode::kWorlds - 1)},
      [](CodeArgs& args, const std::string& file) -> std::string {
        // An empty return accepts the name. A second name is refused rather than replacing the
        // first.
        if (!args.file.empty()) return "only one level file, not also '" + file + "'";
        args.file = file;
        return "";
      },
  };
  CodeArgs parsed;
  // A value here means the command line has already settled the exit status, so no level is
  // loaded.
  if (const std::optional<int> exit = ReadCommandLine(line, args, parsed)) return *exit;
  if (parsed.file.empty()) return line.Fail("name a level file (see --help)");
  std::string error;
  const std::optional<tilepath::LevelFile> level = tilepath::LoadLevelFile(parsed.file, error);
  if (!level) return line.Fail(error);
  const std::optional<std::string> code = tilepath::ProvenLevelCode(*level, parsed.world.value_or(0), error);
  // Status 1 is passed explicitly to keep an unprovable level apart from bad arguments and
  // unreadable files.
  if (!code) return line.Fail(parsed.file + ": " + error, 1);
  std::printf("%s\n", code->c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace app
