// The engine log: one line per message, to standard error, and kept in
// memory so that tests can read what was logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// `text` safe to show on a terminal as one line: newlines, tabs and other
// control characters (C0, DEL and the C1 range, where ESC sequences and CSI
// live) as \n, \t, \r and \u00XX, and bytes that are no UTF-8 as \xNN.
std::string Printable(std::string_view text);

// Logs one line (made Printable).
void Log(const std::string& line);

// Lines logged since the last ClearLog (at most the last few thousand).
const std::vector<std::string>& LoggedLines();
void ClearLog();
// Whether lines also go to standard error (on by default).
void SetLogEcho(bool echo);

}  // namespace engine
