/*
 * Builds the in-play display and the end menu by hand in a headless scene, drives them through
 * their public calls and checks texts, sign colours, button presses and played clips. The fixture
 * wires every widget into the two components and subscribes to the display's button stream, so a
 * click on either ends up in one list of presses. The end menu is driven in two steps:
 * ActivateEndMenu sets its signs and starting score, then AddPoints sends the newly earned signs
 * to the score.
 */
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "level/game_ui_controler.hpp"
#include "sound/sound_clips.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"

namespace {

using engine::Object;
using engine::Vec2;
using tilepath::ButtonType;
using tilepath::EndMenu;
using tilepath::GameButtonManager;
using tilepath::GameUIControler;

// The rect is placed on the parent's canvas in pixels, 100 x 100. The reference stays valid only
// as long as the scene keeps the object.
engine::Button& MakeButton(Object& parent, const std::string& name, Vec2 at) {
  Object& object = parent.GetScene().CreateObject(name, &parent);
  object.AddComponent<engine::RectTransform>().Place({0, 0}, {100, 100}, at);
  object.AddComponent<engine::Image>();
  return object.AddComponent<engine::Button>();
}

// The yellow set here is what the end menu tests expect on a newly earned star, since such a sign
// keeps its own colour; changing it means changing their expected colours.
engine::Image& MakeSign(Object& parent, const std::string& name, Vec2 at) {
  Object& object = parent.GetScene().CreateObject(name, &parent);
  object.AddComponent<engine::RectTransform>().Place({0, 0}, {80, 80}, at);
  auto& image = object.AddComponent<engine::Image>();
  image.colour = {1, 0.8f, 0.1f, 1};
  return image;
}

// The display and its end menu, laid out on a 1080 x 1920 canvas.
class HudTest : public test::HeadlessEngine {
 protected:
  void SetUp() override {
    platform_.SetScreenSize({1080, 1920});
    Open([this](engine::Scene& scene) {
      tilepath::AddSoundManager(scene.CreateObject("sound"));
      Object& canvas = scene.CreateObject("canvas");
      canvas.AddComponent<engine::Canvas>();
      hud_ = &canvas.AddComponent<GameUIControler>();
      auto& buttons = canvas.AddComponent<GameButtonManager>();
      // Kept apart from the manager's field so that a test can click the in-play restart button
      // directly.
      restart_ = &MakeButton(canvas, "restart", {100, 1800});
      buttons.restartBtn = restart_;
      buttons.backBtn = &MakeButton(canvas, "back", {250, 1800});
      hud_->gameButtonManager = &buttons;
      hud_->levelDataTxt = &scene.CreateObject("caption", &canvas).AddComponent<engine::Text>();
      hud_->moveCounterTxt = &scene.CreateObject("moves", &canvas).AddComponent<engine::Text>();
      hud_->budgetTxt = &scene.CreateObject("budget", &canvas).AddComponent<engine::Text>();
      for (int i = 0; i < 3; ++i) {
        hud_->signImages.emplace_back(
            &MakeSign(canvas, "hud-sign", {500.0f + 100.0f * static_cast<float>(i), 1800}));
      }

      Object& panel = scene.CreateObject("end menu", &canvas);
      panel.AddComponent<engine::RectTransform>().Stretch();
      end_ = &panel.AddComponent<EndMenu>();
      end_->signMoveSpeed = 1.0f;
      end_->restartBtn = &MakeButton(panel, "end-restart", {300, 500});
      end_->menuBtn = &MakeButton(panel, "end-menu", {500, 500});
      end_->nextBtn = &MakeButton(panel, "end-next", {700, 500});
      Object& score = scene.CreateObject("score", &panel);
      auto& scoreRect = score.AddComponent<engine::RectTransform>();
      scoreRect.Place({0, 0}, {200, 100}, {540, 1400});
      end_->scoreImg = &scoreRect;
      end_->scoreTxt = &score.AddComponent<engine::Text>();
      for (int i = 0; i < 3; ++i) {
        // The signs stand at x 340, 540 and 740 at height 900, the score at (540, 1400), so each
        // has a distance to fly before its point counts.
        end_->signs.emplace_back(
            &MakeSign(panel, "end-sign", {340.0f + 200.0f * static_cast<float>(i), 900}));
        end_->bestTags.emplace_back(&scene.CreateObject("best", &panel).AddComponent<engine::Text>());
      }
      // The menu starts inactive; tests call ActivateEndMenu before they use it.
      panel.SetActive(false);
      hud_->endMenu = end_;
    });
    // Subscribing has to wait until Open has run its callback, because hud_ is set there.
    subscription_ = hud_->uiButtonStream().Subscribe([this](const ButtonType& b) { pressed_.push_back(b); });
    Frames(1);
  }
  std::vector<bool> SignsShown() const {
    std::vector<bool> shown;
    for (const auto& sign : hud_->signImages) shown.push_back(sign->GetObject().ActiveSelf());
    return shown;
  }
  int Plays(const std::string& clip) { return test::PlayCount(platform_.Recorder(), clip); }

