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

// A folder of the running test's own (`prefix`, the test's name, the process
// id) for what the binary writes: emptied at the start, removed at the end
// unless the test failed, so that a failure's files can be looked at.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

// Runs the binary with `args` and no input; `prefix` goes before it on the
// shell's command line (NAME=value settings, a wrapper).
BinaryRun RunTilepath(const std::vector<std::string>& args, const std::string& prefix = "");

// Starts every run at once (each with its own arguments, headless) and waits
// for all of them.
std::vector<BinaryRun> RunTilepathTogether(const std::vector<std::vector<std::string>>& runs);

// ASAN_OPTIONS as they are, with leak checking off, as a NAME=value setting
// for the shell: leak checking works neither under a tracer nor with the GL
// driver's allocations that live until exit.
std::string NoLeakCheckSetting();

// The same in a window on a virtual X display of its own (tests run in
// parallel and never share one), with leak checking off: the GL driver's
// allocations that live until exit are not leaks of ours. `environment` goes
// before the command (NAME=value ...).
BinaryRun RunTilepathInWindow(const std::vector<std::string>& args, const std::string& environment = "");

}  // namespace test
