/*
 * Turns each message into one printable line, keeps it in memory and, while echo is on, writes it
 * to standard error. Log stores the result of Printable and echoes that stored line, so both
 * outputs show the same text. The lines and the echo switch live in one shared state without a
 * lock, so calls must come one at a time.
 */
#include "engine/log.hpp"

#include <cstdint>
#include <cstdio>

namespace engine {

namespace {
constexpr std::size_t kKeptLines = 4096;

struct LogState {
  std::vector<std::string> lines;
  bool echo = true;
};

// Built on the first call, so a Log made while other globals are still being constructed finds it
// ready.
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

std::string Printable(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The length of a well-formed UTF-8 sequence starting here, or 0.
    std::size_t length = byte < 0x80                    ? 1
                         : byte >= 0xC2 && byte <= 0xDF ? 2
                         : byte >= 0xE0 && byte <= 0xEF ? 3
                         : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                        : 0;
    // The lead byte gives its low bits and each later byte adds six: E2 82 AC goes 0x2, 0x82,
    // 0x20AC.
    std::uint32_t code = length == 1   ? byte
                         : length == 2 ? byte & 0x1Fu
                         : length == 3 ? byte & 0x0Fu
                                       : byte & 0x07u;
    if (length > 1 && i + length > text.size()) length = 0;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) {
        length = 0;
        break;
      }
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      length = 0;
    }
    // Only one byte is consumed here, so reading resumes at the very next one: E2 followed by 'A'
    // gives \xe2 and then A.
    if (length == 0) {
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      ++i;
      continue;
    }
    if (code == '\n') {
      out += "\\n";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      out += {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

void Log(const std::string& line) {
  LogState& state = State();
  // The oldest line goes before the new one is added, so the list never exceeds kKeptLines.
  if (state.lines.size() >= kKeptLines) state.lines.erase(state.lines.begin());
  state.lines.push_back(Printable(line));
  if (state.echo) std::fprintf(stderr, "%s\n", state.lines.back().c_str());
}

// The reference is to the live list: a later Log or ClearLog changes what the caller sees.
const std::vector<std::string>& LoggedLines() { return State().lines; }
void ClearLog() { State().lines.clear(); }
void SetLogEcho(bool echo) { State().echo = echo; }

}  // namespace engine
