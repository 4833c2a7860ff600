/*
 * Keeps log lines in one list shared by the whole process and echoes them to standard error if
 * asked.
 */
#include "engine/log.hpp"

#include <cstdio>

namespace engine {

namespace {
constexpr std::size_t kKeptLines = 4096;

struct LogState {
  std::vector<std::string> lines;
  bool echo = true;
};

LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

void Log(const std::string& line) {
  LogState& state = State();
  // Dropping the oldest line first keeps the list at 4096 lines or fewer.
  if (state.lines.size() >= kKeptLines) state.lines.erase(state.lines.begin());
  state.lines.push_back(line);
  if (state.echo) std::fprintf(stderr, "%s\n", line.c_str());
}

const std::vector<std::string>& LoggedLines() { return State().lines; }
void ClearLog() { State().lines.clear(); }
void SetLogEcho(bool echo) { State().echo = echo; }

}  // namespace engine
