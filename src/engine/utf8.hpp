// UTF-8: reading characters out of bytes that may be broken, and writing
// them. Every other piece of code that looks at UTF-8 goes through here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at text[at] (at < text.size()). A valid one has
// its code point and its length in bytes (1 to 4). Bytes that do not form a
// character (a stray continuation byte, an overlong form, a surrogate, a
// value above U+10FFFF, a sequence cut short) come out invalid, as U+FFFD,
// with the length of what was read: the byte that broke the sequence starts
// the next one.
struct Utf8Character {
  char32_t value = kReplacementCharacter;
  std::size_t length = 1;
  bool valid = false;
};
Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at);

// The code points of UTF-8 text, each invalid sequence as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// True when every byte of `text` belongs to a valid character.
bool ValidUtf8(std::string_view text);

// The UTF-8 bytes of `c`; U+FFFD for a surrogate or a value above U+10FFFF.
std::string EncodeUtf8(char32_t c);

}  // namespace engine
