// Every world's setting fills the screen round its board with more than one
// flat colour: in a level's screenshot, upright (780x1688) and on a 16:9
// monitor (1920x1080), no single colour covers a quarter of the pixels. The
// largest share of each picture is printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/picture.hpp"
#include "support/run_binary.hpp"

namespace {

constexpr double kMostOfOneColour = 0.25;
const char* const kWorlds[] = {"Meadow", "Windmills", "Quarry", "Marsh", "Ruins", "Harbour"};

TEST(Setting, NoSingleColourCoversAQuarterOfALevelInAnyWorld) {
  const test::ScratchFolder dir("setting");
  for (const char* size : {"780x1688", "1920x1080"}) {
    for (int world = 0; world < 6; ++world) {
      for (const char* level : {"1", "12"}) {
        const std::string file =
            (dir.Path() / ("w" + std::to_string(world) + "-" + level + "-" + size + ".png")).string();
        const test::BinaryRun run = test::RunTilepathInWindow(
            {"shot", "--world", std::to_string(world), "--level", level, "--size", size, file});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const double share = test::LargestColourShare(test::LoadPicture(file));
        std::printf("largest single colour: %-9s level %-2s at %-9s %5.1f %%\n", kWorlds[world], level, size,
                    share * 100.0);
        EXPECT_GT(share, 0.0) << file;
        EXPECT_LT(share, kMostOfOneColour) << kWorlds[world] << " level " << level << " at " << size;
      }
    }
  }
}

}  // namespace
