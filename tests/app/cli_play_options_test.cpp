// The options that make the game play itself, measure itself or start in a
// level: what they accept and the one line they give for what they do not.
#include <gtest/gtest.h>

#include "app/cli.hpp"

namespace app {
namespace {

TEST(CliPlayOptions, AreReadWithTheirValues) {
  CliOptions o;
  std::string error;
  ASSERT_EQ(ParseCli({"--frame-report", "--fixed-step", "--level-scene", "7", "--moves=udLR"}, o, error),
            CliAction::Run)
      << error;
  EXPECT_TRUE(o.frameReport);
  EXPECT_TRUE(o.fixedStep);
  EXPECT_FALSE(o.demo);
  EXPECT_EQ(o.levelScene, 7);
  EXPECT_EQ(o.moves, "udLR");

  o = {};
  ASSERT_EQ(ParseCli({"--demo", "--level-scene=0"}, o, error), CliAction::Run) << error;
  EXPECT_TRUE(o.demo);
  EXPECT_EQ(o.levelScene, 0);
  EXPECT_TRUE(o.moves.empty());
  EXPECT_FALSE(o.fixedStep);

  o = {};
  ASSERT_EQ(ParseCli({}, o, error), CliAction::Run);
  EXPECT_FALSE(o.levelScene.has_value());  // the menu
}

TEST(CliPlayOptions, BadValuesSayWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--level-scene", "one"}, "--level-scene takes a scene number"},
      {{"--level-scene", "-1"}, "--level-scene takes a scene number"},
      {{"--level-scene"}, "--level-scene needs a scene number"},
      {{"--moves", "UDX"}, "not 'X'"},
      {{"--moves", "U D"}, "not ' '"},
      {{"--moves="}, "--moves needs the letters"},
      {{"--fixed-step=yes"}, "--fixed-step takes no value"},
      {{"--demo", "--moves", "D"}, "--demo plays by itself"},
  };
  for (const auto& c : cases) {
    CliOptions o;
    std::string error;
    EXPECT_EQ(ParseCli(c.args, o, error), CliAction::Error) << c.args[0];
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace app
