/*
 * Reads the command line, runs the content check over the chosen folder and prints what it found.
 * Faults come first, then warnings, then one summary line, all on standard output, and only the
 * faults decide the exit status.
 */
#include "app/check_command.hpp"

#include <cstdio>
#include <filesystem>

#include "app/level_choice.hpp"
#include "tools/level_checker.hpp"

namespace app {

int RunCheckCommand(const std::vector<std::string>& args, const std::string& defaultContentDir) {
  static const CommandLine<SearchArgs> line{
      "tilepath check",
      "usage: tilepath check [OPTIONS]\n"
      "Validates the catalogue and every level it names: the layout, that the level is not solved at the\n"
      "start, that it can be solved, and that movesTo3 and movesTo2 follow from its shortest solution.\n"
      "Prints one line per fault, FILE: PLACE: WHAT, then one per warning, FILE: PLACE: warning: WHAT\n"
      "(a static block on a belt, teleporter or wrecking ball), then a summary.\n"
      "Exit status: 0 no faults, 1 faults found, 2 bad arguments.\n",
      SearchOptions(),
      nullptr,
  };
  SearchArgs parsed;
  // Filled in before the arguments are read, so that an option can replace it.
  parsed.contentDir = defaultContentDir;
  // A value here means that the command is already finished, and it becomes the exit status.
  if (const std::optional<int> exit = ReadCommandLine(line, args, parsed)) return *exit;
  const std::string& contentDir = parsed.contentDir;
  const tilepath::SolveOptions& options = parsed.solve;
  std::error_code ec;
  // With the error_code a path that cannot be examined does not throw; it is reported like a
  // missing folder.
  if (!std::filesystem::is_directory(contentDir, ec)) return line.Fail("no content folder at " + contentDir);

  const tilepath::ContentCheck report = tilepath::CheckContent(contentDir, options);
  for (const std::string& fault : report.faults) std::printf("%s\n", fault.c_str());
  for (const std::string& warning : report.warnings) std::printf("%s\n", warning.c_str());
  // Gives "no faults" for 0, "1 fault" for 1 and "2 faults" for 2.
  auto count = [](std::size_t n, const char* what) {
    return (n == 0 ? std::string("no") : std::to_string(n)) + " " + what + (n == 1 ? "" : "s");
  };
  std::string summary = count(report.faults.size(), "fault");
  if (!report.warnings.empty()) summary += ", " + count(report.warnings.size(), "warning");
  std::printf("tilepath check: %d levels (%d level %s) checked, %s\n", report.levels, report.files,
              report.files == 1 ? "file" : "files", summary.c_str());
  std::fflush(stdout);
  // Warnings alone still give 0.
  return report.faults.empty() ? 0 : 1;
}

}  // namespace app
