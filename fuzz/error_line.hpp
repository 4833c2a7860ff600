// What every reader's error must be, whatever the bytes it refused.
#pragma once

#include <string>
#include <string_view>

namespace tilepath::fuzz {

// Empty when `error` is one short line of whole UTF-8 characters without
// control characters, starting with "FILE: "; otherwise what is wrong.
std::string CheckErrorLine(const std::string& error, std::string_view fileName);

}  // namespace tilepath::fuzz
