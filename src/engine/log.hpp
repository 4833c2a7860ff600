// The engine log: one line per message, to standard error, and kept in
// memory so that tests can read what was logged.
#pragma once

#include <string>
#include <vector>

namespace engine {

void Log(const std::string& line);

// Lines logged since the last ClearLog (at most the last few thousand).
const std::vector<std::string>& LoggedLines();
void ClearLog();
// Whether lines also go to standard error (on by default).
void SetLogEcho(bool echo);

}  // namespace engine
