// Runs the built tilepath binary with arguments and collects what it said:
// headless, or in a window on a virtual X display.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct BinaryRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<std::string> OutLines() const;
};

// The text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

// The whole file, or "" when it cannot be read.
std::string ReadWhole(const std::filesystem::path& path);

// Runs the binary with `args` and no input; `prefix` goes before it on the
// shell's command line (NAME=value settings, a wrapper).
BinaryRun RunTilepath(const std::vector<std::string>& args, const std::string& prefix = "");

// The same in a window on a virtual X display of its own (tests run in
// parallel and never share one), with leak checking off: the GL driver's
// allocations that live until exit are not leaks of ours. `environment` goes
// before the command (NAME=value ...).
BinaryRun RunTilepathInWindow(const std::vector<std::string>& args, const std::string& environment = "");

}  // namespace test
