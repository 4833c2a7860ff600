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
  path_ = std::filesystem::path(::testing::TempDir()) / (prefix + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_, ignored);
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> BinaryRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

BinaryRun RunTilepath(const std::vector<std::string>& args, const std::string& prefix) {
  static int counter = 0;
  const auto base = std::filesystem::temp_directory_path() /
                    ("tilepath-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  const std::string out = base.string() + ".out";
  const std::string err = base.string() + ".err";
  std::string command = prefix + " " + ShellQuote(TILEPATH_BINARY);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " </dev/null >" + ShellQuote(out) + " 2>" + ShellQuote(err);
  BinaryRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

BinaryRun RunTilepathInWindow(const std::vector<std::string>& args, const std::string& environment) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
  // Each run starts looking for a free display at a number of its own, so
  // that parallel runs do not race for the same one.
  static int runs = 0;
  const std::string firstDisplay = std::to_string(300 + (::getpid() * 7 + runs++) % 20000);
  return RunTilepath(args, "ASAN_OPTIONS=" + ShellQuote(options) + " " + environment + " xvfb-run -a -n " +
                               firstDisplay + " -s '-screen 0 1080x1920x24'");
}

}  // namespace test