  // The scene owns these objects; the pointers are plain views that each SetUp replaces.
  GameUIControler* hud_ = nullptr;
  EndMenu* end_ = nullptr;
  engine::Button* restart_ = nullptr;
  engine::Subscription subscription_;
  std::vector<ButtonType> pressed_;
};

TEST_F(HudTest, CaptionAndMoveCounter) {
  hud_->SetUp(7, "Meadow");
  EXPECT_EQ(hud_->levelDataTxt->text, "Level 7");
  hud_->UpdateMovesCounter(4, 6, 3);
  EXPECT_EQ(hud_->moveCounterTxt->text, "Moves 4/6");
  EXPECT_EQ(hud_->budgetTxt->text, "within 6 moves") << "beside the three stars it keeps";
  hud_->UpdateMovesCounter(1, 1, 3);
  EXPECT_EQ(hud_->budgetTxt->text, "within 1 move");
  EXPECT_EQ(SignsShown(), (std::vector<bool>{true, true, true}));
  // A limit of -1 stands for none: the counter shows the infinity sign and the budget text says
  // so.
  hud_->UpdateMovesCounter(12, -1, 1);
  EXPECT_EQ(hud_->moveCounterTxt->text, "Moves 12/\u221e");
  EXPECT_EQ(hud_->budgetTxt->text, "no move limit");
  EXPECT_EQ(SignsShown(), (std::vector<bool>{true, false, false}));
  // Two stars are asked for after the previous call left one, and one is still shown.
  hud_->UpdateMovesCounter(13, 8, 2);
  EXPECT_EQ(SignsShown(), (std::vector<bool>{true, false, false})) << "a sign never comes back";
}

// The in-play restart and the end menu's restart both arrive as ButtonType::Restart, so a listener
// needs one subscription and can't tell which was clicked.
TEST_F(HudTest, BothRestartButtonsReachTheMergedStream) {
  restart_->Click();
  hud_->ActivateEndMenu(2, 120, true, 0);
  end_->restartBtn->Click();
  end_->menuBtn->Click();
  end_->nextBtn->Click();
  EXPECT_EQ(pressed_, (std::vector<ButtonType>{ButtonType::Restart, ButtonType::Restart, ButtonType::Menu,
                                               ButtonType::NextLvl}));
}

// A sign is grey when its star was earned both before and now, yellow when only now, and black
// when not earned now, even if an earlier play had it: 3 before and 1 gained gives grey, black,
// black.
TEST_F(HudTest, TheEndMenuColoursItsSignsAndCountsTheNewPointsIn) {
  // A grey sign (a star of an earlier play) is marked "best"; a black one is
  // a star missed this time.
  const struct {
    int before, gained;
    std::vector<engine::Vec4> colours;
    // Signs that fly to the score, one for each star above the earlier result: 1 before and 3
    // gained gives 2, while 3 before and 1 gained gives 0, not a negative number.
    int flights;
    std::vector<bool> best;
  } cases[] = {
      {0, 2, {{1, 0.8f, 0.1f, 1}, {1, 0.8f, 0.1f, 1}, EndMenu::kNotEarned}, 2, {false, false, false}},
      {1, 3, {EndMenu::kEarnedBefore, {1, 0.8f, 0.1f, 1}, {1, 0.8f, 0.1f, 1}}, 2, {true, false, false}},
      {3, 1, {EndMenu::kEarnedBefore, EndMenu::kNotEarned, EndMenu::kNotEarned}, 0, {true, false, false}},
      {2, 2, {EndMenu::kEarnedBefore, EndMenu::kEarnedBefore, EndMenu::kNotEarned}, 0, {true, true, false}},
      {3, 3, {EndMenu::kEarnedBefore, EndMenu::kEarnedBefore, EndMenu::kEarnedBefore}, 0, {true, true, true}},
  };
  for (const auto& c : cases) {
    SetUp();  // a fresh scene for each case
    // Plays are counted from here, so those of the previous case don't add to this one's.
    platform_.Recorder().ClearPlays();
    // The arguments run gained first and before last, the reverse of the table. The 120 is the
    // total without the new points, so it shows unchanged until AddPoints.
    hud_->ActivateEndMenu(c.gained, 120, false, c.before);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(end_->signs[i]->colour, c.colours[i]) << c.before << "->" << c.gained << " sign " << i;
      EXPECT_EQ(end_->bestTags[i]->GetObject().ActiveSelf(), c.best[i])
          << c.before << "->" << c.gained << " sign " << i;
    }
    EXPECT_EQ(end_->scoreTxt->text, "120");
    EXPECT_EQ(Plays("success"), 1);
    end_->AddPoints();
    // At 60 frames a second this is two seconds, enough for the flights to land; each adds one
    // point and plays one "slide" and one "ding".
    Frames(120);
    EXPECT_EQ(end_->Score(), 120 + c.flights);
    EXPECT_EQ(end_->scoreTxt->text, std::to_string(120 + c.flights));
    EXPECT_EQ(Plays("ding"), c.flights);
    EXPECT_EQ(Plays("slide"), c.flights);
  }
}

