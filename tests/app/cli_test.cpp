/*
 * Feeds argument lists to the command line parser and checks the action it returns, the options it
 * fills in and the error text it gives. The tests go through a small wrapper that starts each call
 * from default options and an empty error. The last test parses no arguments: it cuts the help
 * text and the README's option section into maps from option to description, then compares the
 * names and looks for each stated range in the README. It reads the README from the source folder,
 * so that folder must be there when the test runs.
 */
#include "app/cli.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/helpers.hpp"

namespace app {
namespace {

// Resets both outputs first, so a test can reuse the same objects for several calls without a
// value from one call showing up in the next.
CliAction Parse(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
  options = CliOptions{};
  error.clear();
  return ParseCli(args, options, error);
}

TEST(Cli, DefaultsWithoutArguments) {
  CliOptions o;
  std::string error;
  ASSERT_EQ(Parse({}, o, error), CliAction::Run);
  EXPECT_EQ(o.size, engine::IVec2(540, 960));
  EXPECT_FALSE(o.frames.has_value());  // a window runs until it is closed
  EXPECT_FALSE(o.headless);
  EXPECT_TRUE(o.dataDir.empty());
  EXPECT_TRUE(o.captureDir.empty()) << "captures go to the data folder";
  EXPECT_EQ(o.contentDir, DefaultContentDir());
  EXPECT_EQ(o.screenshotScale, 1);
  EXPECT_EQ(o.targetFrameRate, 60);
}

TEST(Cli, ReadsEveryOptionInBothSpellings) {
  for (const bool withEquals : {false, true}) {
    // Gives one argument, "--frames=12", or two, "--frames" and "12", so the same expectations
    // cover both spellings.
    const auto opt = [&](const std::string& name, const std::string& value) {
      return withEquals ? std::vector<std::string>{name + "=" + value}
                        : std::vector<std::string>{name, value};
    };
    std::vector<std::string> args;
    // Each value differs from its default, so an option that was read but not stored would fail
    // below. The frame rate of 0 also shows that zero is accepted there, and "a b.png" that a
    // space survives.
    for (const auto& part :
         {opt("--data-dir", "/tmp/d"), opt("--content-dir", "/tmp/c"), opt("--frames", "12"),
          opt("--screenshot", "a b.png"), opt("--size", "1080x1920"), opt("--fps", "0"),
          opt("--screenshot-scale", "3"), opt("--capture-dir", "/tmp/shots")}) {
      args.insert(args.end(), part.begin(), part.end());
    }
    // These two are flags without a value, so they have no second spelling and are added as they
    // are.
    args.push_back("--headless");
    args.push_back("--stats");
    CliOptions o;
    std::string error;
    ASSERT_EQ(Parse(args, o, error), CliAction::Run) << error;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.contentDir, "/tmp/c");
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.screenshot, "a b.png");
    EXPECT_EQ(o.size, engine::IVec2(1080, 1920));
    EXPECT_EQ(o.targetFrameRate, 0);
    EXPECT_EQ(o.screenshotScale, 3);
    EXPECT_EQ(o.captureDir, "/tmp/shots");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.stats);
  }
}

TEST(Cli, HeadlessRunsOneFrameUnlessToldOtherwise) {
  CliOptions o;
  std::string error;
  ASSERT_EQ(Parse({"--headless"}, o, error), CliAction::Run);
  EXPECT_EQ(o.frames, 1);
  // Here --headless comes after --frames, so its default of one frame must not overwrite a count
  // already given.
  ASSERT_EQ(Parse({"--frames", "5", "--headless"}, o, error), CliAction::Run);
  EXPECT_EQ(o.frames, 5);
}

TEST(Cli, HelpAndVersion) {
  CliOptions o;
  std::string error;
  EXPECT_EQ(Parse({"--help"}, o, error), CliAction::Help);
  EXPECT_EQ(Parse({"-h"}, o, error), CliAction::Help);
  // A valid option before --version does not keep it from being the action returned.
  EXPECT_EQ(Parse({"--frames", "3", "--version"}, o, error), CliAction::Version);
  EXPECT_EQ(VersionLine(), "tilepath 0.1.0");
  for (const char* option : {"--data-dir", "--content-dir", "--frames", "--screenshot", "--screenshot-scale",
                             "--size", "--fps", "--headless", "--stats", "--version"}) {
    EXPECT_NE(CliUsage().find(option), std::string::npos) << option;
  }
}

