/*
 * Tests an error message's prefix, then its length, then its bytes one UTF-8 character at a time,
 * and reports only the first breach found.
 */
#include "error_line.hpp"

namespace tilepath::fuzz {

namespace {
// Long enough for the longest message with its excerpts, far shorter than
// any input that could be echoed.
constexpr std::size_t kLongestLine = 400;
}  // namespace

std::string CheckErrorLine(const std::string& error, std::string_view fileName) {
  const std::string shown = error.substr(0, 80);
  if (error.rfind(std::string(fileName) + ": ", 0) != 0) return "the error does not name the file: " + shown;
  if (error.size() > kLongestLine) return "the error is " + std::to_string(error.size()) + " bytes long";
  for (std::size_t i = 0; i < error.size();) {
    const auto lead = static_cast<unsigned char>(error[i]);
    // A line feed (0x0A) is below 0x20, so this also holds the message to one line.
    if (lead < 0x20 || lead == 0x7F) return "the error holds control character " + std::to_string(lead);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 0x6, so 2; a stray continuation byte
    // such as 0x80 gives 0.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // Must come before the loop below, which reads up to length - 1 bytes past i.
    if (length == 0 || i + length > error.size())
      return "the error is not UTF-8 at byte " + std::to_string(i);
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(error[i + k]) & 0xC0) != 0x80) {
        return "the error is not UTF-8 at byte " + std::to_string(i);
      }
    }
    i += length;
  }
  return {};
}

}  // namespace tilepath::fuzz