// The third argument says whether the next level is available. A refused click returns false and
// publishes nothing, so only the restart is heard.
TEST_F(HudTest, NextIsRefusedWhenTheNextLevelIsNotAvailable) {
  hud_->ActivateEndMenu(1, 100, false, 0);
  EXPECT_FALSE(end_->nextBtn->Click());
  EXPECT_TRUE(end_->restartBtn->Click());
  EXPECT_EQ(pressed_, (std::vector<ButtonType>{ButtonType::Restart}));
}

TEST_F(HudTest, ASignThatStartsAtTheScoreArrivesInTheFirstFrame) {
  hud_->ActivateEndMenu(1, 50, true, 0);
  // With no distance left to fly, the sign has to land inside AddPoints itself: no frame is run
  // before the checks, yet both clips have played in order and 50 has become 51.
  end_->signs[0]->GetObject().GetComponent<engine::RectTransform>()->SetPosition(end_->scoreImg->Position());
  // Opening the menu plays "success", which would otherwise be counted among the two plays
  // expected below.
  platform_.Recorder().ClearPlays();
  end_->AddPoints();
  ASSERT_EQ(platform_.Recorder().Plays().size(), 2u);
  EXPECT_EQ(platform_.Recorder().Plays()[0].clip, "slide");
  EXPECT_EQ(platform_.Recorder().Plays()[1].clip, "ding");
  EXPECT_EQ(end_->Score(), 51);
}

}  // namespace