TEST(Cli, BadArgumentsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  // Each text is looked up as part of the message, so the wording around it may change. The
  // twenty-digit frame count does not fit in 64 bits and must be refused, not wrapped into some
  // valid number.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--frames"}, "--frames needs a whole number"},
      {{"--frames", "0"}, "'0'"},
      {{"--frames", "-3"}, "'-3'"},
      {{"--frames", "ten"}, "'ten'"},
      {{"--frames", "5x"}, "'5x'"},
      {{"--frames", "99999999999999999999"}, "--frames"},
      {{"--frames="}, "--frames needs a whole number"},
      {{"--size", "540"}, "WIDTHxHEIGHT"},
      {{"--size", "0x960"}, "'0x960'"},
      {{"--size", "540x"}, "'540x'"},
      {{"--size", "x960"}, "'x960'"},
      {{"--size", "540x960x2"}, "'540x960x2'"},
      {{"--size", "100000x100"}, "'100000x100'"},
      {{"--fps", "1001"}, "'1001'"},
      {{"--screenshot-scale", "17"}, "'17'"},
      {{"--screenshot-scale", "0"}, "'0'"},
      {{"--data-dir"}, "--data-dir needs a folder"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--help=me"}, "--help takes no value"},
  };
  for (const Case& c : cases) {
    CliOptions o;
    std::string error;
    EXPECT_EQ(Parse(c.args, o, error), CliAction::Error) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << "error: " << error;
    // The message must be a single line, because the program's error output for bad arguments is
    // expected to be one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "error: " << error;
  }
}

// The options an option list names, "--name VALUE" each, with the text of
// its entry (its help and continuation lines, spaces collapsed): the lines
// that start with `indent` spaces and "--".
std::map<std::string, std::string> ListedOptions(const std::string& list, std::size_t indent) {
  std::map<std::string, std::string> options;
  // Points at the text of the entry being read, or is null between entries. Inserting into a
  // std::map does not move its elements, so the pointer stays valid as options are added.
  std::string* entry = nullptr;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == indent && line.compare(start, 2, "--") == 0) {
      // Two spaces end the name, so a single space may stand before the value. With indent 2, "
      // --frames N  Stop" has its gap at 12 and gives the key "--frames N".
      const std::size_t end = line.find("  ", start);
      entry = &options[line.substr(start, end == std::string::npos ? end : end - start)];
      // Without a gap the line holds just the name, so it is emptied to keep the name out of the
      // description.
      line = end == std::string::npos ? "" : line.substr(end);
    } else if (start == std::string::npos || start <= indent) {
      // A blank line, or one indented no deeper than the options, closes the entry; a deeper line
      // continues it. The blank case needs its own check because npos is larger than any indent.
      entry = nullptr;
    }
    if (!entry) continue;
    std::istringstream words(line);
    // Joins words with single spaces across lines, so a range that is wrapped in the list can
    // still be found as one piece of text.
    for (std::string word; words >> word;) *entry += (entry->empty() ? "" : " ") + word;
  }
  return options;
}

// The map is sorted by key, so two lists compare equal whatever order their options are written
// in.
std::vector<std::string> Names(const std::map<std::string, std::string>& options) {
  std::vector<std::string> names;
  for (const auto& [name, text] : options) names.push_back(name);
  return names;
}

TEST(Cli, TheReadmeListsTheOptionsOfHelpWithTheirRanges) {
  const std::string readme = test::ReadFile(std::string(TILEPATH_SOURCE_DIR) + "/README.md");
  const std::size_t section = readme.find("\n## Options\n");
  ASSERT_NE(section, std::string::npos) << "the README has no Options section";
  // Starts one past the section's own heading so as not to find it again. If this is the last
  // section, next is npos and substr stops at the end of the text.
  const std::size_t next = readme.find("\n## ", section + 1);
  const auto documented = ListedOptions(readme.substr(section, next - section), 4);
  const auto help = ListedOptions(CliUsage(), 2);
  EXPECT_EQ(Names(documented), Names(help));
  for (const Option<CliOptions>& option : GameCommandLine().options) {
    if (option.range.empty()) continue;
    // Built in the "--name VALUE" form that ListedOptions uses for its keys.
    const std::string name = option.name + " " + option.value;
    const auto entry = documented.find(name);
    if (entry == documented.end()) continue;  // named above
    EXPECT_NE(entry->second.find(option.range), std::string::npos)
        << "the README's " << name << " does not say it takes " << option.range << ": " << entry->second;
  }
}

}  // namespace
}  // namespace app
