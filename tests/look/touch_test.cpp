// Touch targets as laid out on a phone: every button of the menu, the
// level's display and its end menu is at least 44 CSS pixels on its shorter
// side, lies on the screen and overlaps no other button, upright and held
// sideways, at pixel ratios 2 and 3 — and again after the window turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/level_file.hpp"
#include "level/game_ui_controler.hpp"
#include "level/level_play_scene.hpp"
#include "look/screen_layout.hpp"
#include "menu/menu_scene.hpp"
#include "menu/world_panel.hpp"
#include "progress/catalogue.hpp"
#include "progress/overlord.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::IVec2;
using engine::Rect;
using engine::Vec2;

const std::string kContent = TILEPATH_CONTENT_DIR;

struct Phone {
  IVec2 css;
  float ratio;
  IVec2 Pixels() const {
    return {static_cast<int>(static_cast<float>(css.x) * ratio),
            static_cast<int>(static_cast<float>(css.y) * ratio)};
  }
  std::string Name() const {
    return std::to_string(css.x) + "x" + std::to_string(css.y) + " CSS at " +
           std::to_string(ratio).substr(0, 3);
  }
};

// A 390x844 phone upright and sideways at ratios 2 and 3, and the narrowest
// phone laid out for.
const Phone kPhones[] = {{{390, 844}, 2.0f}, {{390, 844}, 3.0f}, {{844, 390}, 2.0f},
                         {{844, 390}, 3.0f}, {{360, 780}, 3.0f}, {{780, 360}, 3.0f}};

class TouchTargets : public test::HeadlessEngine {
 protected:
  TouchTargets() {
    std::string error;
    auto list = tilepath::LoadCatalogue(kContent + "/catalogue.json", error);
    EXPECT_TRUE(list) << error;
    if (list) list_ = *list;
    // Some progress, so that the menu stays open.
    tilepath::Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    tilepath::Overlord::saveData->score = 20;
    tilepath::Overlord::saveData->unlockedWorlds = {0};
  }
  ~TouchTargets() override {
    tilepath::Overlord::saveData.reset();
    tilepath::Overlord::menuChangeData.reset();
    tilepath::WorldPanel::SetMovingPanels(0);
  }

  // Every button a finger can press now, checked on `phone`.
  void Check(const Phone& phone, const std::string& what, std::size_t least) {
    SCOPED_TRACE(what + " on " + phone.Name());
    ASSERT_EQ(platform_.ScreenSize(), phone.Pixels());
    const Vec2 screen(phone.Pixels());
    std::vector<std::pair<std::string, Rect>> buttons;
    float smallest = 1e9f;
    for (engine::Button* button : engine_.FindComponents<engine::Button>()) {
      if (!button->IsActiveAndEnabled()) continue;
      const Rect rect = button->GetComponent<engine::RectTransform>()->ScreenRect();
      const Vec2 css = tilepath::CssSize(rect, phone.ratio);
      const std::string name = button->GetObject().Name();
      smallest = std::min({smallest, css.x, css.y});
      EXPECT_GE(std::min(css.x, css.y), tilepath::kMinTouchCssPixels)
          << name << ": " << css.x << " by " << css.y;
      EXPECT_TRUE(rect.min.x >= -0.5f && rect.min.y >= -0.5f && rect.max.x <= screen.x + 0.5f &&
                  rect.max.y <= screen.y + 0.5f)
          << name << " off the screen";
      for (const auto& [other, otherRect] : buttons) {
        const bool apart = rect.max.x <= otherRect.min.x || otherRect.max.x <= rect.min.x ||
                           rect.max.y <= otherRect.min.y || otherRect.max.y <= rect.min.y;
        EXPECT_TRUE(apart) << name << " overlaps " << other;
      }
      buttons.emplace_back(name, rect);
    }
    EXPECT_GE(buttons.size(), least);
    RecordProperty("smallest button of " + what + " on " + phone.Name(), std::to_string(smallest));
  }

