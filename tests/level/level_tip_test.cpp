// Tips in the real level scene: the first level of every shipped world shows
// its tip from the start and drops it at the first swipe; a level without a
// tip shows none.
#include "level/level_tip.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/level_choice.hpp"
#include "app/level_session.hpp"
#include "engine/files.hpp"
#include "engine/font.hpp"
#include "engine/log.hpp"
#include "level/game_controler.hpp"

namespace {

const std::string kContent = TILEPATH_CONTENT_DIR;

std::unique_ptr<app::ResolvedLevel> Resolve(int world, int level) {
  app::LevelChoice choice;
  choice.world = world;
  choice.level = level;
  std::string error;
  auto resolved = app::ResolveLevel(choice, kContent, error);
  EXPECT_TRUE(resolved) << error;
  return resolved;
}

TEST(LevelTip, TheFirstLevelOfEveryWorldShowsItsTipUntilTheFirstSwipe) {
  engine::SetLogEcho(false);
  std::string error;
  const auto list = tilepath::LoadCatalogue(engine::JoinPath(kContent, "catalogue.json"), error);
  ASSERT_TRUE(list) << error;
  for (const tilepath::WorldData& world : list->worlds) {
    SCOPED_TRACE(world.Name);
    const auto resolved = Resolve(world.ID, 1);
    ASSERT_TRUE(resolved);
    ASSERT_TRUE(resolved->file.tip) << "the world's first level has no tip";
    app::LevelSession session(*resolved, "", kContent);
    ASSERT_TRUE(session.Open());
    tilepath::TipOverlay* tip = session.Tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->Shown());
    // Every line fits the panel at the size it is drawn.
    ASSERT_FALSE(tip->Lines().empty());
    if (const engine::Font* font = engine::Font::Default()) {
      for (const std::string& line : tip->Lines()) EXPECT_LE(font->Measure(line, 58.0f), 1010.0f) << line;
    }
    // The first swipe, whatever it moves, ends the tip.
    session.Press(engine::Key::Up);
    EXPECT_FALSE(tip->Shown());
  }
}

TEST(LevelTip, ALevelWithoutATipShowsNone) {
  engine::SetLogEcho(false);
  const auto resolved = Resolve(0, 2);
  ASSERT_TRUE(resolved);
  ASSERT_FALSE(resolved->file.tip);
  app::LevelSession session(*resolved, "", kContent);
  ASSERT_TRUE(session.Open());
  EXPECT_EQ(session.Tip(), nullptr);
}

}  // namespace
