/*
 * Runs the binary through the shell and reads back what it printed. Plan picks temporary file
 * names and builds the command, the shell runs it with its output sent to those files, and Collect
 * reads them, deletes them and decodes the status. RunTilepathInWindow goes the same way with a
 * virtual display in its prefix, while RunTilepathTogether puts several planned commands into one
 * script.
 */
#include "support/run_binary.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/helpers.hpp"

namespace test {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = info ? info->name() : "outside-a-test";
  // The same prefix used twice in one test gives the same path, and the second folder would empty
  // the first.
  path_ = std::filesystem::path(::testing::TempDir()) / (prefix + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_, ignored);
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> BinaryRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {

// Where one run's output goes, and the shell command that runs it there.
struct PlannedRun {
  std::string out;
  std::string err;
  std::string code;  // the exit status, for runs started together
  std::string command;
};

PlannedRun Plan(const std::vector<std::string>& args, const std::string& prefix) {
  // The process id and this count keep file names apart, also among runs planned before any has
  // started.
  static int counter = 0;
  const auto base = std::filesystem::temp_directory_path() /
                    ("tilepath-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  PlannedRun run{base.string() + ".out", base.string() + ".err", base.string() + ".code", {}};
  run.command = prefix + " " + ShellQuote(TILEPATH_BINARY);
  for (const std::string& arg : args) run.command += " " + ShellQuote(arg);
  run.command += " </dev/null >" + ShellQuote(run.out) + " 2>" + ShellQuote(run.err);
  return run;
}

BinaryRun Collect(const PlannedRun& planned, int status) {
  BinaryRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(planned.out);
  run.err = ReadFile(planned.err);
  std::filesystem::remove(planned.out);
  std::filesystem::remove(planned.err);
  return run;
}

}  // namespace

BinaryRun RunTilepath(const std::vector<std::string>& args, const std::string& prefix) {
  const PlannedRun planned = Plan(args, prefix);
  return Collect(planned, std::system(planned.command.c_str()));
}

std::vector<BinaryRun> RunTilepathTogether(const std::vector<std::vector<std::string>>& runs) {
  std::vector<PlannedRun> planned;
  std::string script;
  for (const auto& args : runs) {
    planned.push_back(Plan(args, ""));
    // The subshell keeps each echo with its own run, so $? is that run's status, and & lets the
    // next start at once.
    script += "(" + planned.back().command + "; echo $? >" + ShellQuote(planned.back().code) + ") & ";
  }
  script += "wait";
  std::system(script.c_str());
  std::vector<BinaryRun> done;
  for (const PlannedRun& run : planned) {
    const std::string code = ReadFile(run.code);
    std::filesystem::remove(run.code);
    // Collect expects a wait status, so a 3 from the file is packed as 768 and unpacked to 3
    // again; with no code, -1 does not count as exited and gives exitCode -1.
    done.push_back(Collect(run, code.empty() ? -1 : W_EXITCODE(std::atoi(code.c_str()), 0)));
  }
  return done;
}

std::string NoLeakCheckSetting() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Later options win in ASAN_OPTIONS, so detect_leaks=0 goes last.
  return "ASAN_OPTIONS=" + ShellQuote(std::string(asan ? asan : "") + ":detect_leaks=0");
}

BinaryRun RunTilepathInWindow(const std::vector<std::string>& args, const std::string& environment) {
  // Each run starts looking for a free display at a number of its own, so
  // that parallel runs do not race for the same one.
  static int runs = 0;
  // Process 1234 starts at 300 + 8638 = 8938 and its next run at 8939; -a moves on if a number is
  // taken.
  const std::string firstDisplay = std::to_string(300 + (::getpid() * 7 + runs++) % 20000);
  return RunTilepath(args, NoLeakCheckSetting() + " " + environment + " xvfb-run -a -n " + firstDisplay +
                               " -s '-screen 0 1080x1920x24'");
}

}  // namespace test
