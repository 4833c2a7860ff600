/*
 * Checks the numbers and sizes given to options and formats what is printed back, the error line
 * and the option list. ParseSize runs both its halves through ParseWhole, and either one leaves
 * its output untouched when it returns false.
 */
#include "app/options.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/log.hpp"

namespace app {

namespace {

constexpr std::size_t kHelpWidth = 100;

}  // namespace

int Fail(const std::string& command, const std::string& message, int status) {
  // Arguments and file contents in the message are shown, never obeyed by
  // the terminal, and the message stays one line.
  std::fprintf(stderr, "%s: %s\n", engine::Printable(command).c_str(), engine::Printable(message).c_str());
  return status;
}

bool ParseWhole(const std::string& text, long long low, long long high, long long& value) {
  const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
  // Refuses an empty text and a lone minus. Eighteen digits always fit a long long, so a longer
  // text fails even if it is mostly leading zeros.
  if (text.size() == digits || text.size() > digits + 18) return false;
  // strtoll alone would skip leading spaces, accept a plus and stop quietly at trailing letters.
  for (std::size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool ParseSize(const std::string& text, int low, int high, engine::IVec2& size) {
  // Splits at the first x: 3x4x5 leaves "4x5" as the height, which ParseWhole refuses.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  long long width = 0;
  long long height = 0;
  if (!ParseWhole(text.substr(0, x), low, high, width) ||
      !ParseWhole(text.substr(x + 1), low, high, height)) {
    return false;
  }
  size = {static_cast<int>(width), static_cast<int>(height)};
  return true;
}

std::string OptionList(const std::vector<std::array<std::string, 3>>& rows) {
  std::size_t column = 0;
  for (const auto& [name, value, help] : rows) {
    column = std::max(column, name.size() + (value.empty() ? 0 : value.size() + 1));
  }
  // If "--size WxH" (10 characters) is the widest row, help starts after 14.
  column += 4;  // two spaces before the name, two after the widest
  std::string text;
  for (const auto& [name, value, help] : rows) {
    std::string line = "  " + name + (value.empty() ? "" : " " + value);
    // The help, word by word, wrapped under its own column.
    std::size_t start = 0;
    while (start < help.size()) {
      line.resize(std::max(line.size() + 1, column), ' ');
      std::size_t end = help.size();
      if (line.size() + (end - start) > kHelpWidth) {
        const std::size_t room = kHelpWidth - line.size();
        // A space right at the limit will do, as the break drops it. Without one after start, the
        // word stays whole and overruns the width.
        const std::size_t space = help.rfind(' ', start + room);
        end = space != std::string::npos && space > start ? space : help.find(' ', start + room);
        if (end == std::string::npos) end = help.size();
      }
      text += line + help.substr(start, end - start) + "\n";
      line.clear();
      start = end < help.size() ? end + 1 : end;
    }
    // Only a row with empty help still has its name waiting here.
    if (!line.empty()) text += line + "\n";
  }
  return text;
}

}  // namespace app
