// Lines for a terminal: whatever bytes an argument or a file brings, a logged
// line is one line and carries no control sequence.
#include "engine/log.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Log, ALineIsShownAndNeverObeyed) {
  const struct {
    std::string raw, shown;
  } cases[] = {
      {"plain text, naïve ✓", "plain text, naïve ✓"},
      {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
      {"\x1b[2J\x07 bell", "\\u001b[2J\\u0007 bell"},
      {std::string("nul\0byte", 8), "nul\\u0000byte"},
      {"del\x7f", "del\\u007f"},
      {"\xc2\x9b"
       "31m csi",
       "\\u009b31m csi"},  // the one-character CSI
      {"\xff\xfe bad", "\\xff\\xfe bad"},
      {"\xc3", "\\xc3"},  // cut short
      {"\xc0\xaf overlong", "\\xc0\\xaf overlong"},
      {"\xed\xa0\x80 surrogate", "\\xed\\xa0\\x80 surrogate"},
      {"back\\slash", "back\\slash"},
  };
  engine::SetLogEcho(false);
  for (const auto& c : cases) {
    EXPECT_EQ(engine::Printable(c.raw), c.shown) << c.shown;
    engine::ClearLog();
    engine::Log(c.raw);
    EXPECT_EQ(engine::LoggedLines().back(), c.shown);
  }
}

}  // namespace