  void OpenLevel() {
    const auto& world = list_.worlds.front();
    const auto& level = world.levels.front();
    std::string error;
    file_ = *tilepath::LoadLevelFile(kContent + "/" + level.file, error);
    Open([&](engine::Scene& scene) {
      display_ = tilepath::BuildPlayableLevel(scene, file_, level, world, list_).display;
    });
    Frames(2);
  }

  tilepath::WorldList list_;
  tilepath::LevelFile file_;
  tilepath::GameUIControler* display_ = nullptr;
};

TEST_F(TouchTargets, TheMenuUprightAndSideways) {
  for (const Phone& phone : kPhones) {
    platform_.SetScreenSize(phone.Pixels());
    Open([&](engine::Scene& scene) { tilepath::BuildMenuScene(scene, list_); });
    Frames(2);
    // Five bar buttons and the twelve levels of the world on screen.
    Check(phone, "the menu", 17);
    // With the daily puzzle, its button too.
    Open([&](engine::Scene& scene) { tilepath::BuildMenuScene(scene, list_, 73); });
    Frames(2);
    Check(phone, "the menu with the daily puzzle", 18);
  }
}

TEST_F(TouchTargets, TheLevelsDisplayAndItsEndMenu) {
  for (const Phone& phone : kPhones) {
    platform_.SetScreenSize(phone.Pixels());
    OpenLevel();
    Check(phone, "the display", 2);
    display_->Disable();
    display_->ActivateEndMenu(2, 20, true, 0);
    Frames(40);
    Check(phone, "the end menu", 3);
  }
}

// The world panels are one layout width wide and a waiting panel stands one
// width to the side: whatever of it the screen would show beyond the panels'
// area lies under a curtain, upright on a wide screen and held sideways.
TEST_F(TouchTargets, AWorldPanelSlidingPastItsAreaIsCovered) {
  for (const IVec2 screen : {IVec2{1440, 1920}, IVec2{1080, 1920}, IVec2{1920, 1080}, IVec2{2520, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    platform_.SetScreenSize(screen);
    Open([&](engine::Scene& scene) { tilepath::BuildMenuScene(scene, list_); });
    Frames(2);
    const auto rectOf = [&](const std::string& name) {
      for (auto* rect : engine_.FindComponents<engine::RectTransform>()) {
        if (rect->GetObject().Name() == name) return rect->ScreenRect();
      }
      ADD_FAILURE() << "no " << name;
      return Rect{};
    };
    const Rect area = rectOf("World panels");
    const Rect left = rectOf("Left curtain");
    const Rect right = rectOf("Right curtain");
    const float unitsPerPixel = tilepath::CanvasSizeFor(screen).x / static_cast<float>(screen.x);
    EXPECT_NEAR(area.Size().x * unitsPerPixel, tilepath::kMenuWidth, 1.0f) << "one panel wide";
    EXPECT_LE(left.min.x, -area.Size().x) << "past a panel waiting on the left";
    EXPECT_NEAR(left.max.x, area.min.x, 0.5f);
    EXPECT_NEAR(right.min.x, area.max.x, 0.5f);
    EXPECT_GE(right.max.x, static_cast<float>(screen.x) + area.Size().x)
        << "past a panel waiting on the right";
    for (const Rect& curtain : {left, right}) {
      EXPECT_LE(curtain.min.y, area.min.y + 0.5f);
      EXPECT_GE(curtain.max.y, area.max.y - 0.5f);
    }
  }
}

TEST_F(TouchTargets, TheLayoutFollowsTheWindowWhenItTurns) {
  const Phone upright = kPhones[1];
  const Phone sideways = kPhones[3];
  platform_.SetScreenSize(upright.Pixels());
  Open([&](engine::Scene& scene) { tilepath::BuildMenuScene(scene, list_); });
  Frames(2);
  platform_.SetScreenSize(sideways.Pixels());
  Frames(1);
  Check(sideways, "the menu, turned", 17);
  platform_.SetScreenSize(upright.Pixels());
  OpenLevel();
  platform_.SetScreenSize(sideways.Pixels());
  Frames(1);
  Check(sideways, "the display, turned", 2);
}

}  // namespace
