/*
 * Converts between UTF-8 bytes and code points. Utf8CharacterAt does the reading, and both
 * decoding and validation step through the text by the length it returns. That length is at least
 * 1 even for broken bytes, so their loops end. EncodeUtf8 goes the other way, one code point per
 * call.
 */
#include "engine/utf8.hpp"

namespace engine {

Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    smallest = 0x10000;
  }
  // A lead byte that starts nothing (a continuation byte, C0, C1, F5-FF).
  if (length == 0) return {};
  // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC. A byte that does
  // not fit is left untaken, so E2 82 41 is invalid with length 2 and 41 is read next.
  std::size_t taken = 1;
  while (taken < length && at + taken < text.size() && (byte(at + taken) & 0xC0u) == 0x80u) {
    value = (value << 6) | (byte(at + taken) & 0x3Fu);
    ++taken;
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // E0 80 80 is complete but gives 0, below 0x800, so it is overlong.
  if (taken < length || value < smallest || value > 0x10FFFF || surrogate) {
    return {kReplacementCharacter, taken, false};
  }
  return {value, length, true};
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // An upper bound, since a character takes at least one byte.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = Utf8CharacterAt(text, i);
    out.push_back(c.value);
    i += c.length;
  }
  return out;
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = Utf8CharacterAt(text, i);
    // The flag decides, not the value: a well-formed U+FFFD is valid.
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

std::string EncodeUtf8(char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace engine
