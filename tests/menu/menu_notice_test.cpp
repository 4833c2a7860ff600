// The notice at the foot of the menu, over the real menu scene and the shipped
// catalogue on a small phone's screen: what the player is told when the save
// file could not be read or cannot be written.
#include "menu/menu_notice.hpp"

#include <fstream>
#include <string>

#include "engine/files.hpp"
#include "engine/font.hpp"
#include "menu/menu_scene.hpp"
#include "progress/catalogue.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"

namespace {

using tilepath::MenuNotice;
using tilepath::Overlord;

class MenuNoticeTest : public ::testing::Test {
 protected:
  MenuNoticeTest() {
    engine::SetLogEcho(false);
    std::string error;
    auto worlds = tilepath::LoadCatalogue(std::string(TILEPATH_CONTENT_DIR) + "/catalogue.json", error);
    EXPECT_TRUE(worlds) << error;
    worlds_ = worlds.value_or(tilepath::WorldList{});
    Overlord::saveData.reset();
    Overlord::menuChangeData.reset();
  }
  ~MenuNoticeTest() override {
    engine::SetFileFault(engine::FileStep::None);
    Overlord::saveData.reset();
    Overlord::TakeNotice();
  }
  void OpenMenu() {
    engine_.OpenScene("menu", [this](engine::Scene& scene) { tilepath::BuildMenuScene(scene, worlds_); });
    Frames(2);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_.Step();
  }
  MenuNotice& Notice() { return *engine_.FindComponent<MenuNotice>(); }
  void Tap(engine::Vec2 at) {
    platform_.InputAt(0).TouchDown(0, at);
    platform_.InputAt(1).TouchUp(0, at);
    Frames(3);
  }

  test::TempFolder folder_;
  engine::HeadlessPlatform platform_{engine::IVec2{360, 640}};
  engine::Engine engine_{
      platform_, engine::EngineConfig{.dataFolder = folder_.Path(), .contentFolder = TILEPATH_CONTENT_DIR}};
  tilepath::WorldList worlds_;
};

TEST_F(MenuNoticeTest, AnUnreadableSaveIsToldOnceUntilTapped) {
  { std::ofstream(folder_.File("save1.dqx")) << "not a save"; }
  OpenMenu();
  const std::string shown = Notice().Shown();
  EXPECT_EQ(shown.rfind("Your saved progress could not be read; it was kept as save1.dqx.bad-", 0), 0u)
      << shown;
  EXPECT_NE(shown.find(" and a fresh game started"), std::string::npos) << shown;
  // Every line fits the notice, in letters large enough for the small screen.
  const engine::Font* font = engine::Font::Default();
  ASSERT_TRUE(font);
  int lines = 0;
  for (const auto& line : Notice().lines) {
    if (line->text.empty()) continue;
    ++lines;
    EXPECT_LE(font->Measure(line->text, line->fontSize), Notice().lineWidth) << line->text;
    EXPECT_GE(line->fontSize * line->GetComponent<engine::RectTransform>()->GetCanvas()->Scale(), 14.0f);
  }
  EXPECT_GE(lines, 2);

  // A tap on it closes it, and reaches nothing under it.
  Tap(Notice().panel->ScreenRect().Centre());
  EXPECT_EQ(Notice().Shown(), "");
  EXPECT_EQ(engine_.ActiveScene().Name(), "menu");
  OpenMenu();
  EXPECT_EQ(Notice().Shown(), "") << "told once";
}

TEST_F(MenuNoticeTest, ASaveThatFailsWhileTheMenuIsShownIsToldThere) {
  OpenMenu();
  EXPECT_EQ(Notice().Shown(), "") << "nothing to say";
  engine::SetFileFault(engine::FileStep::Open, EROFS);
  Overlord::Save();
  Frames(1);
  EXPECT_EQ(Notice().Shown(), "Progress cannot be saved: the data folder is read-only");
}

TEST(MenuNotice, TextIsWrappedAtSpacesWithinTheWidth) {
  // Without a font every letter is taken as 0.55 of the font size wide: 11
  // units at size 20, so six letters to 70 units.
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab cd", {"ab cd"}},
      {"abc defg hi", {"abc", "defg", "hi"}},
      {"  ab   c ", {"ab c"}},
      {"abcdefghij k", {"abcdefghij", "k"}},  // a word longer than a line has one of its own
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuNotice::Wrap(c.text, 20.0f, 70.0f), c.lines) << c.text;
}

}  // namespace
