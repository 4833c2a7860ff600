#include "error_line.hpp"

#include "engine/utf8.hpp"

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
    if (lead < 0x20 || lead == 0x7F) return "the error holds control character " + std::to_string(lead);
    const engine::Utf8Character character = engine::Utf8CharacterAt(error, i);
    if (!character.valid) return "the error is not UTF-8 at byte " + std::to_string(i);
    i += character.length;
  }
  return {};
}

}  // namespace tilepath::fuzz
