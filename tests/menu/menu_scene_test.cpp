// The menu scene end to end, headless: the real scene builder over a test
// catalogue of four worlds, level scenes that are empty markers, progress and
// preferences in a temporary data folder.
#include "menu/menu_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_scene.hpp"
#include "engine/audio.hpp"
#include "engine/button_focus.hpp"
#include "engine/files.hpp"
#include "generate/daily.hpp"
#include "look/biomes.hpp"
#include "look/screen_layout.hpp"
#include "menu/daily_screen.hpp"
#include "menu/menu_manager.hpp"
#include "menu/world_look.hpp"
#include "progress/daily_record.hpp"
#include "progress/overlord.hpp"
#include "progress/scene_transitor.hpp"
#include "sound/sound_clips.hpp"
#include "support/headless_engine.hpp"
#include "support/helpers.hpp"
#include "ui/toast.hpp"

namespace {

using engine::Vec2;
using tilepath::LevelButton;
using tilepath::LevelSaveData;
using tilepath::MenuManager;
using tilepath::MenuStateChangeData;
using tilepath::MenuUIManager;
using tilepath::Overlord;
using tilepath::WorldList;
using tilepath::WorldPanel;

// Drives the menu through its real builder and checks what the player would see, hear and find
// stored. A test first sets up the catalogue, the static progress in Overlord and the preferences,
// since the menu reads them as its scene opens; it then opens scene 0 and acts by clicks, touches
// or keys while Step advances the frames. The accessors look components up in the scene now open.
// Overlord's records and the count of moving panels are static and outlive an engine, so the
// fixture clears them, while the temporary folder carries files and preferences from one engine to
// the next.
constexpr int kWorlds = 4;

// World w unlocks at 30 w points; its level i (from 0) is scene 1 + 12 w + i
// and opens at 30 w + i points.
WorldList TestWorlds() {
  WorldList list;
  for (int w = 0; w < kWorlds; ++w) {
    tilepath::WorldData world;
    world.ID = w;
    world.Name = "World " + std::to_string(w);
    world.ScoreToUnlock = 30 * w;
    for (int i = 0; i < tilepath::kLevelsPerWorld; ++i) {
      tilepath::LevelData level;
      level.ID = i + 1;
      // Level scenes follow the menu at index 0 without gaps: world 0 has 1 to 12, world 3 has 37
      // to 48. Boot lists its marker scenes in the same order, so a SceneID is also the index that
      // ActiveSceneIndex reports.
      level.SceneID = 1 + w * tilepath::kLevelsPerWorld + i;
      level.pointsToUnlock = 30 * w + i;
      level.movesTo3 = 3;
      level.movesTo2 = 5;
      world.levels.push_back(level);
    }
    list.worlds.push_back(world);
  }
  return list;
}

// What the menu's pictures and plain rectangles paint at a screen point
// (text left out), composited as the renderer does: straight alpha, later
// objects over earlier ones, a refusing button's tint on what it holds. The
// camera's backdrop lies under everything.
struct Painted {
  engine::Vec3 colour{0.0f};
  // The picture on top there, nothing where an opaque rectangle covers it.
  const engine::Texture* topPicture = nullptr;
};

// The images drawn, in drawing order, with their rectangles on the screen.
struct DrawnImage {
  engine::Rect rect;
  engine::Vec4 colour;
  const engine::Texture* picture;
  float fillAmount;  // from the left
};

std::vector<DrawnImage> DrawnImages(const engine::Engine& engine) {
  std::vector<DrawnImage> drawn;
  const auto collect = [&](const engine::Object& object, engine::Vec4 tint, auto& self) -> void {
    if (!object.ActiveSelf()) return;
    if (const auto* button = object.GetComponent<engine::Button>();
        button && button->Enabled() && !button->interactable)
      tint = button->disabledTint;
    const auto* rect = object.GetComponent<engine::RectTransform>();
    const auto* image = object.GetComponent<engine::Image>();
    if (rect && image && image->Enabled()) {
      drawn.push_back({rect->ScreenRect(), image->colour * tint, image->picture.get(),
                       image->fill == engine::Image::Fill::Horizontal ? image->fillAmount : 1.0f});
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) self(object.Child(i), tint, self);
  };
  for (const engine::Canvas* canvas : engine::CanvasesInDrawOrder(engine))
    collect(canvas->GetObject(), engine::Vec4(1.0f), collect);
  return drawn;
}

Painted PaintAt(const std::vector<DrawnImage>& drawn, Vec2 point, engine::Vec3 backdrop) {
  Painted painted{backdrop};
  for (const DrawnImage& image : drawn) {
    const engine::Rect& r = image.rect;
    const Vec2 size = r.Size();
    if (!(size.x > 0.0f && size.y > 0.0f && point.x >= r.min.x && point.x < r.max.x && point.y >= r.min.y &&
          point.y < r.max.y))
      continue;
    const float across = (point.x - r.min.x) / size.x;
    const float up = (point.y - r.min.y) / size.y;
    if (across >= image.fillAmount) continue;
    engine::Vec4 c = image.colour;
    if (const engine::Texture* picture = image.picture) {
      const auto x =
          std::min(picture->Width() - 1, static_cast<int>(across * static_cast<float>(picture->Width())));
      const auto y = std::min(picture->Height() - 1,
                              static_cast<int>((1.0f - up) * static_cast<float>(picture->Height())));
      const std::uint8_t* texel =
          &picture->Pixels()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->Width()) +
                              static_cast<std::size_t>(x)) *
                             4];
      c *= engine::Vec4(texel[0], texel[1], texel[2], texel[3]) / 255.0f;
      if (c.a > 0.5f) painted.topPicture = picture;
    } else if (c.a > 0.9f) {
      painted.topPicture = nullptr;
    }
    painted.colour = painted.colour * (1.0f - c.a) + engine::Vec3(c.r, c.g, c.b) * c.a;
  }
  return painted;
}
Painted PaintAt(const engine::Engine& engine, Vec2 point, engine::Vec3 backdrop) {
  return PaintAt(DrawnImages(engine), point, backdrop);
}

// The share of the screen's pixels (sampled every `step` pixels) that the
// most common colour covers.
double LargestColourShare(const engine::Engine& engine, engine::IVec2 screen, engine::Vec3 backdrop,
                          int step) {
  const std::vector<DrawnImage> drawn = DrawnImages(engine);
  std::map<std::uint32_t, int> counts;
  int samples = 0;
  for (int y = 0; y < screen.y; y += step) {
    for (int x = 0; x < screen.x; x += step) {
      const engine::Vec3 c =
          PaintAt(drawn, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, backdrop).colour;
      const auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      };
      ++counts[byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b)];
      ++samples;
    }
  }
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  return static_cast<double>(most) / std::max(1, samples);
}

class MenuSceneTest : public ::testing::Test {
 protected:
  MenuSceneTest() : worlds_(TestWorlds()) {
    engine::SetLogEcho(false);
    engine::ClearLog();
    ResetRun();
  }
  ~MenuSceneTest() override {
    // The engine goes first because tearing down the scene makes panels that still move give their
    // counts back. Checked any earlier, the count would fail a test that ends in the middle of a
    // slide.
    engine_.reset();
    // Every movement has given its count back, however the test left the
    // menu.
    EXPECT_EQ(WorldPanel::MovingPanels(), 0);
    // The count is static: without this, one failing test would leave world changes blocked in the
    // tests after it.
    WorldPanel::SetMovingPanels(0);
    ResetRun();
  }
  // What a new run of the program starts from.
  static void ResetRun() {
    Overlord::saveData.reset();
    Overlord::menuChangeData.reset();
  }

  // A new engine over the test's data folder (the previous one goes first).
  void Boot(engine::IVec2 screen = {540, 960}) {
    engine_.reset();
    platform_ = std::make_unique<engine::HeadlessPlatform>(screen);
    engine_ =
        std::make_unique<engine::Engine>(*platform_, engine::EngineConfig{.dataFolder = folder_.Path()});
    std::vector<engine::SceneEntry> scenes{
        {"menu", [this](engine::Scene& s) { BuildMenuScene(s, worlds_, dailyScene_); }}};
    for (int i = 1; i <= kWorlds * tilepath::kLevelsPerWorld; ++i) {
      scenes.push_back({"level " + std::to_string(i), [](engine::Scene& s) { s.CreateObject("level"); }});
    }
    scenes.push_back({"daily", [](engine::Scene& s) { s.CreateObject("daily"); }});
    engine_->SetSceneList(std::move(scenes));
  }
  // Opens the menu (booting first when no engine runs) and runs its first
  // frame.
  void OpenMenu() {
    if (!engine_) Boot();
    engine_->OpenScene(0);
    Frames(1);
  }
  // A tap at the centre of `button` (down in one frame, up in the next).
  void Tap(const engine::Button& button) {
    const engine::Rect rect = button.GetComponent<engine::RectTransform>()->ScreenRect();
    platform_->InputAt(0).TouchDown(0, rect.Centre());
    platform_->InputAt(1).TouchUp(0, rect.Centre());
    Frames(3);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_->Step();
  }
  // Runs frames until no panel moves; the number of frames it took.
  int Settle(int limit = 300) {
    int frames = 0;
    while (WorldPanel::MovingPanels() > 0 && frames < limit) {
      engine_->Step();
      ++frames;
    }
    return frames;
  }
  void SetProgress(int score, std::vector<LevelSaveData> levels = {}, std::vector<int> unlocked = {0}) {
    Overlord::saveData = std::make_unique<tilepath::GameSaveData>();
    Overlord::saveData->score = score;
    Overlord::saveData->levelSaveDatas = std::move(levels);
    Overlord::saveData->unlockedWorlds = std::move(unlocked);
    // Every world unlocked in the menu was seen opening.
    Overlord::saveData->unlocksShown = Overlord::saveData->unlockedWorlds;
  }
  void Remember(int index) {
    if (!engine_) Boot();
    engine_->GetPrefs().SetInt(MenuManager::kActiveWorldPanelKey, index);
  }

  MenuManager& Manager() { return *engine_->FindComponent<MenuManager>(); }
  MenuUIManager& Ui() { return *Manager().uiManager; }
  WorldPanel& Panel(int i) { return *Manager().worldPanels[static_cast<std::size_t>(i)]; }
  LevelButton& Button(int world, int level) { return *Panel(world).lvlBtns[static_cast<std::size_t>(level)]; }
  bool Shown(int world) { return Panel(world).thePanel->ActiveSelf(); }
  Vec2 OffsetMin(int world) { return Panel(world).GetComponent<engine::RectTransform>()->offsetMin; }
  Vec2 OffsetMax(int world) { return Panel(world).GetComponent<engine::RectTransform>()->offsetMax; }
  int RememberedIndex() { return engine_->GetPrefs().GetInt(MenuManager::kActiveWorldPanelKey, -1); }
  int Plays(const std::string& clip) { return test::PlayCount(platform_->Recorder(), clip); }
  tilepath::GameSaveData SavedFile() {
    const auto bytes = engine::ReadFile(folder_.File(Overlord::kFileName));
    EXPECT_TRUE(bytes) << bytes.error().message;
    std::string error;
    const auto data = tilepath::DecodeSaveData(bytes.value_or(""), error);
    EXPECT_TRUE(data.has_value()) << error;
    return data.value_or(tilepath::GameSaveData{});
  }
  // The transitor's cover, or -1 when there is no transitor.
  float Cover() {
    const tilepath::SceneTransitor* transitor = tilepath::SceneTransitor::instance();
    return transitor ? transitor->transitionImg->colour.a : -1.0f;
  }

  WorldList worlds_;
  test::TempFolder folder_;
  std::unique_ptr<engine::HeadlessPlatform> platform_;
  std::unique_ptr<engine::Engine> engine_;
  std::int32_t dailyScene_ = -1;  // the menu's daily scene; none by default
};

TEST_F(MenuSceneTest, TheRememberedWorldIsHomeAndTheOthersWaitOffScreenOnEitherSide) {
  // The waiting places are one layout width away whatever the screen's width.
  for (const engine::IVec2 screen :
       {engine::IVec2{540, 960}, engine::IVec2{720, 1280}, engine::IVec2{1920, 1080}}) {
    SCOPED_TRACE(screen.x);
    Boot(screen);
    Remember(2);
    OpenMenu();
    EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 2);
    for (int w = 0; w < kWorlds; ++w) {
      // Both offsets carry the same shift, so a waiting panel is moved without being resized. The
      // 1080 is in layout units, which is why one number fits screens 540, 720 and 1920 pixels
      // wide.
      const float x = w < 2 ? -1080.0f : w == 2 ? 0.0f : 1080.0f;
      EXPECT_EQ(OffsetMin(w), Vec2(x, 0.0f)) << "world " << w;
      EXPECT_EQ(OffsetMax(w), Vec2(x, 0.0f)) << "world " << w;
      EXPECT_EQ(Shown(w), w == 2) << "world " << w;
    }
  }
}

TEST_F(MenuSceneTest, AStoredIndexOutsideThePanelsIsClampedIntoThem) {
  // The valid indices are 0 to 3. The stored 4 is the nearest value above them and catches a bound
  // that is off by one.
  const struct {
    int stored;
    int shown;
  } cases[] = {{9, kWorlds - 1}, {kWorlds, kWorlds - 1}, {-2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ResetRun();
    Boot();
    Remember(c.stored);
    OpenMenu();
    EXPECT_EQ(Manager().ActiveWorldPanelIndex(), c.shown);
    for (int w = 0; w < kWorlds; ++w) EXPECT_EQ(Shown(w), w == c.shown) << "world " << w;
    EXPECT_EQ(OffsetMax(c.shown), Vec2(0.0f));
  }
}

TEST_F(MenuSceneTest, AnArrowSlidesBothPanelsAndASecondChangeWaitsForThemToArrive) {
  // moveSpeed 3 times the width in pixels: 1080 units take 1080 / (3 W) s.
  for (const int width : {540, 1080}) {
    SCOPED_TRACE(width);
    // Arrows alone store no index, so the second width starts on world 0 again although both
    // passes share the data folder.
    ResetRun();
    Boot({width, width * 16 / 9});
    OpenMenu();
    platform_->Recorder().ClearPlays();
    ASSERT_TRUE(Ui().rightBtn->Click());
    EXPECT_EQ(WorldPanel::MovingPanels(), 2);
    EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 1);
    EXPECT_TRUE(Shown(1)) << "the incoming panel shows from the start";
    EXPECT_EQ(Plays("slide"), 1);

    Frames(5);
    // A change asked for while the count is above 0 is dropped, not queued: the index and the
    // number of slide sounds stay as they were, and world 1 is still the one that arrives.
    Ui().rightBtn->Click();
    EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 1) << "dropped while both panels move";
    EXPECT_EQ(Plays("slide"), 1);

    // The 5 frames already run belong to the slide. At 540 pixels it takes 1080 / 1620 = 0.667 s,
    // or 40 frames; at 1080 pixels 1080 / 3240 = 0.333 s, or 20. The tolerance of one frame covers
    // rounding to whole frames.
    const int frames = 5 + Settle();
    const float seconds = 1080.0f / (3.0f * static_cast<float>(width));
    EXPECT_NEAR(frames, seconds * 60.0f, 1.0f);
    EXPECT_EQ(OffsetMax(0), Vec2(-1080.0f, 0.0f));
    EXPECT_EQ(OffsetMin(0), Vec2(-1080.0f, 0.0f));
    EXPECT_FALSE(Shown(0)) << "hidden once it arrived";
    EXPECT_EQ(OffsetMax(1), Vec2(0.0f));
    EXPECT_EQ(OffsetMin(1), Vec2(0.0f));

    ASSERT_TRUE(Ui().rightBtn->Click());
    EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 2) << "accepted once they arrived";
    Settle();
    ASSERT_TRUE(Ui().leftBtn->Click());
    EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 1);
    Settle();
    EXPECT_EQ(OffsetMax(2), Vec2(1080.0f, 0.0f)) << "the left arrow sends the shown world to the right";
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(2));
  }
}

TEST_F(MenuSceneTest, ASidewaysSlideOfTheFingerChangesTheWorld) {
  OpenMenu();
  // The swipes are fractions of the running input manager's own threshold. Two steps of 0.6 make
  // 1.2 thresholds and change the world though neither reaches it alone, so the movement is summed
  // over the touch; 0.5 falls short.
  const float threshold = Manager().inputManager->slideTreshold;
  ASSERT_GT(threshold, 1.0f);
  // Leftwards: the next world.
  // Below the level buttons, so that no tap lands on one.
  platform_->Swipe({400, 20}, {{-threshold * 0.6f, 0}, {-threshold * 0.6f, 0}, {-10, 0}});
  Frames(4);
  EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 1);
  // The panels must be at rest before the short swipe: while they move any change is dropped, and
  // an unchanged index would prove nothing about the threshold.
  Settle();
  // A short slide does nothing; a rightwards one brings back the previous.
  platform_->Swipe({100, 20}, {{threshold * 0.5f, 0}});
  Frames(4);
  EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 1);
  platform_->Swipe({100, 20}, {{threshold * 0.6f, 5}, {threshold * 0.6f, 5}});
  Frames(4);
  EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 0);
  Settle();
}

TEST_F(MenuSceneTest, NothingHappensBeyondTheFirstAndTheLastWorld) {
  const struct {
    int start;
    bool left;
  } cases[] = {{0, true}, {kWorlds - 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    ResetRun();
    Boot();
    Remember(c.start);
    OpenMenu();
    platform_->Recorder().ClearPlays();
    // The arrow still takes the click at either end. It is the change of world that comes to
    // nothing: index, count, sound and the panel's place all stay.
    ASSERT_TRUE((c.left ? Ui().leftBtn : Ui().rightBtn)->Click());
    EXPECT_EQ(Manager().ActiveWorldPanelIndex(), c.start);
    EXPECT_EQ(WorldPanel::MovingPanels(), 0);
    EXPECT_EQ(Plays("slide"), 0);
    Frames(2);
    EXPECT_EQ(OffsetMax(c.start), Vec2(0.0f));
  }
}

TEST_F(MenuSceneTest, AMovementCutShortGivesItsCountBack) {
  // Both movements started again before they arrive: the stopped ones give
  // their counts back.
  OpenMenu();
  Ui().rightBtn->Click();
  Frames(10);
  // Calling the panels directly bypasses the manager, whose index stays 1. That is why the right
  // arrow further down leads to world 2.
  Panel(0).Activate(false, true);
  Panel(1).Activate(true, true);
  // Two, not four: each stopped movement took its own count with it. A count left behind would
  // never fall to 0, and every later change of world would be dropped.
  EXPECT_EQ(WorldPanel::MovingPanels(), 2);
  Settle();
  EXPECT_EQ(WorldPanel::MovingPanels(), 0);
  EXPECT_EQ(OffsetMax(0), Vec2(-1080.0f, 0.0f));
  EXPECT_EQ(OffsetMax(1), Vec2(0.0f));
  EXPECT_TRUE(Ui().rightBtn->Click()) << "the next change is accepted";
  EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 2);

  // The menu left in the middle of a change.
  Frames(10);
  ASSERT_EQ(WorldPanel::MovingPanels(), 2);
  // Opened directly, not through a level button or an exit, so the panels are destroyed in
  // mid-slide and no index is stored on the way.
  engine_->OpenScene(5);
  EXPECT_EQ(WorldPanel::MovingPanels(), 0);
  // Back in the menu, world changes are accepted.
  OpenMenu();
  EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 0) << "the index was not remembered on this way out";
  Ui().rightBtn->Click();
  EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 1);
  Settle();
}

TEST_F(MenuSceneTest, LevelButtonsShowNumberPointsAndLockAgainstTheTotalScore) {
  // Level 7 of world 0 (position 6) with 2 points needs 10.
  worlds_.worlds[0].levels[6].pointsToUnlock = 10;
  // A score equal to the need is enough: 10 opens the level and 9 does not.
  const struct {
    int score;
    bool locked;
  } cases[] = {{40, false}, {9, true}, {10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    ResetRun();
    // World 1 has a record for the same level number with 3 points. Were records matched by level
    // alone, it could leave the third mark standing on world 0's button.
    SetProgress(c.score, {{0, 7, 2}, {1, 7, 3}});
    Boot();
    OpenMenu();
    LevelButton& button = Button(0, 6);
    EXPECT_EQ(button.levelNoTxt->text, "7");
    EXPECT_TRUE(button.pointImgs[0] && button.pointImgs[1]);
    EXPECT_FALSE(button.pointImgs[2]) << "the mark of the point not earned is gone";
    // Its empty star stays, unless the lock says what the level needs.
    EXPECT_EQ(button.emptyStars->ActiveSelf(), !c.locked);
    EXPECT_EQ(static_cast<bool>(button.lockedPanel), c.locked);
    EXPECT_EQ(button.GetComponent<engine::Button>()->Click(), !c.locked);
    if (c.locked) {
      EXPECT_TRUE(button.lockedPanel->ActiveSelf());
      EXPECT_EQ(button.scoreToUnlockTxt->text, "10");
      Frames(60);
      EXPECT_EQ(engine_->ActiveSceneIndex(), 0) << "a locked level does not start";
    }
  }
  // Without a record a level has no marks left; the records of another world
  // do not count.
  LevelButton& none = Button(0, 0);
  for (const auto& mark : none.pointImgs) EXPECT_FALSE(mark);
}

TEST_F(MenuSceneTest, ALevelButtonStartsItsSceneAndTheMenuRemembersTheWorld) {
  SetProgress(99, {}, {0, 1});
  Remember(1);
  OpenMenu();
  platform_->Recorder().ClearPlays();
  // Level 5 of world 1: position 4, ID 5, scene 17.
  ASSERT_TRUE(Button(1, 4).GetComponent<engine::Button>()->Click());
  EXPECT_EQ(RememberedIndex(), 1);
  EXPECT_EQ(Plays("button"), 1);
  ASSERT_NE(tilepath::SceneTransitor::instance(), nullptr);
  EXPECT_TRUE(tilepath::SceneTransitor::instance()->IsLoading()) << "with the fade";
  // The scene does not change at the click, because the transitor fades first; 90 frames, or 1.5
  // s, leave it time to finish.
  Frames(90);
  EXPECT_EQ(engine_->ActiveSceneIndex(), 17);
  // A tap through the pointer does the same: back in the menu, tap level 1
  // (scene 13).
  OpenMenu();
  // The index stored by the first click brings world 1 back on screen. On any other panel the
  // button's rect would lie off screen and the tap would miss it.
  const engine::Rect rect = Button(1, 0).GetComponent<engine::RectTransform>()->ScreenRect();
  platform_->InputAt(0).TouchDown(0, rect.Centre());
  platform_->InputAt(1).TouchUp(0, rect.Centre());
  Frames(90);
  EXPECT_EQ(engine_->ActiveSceneIndex(), 13);
}

// Every level button on the screen, under the bar upright and beside it
// sideways, clear of the Create row, and a finger's size, on every shape;
// short upright screens (9:16) shrink the grid to fit.
TEST_F(MenuSceneTest, TheLevelButtonsFitEveryScreenClearOfTheCreateRow) {
  const int editorBefore = tilepath::EditorScenes::editor;
  tilepath::EditorScenes::editor = 1;  // any scene: the menu then has its Create row
  for (const engine::IVec2 screen :
       {engine::IVec2{360, 640}, engine::IVec2{1080, 1920}, engine::IVec2{390, 844}, engine::IVec2{844, 390},
        engine::IVec2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    ResetRun();
    Boot(screen);
    OpenMenu();
    const auto rectOf = [](const engine::Component& c) {
      return c.GetComponent<engine::RectTransform>()->ScreenRect();
    };
    const engine::Rect create = rectOf(*engine_->FindComponent<tilepath::EditorEntry>());
    const engine::Rect mine = rectOf(*engine_->FindComponent<tilepath::MyLevelsPanel>()->opener);
    const engine::Rect bar = rectOf(*Ui().GetComponent<engine::RectTransform>());
    const engine::Rect title = rectOf(*Panel(0).title->GetComponent<engine::RectTransform>());
    const auto apart = [](const engine::Rect& a, const engine::Rect& b) {
      return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
    };
    const float finger = 40.0f * static_cast<float>(std::min(screen.x, screen.y)) / 390.0f;
    EXPECT_TRUE(apart(title, bar)) << "the title is under or beside the bar";
    for (int i = 0; i < tilepath::kLevelsPerWorld; ++i) {
      SCOPED_TRACE(i);
      const engine::Rect r = rectOf(Button(0, i));
      EXPECT_GE(r.min.x, 0.0f);
      EXPECT_GE(r.min.y, 0.0f);
      EXPECT_LE(r.max.x, static_cast<float>(screen.x));
      EXPECT_LE(r.max.y, static_cast<float>(screen.y));
      EXPECT_GE(std::min(r.Size().x, r.Size().y), finger);
      EXPECT_TRUE(apart(r, bar));
      EXPECT_TRUE(apart(r, create));
      EXPECT_TRUE(apart(r, mine));
      EXPECT_TRUE(apart(r, title));
    }
  }
  tilepath::EditorScenes::editor = editorBefore;
}

// Today in the daily tests: a Wednesday.
const std::int32_t kToday = static_cast<std::int32_t>(tilepath::DayNumber({2027, 1, 6}));

TEST_F(MenuSceneTest, TheDailyButtonOpensTheDailyScreenWhoseDaysPlayByATap) {
  // Without a daily scene there is no button.
  OpenMenu();
  EXPECT_FALSE(Ui().dailyBtn);
  EXPECT_FALSE(Manager().dailyScreen);
  dailyScene_ = kWorlds * tilepath::kLevelsPerWorld + 1;
  // Yesterday three stars, the day before two, a week ago one: a streak of
  // two, today still to play.
  tilepath::DailyRecord record;
  tilepath::RecordDaily(record, kToday - 7, 1, 20);
  tilepath::RecordDaily(record, kToday - 2, 2, 9);
  tilepath::RecordDaily(record, kToday - 1, 3, 7);
  std::string error;
  ASSERT_TRUE(tilepath::SaveDailyRecord(folder_.File(tilepath::kDailyFileName), record, error)) << error;
  // What the daily scene is handed, two days ago's level (made afresh here).
  const tilepath::CalendarDate twoDaysAgo = tilepath::DateOfDay(kToday - 2);
  const auto expected = tilepath::GenerateDaily(twoDaysAgo, error);
  ASSERT_TRUE(expected) << error;
  for (const engine::IVec2 screen : {engine::IVec2{390, 844}, engine::IVec2{844, 390},
                                     engine::IVec2{360, 640}, engine::IVec2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    SetProgress(99);
    Boot(screen);
    OpenMenu();
    ASSERT_TRUE(Ui().dailyBtn);
    tilepath::DailyScreen& daily = *Manager().dailyScreen;
    daily.today = kToday;
    std::optional<tilepath::DailyLevel> handed;
    daily.play = [&handed](const tilepath::DailyLevel& level) { handed = level; };
    Tap(*Ui().dailyBtn);
    ASSERT_TRUE(daily.IsOpen());
    EXPECT_EQ(engine_->ActiveSceneIndex(), 0);
    EXPECT_EQ(daily.streakTxt->text, "Streak: 2 days");
    EXPECT_EQ(daily.todayLine->GetText(), "Today's puzzle is waiting");
    EXPECT_FALSE(daily.shareBtn->GetObject().ActiveInHierarchy());
    // The calendar: the last 30 days, today last, with their stars.
    EXPECT_EQ(daily.dayStars[29]->StarCount(), 0);
    EXPECT_EQ(daily.dayStars[28]->StarCount(), 3);
    EXPECT_EQ(daily.dayStars[27]->StarCount(), 2);
    EXPECT_EQ(daily.dayStars[22]->StarCount(), 1);
    EXPECT_EQ(daily.dayLabels[29]->text, "6");
    EXPECT_EQ(daily.dayLabels[0]->text, "8");  // 2026-12-08
    // Every button on the screen, none under another, a finger's size.
    std::vector<engine::Rect> rects;
    for (const auto& button : daily.dayBtns)
      rects.push_back(button->GetComponent<engine::RectTransform>()->ScreenRect());
    // (Share only once today is played.)
    for (engine::Button* button : {daily.playBtn.Get(), daily.backBtn.Get()})
      rects.push_back(button->GetComponent<engine::RectTransform>()->ScreenRect());
    const float finger = 40.0f * static_cast<float>(std::min(screen.x, screen.y)) / 390.0f;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_GE(rects[i].min.x, 0.0f) << i;
      EXPECT_GE(rects[i].min.y, 0.0f) << i;
      EXPECT_LE(rects[i].max.x, static_cast<float>(screen.x)) << i;
      EXPECT_LE(rects[i].max.y, static_cast<float>(screen.y)) << i;
      EXPECT_GE(std::min(rects[i].Size().x, rects[i].Size().y), finger) << i;
      for (std::size_t j = 0; j < i; ++j) {
        const bool apart = rects[i].max.x <= rects[j].min.x || rects[j].max.x <= rects[i].min.x ||
                           rects[i].max.y <= rects[j].min.y || rects[j].max.y <= rects[i].min.y;
        EXPECT_TRUE(apart) << i << " over " << j;
      }
    }
    // Today's level is being made, a step a frame, from the opening.
    EXPECT_EQ(daily.Searching(), kToday);
    // Two days ago: "Thinking…" while its level is made, then its scene.
    Tap(*daily.dayBtns[27]);
    EXPECT_TRUE(daily.Thinking());
    EXPECT_EQ(daily.Searching(), kToday - 2);
    int frames = 0;
    while (engine_->ActiveSceneIndex() != dailyScene_ && frames < 2000) {
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(engine_->ActiveSceneIndex(), dailyScene_);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->plan.date, twoDaysAgo);
    EXPECT_EQ(tilepath::DailyLevelText(*handed), tilepath::DailyLevelText(*expected));
  }
}

// The daily screen from the keyboard: the arrows go from button to button as
// they stand on the screen, upright and sideways; Enter or Space presses the
// one marked by the rim.
TEST_F(MenuSceneTest, TheDailyScreensButtonsAndDaysAreChosenWithTheArrowsAndPressedWithEnterOrSpace) {
  dailyScene_ = kWorlds * tilepath::kLevelsPerWorld + 1;
  using engine::Key;
  for (const engine::IVec2 screen : {engine::IVec2{390, 844}, engine::IVec2{844, 390}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    SetProgress(99);
    Boot(screen);
    OpenMenu();
    tilepath::DailyScreen& daily = *Manager().dailyScreen;
    daily.today = kToday;
    Tap(*Ui().dailyBtn);
    ASSERT_TRUE(daily.IsOpen());
    auto* focus = daily.GetComponent<engine::ButtonFocus>();
    ASSERT_TRUE(focus && focus->highlight);
    const engine::Object& rim = focus->highlight->GetObject();
    EXPECT_EQ(focus->Focused(), -1) << "nothing chosen before a key";
    EXPECT_FALSE(rim.ActiveSelf());
    auto press = [&](Key key) {
      platform_->PressKey(key);
      Frames(2);
    };
    auto centre = [&](int index) {
      return focus->buttons[static_cast<std::size_t>(index)]
          ->GetComponent<engine::RectTransform>()
          ->ScreenRect()
          .Centre();
    };
    // From nothing, Space chooses the first button, Play.
    press(Key::Space);
    ASSERT_EQ(focus->Focused(), 0);
    // Each arrow goes to a button that way (the screen's y grows upwards),
    // never to Share, hidden until today is played; the rim goes round it.
    const struct {
      Key key;
      engine::Vec2 way;
    } arrows[] = {{Key::Down, {0, -1}}, {Key::Right, {1, 0}}, {Key::Down, {0, -1}}, {Key::Right, {1, 0}},
                  {Key::Down, {0, -1}}, {Key::Left, {-1, 0}}, {Key::Up, {0, 1}},    {Key::Right, {1, 0}},
                  {Key::Down, {0, -1}}, {Key::Down, {0, -1}}, {Key::Left, {-1, 0}}, {Key::Up, {0, 1}}};
    int moved = 0;
    for (const auto& arrow : arrows) {
      const int before = focus->Focused();
      const engine::Vec2 from = centre(before);
      press(arrow.key);
      const int after = focus->Focused();
      ASSERT_GE(after, 0);
      EXPECT_NE(after, 1) << "Share is hidden";
      if (after != before) {
        ++moved;
        const engine::Vec2 to = centre(after) - from;
        EXPECT_GT(to.x * arrow.way.x + to.y * arrow.way.y, 0.0f) << before << " to " << after;
      }
      const engine::Rect button = focus->buttons[static_cast<std::size_t>(after)]
                                      ->GetComponent<engine::RectTransform>()
                                      ->ScreenRect();
      const engine::Rect around = focus->highlight->ScreenRect();
      ASSERT_TRUE(rim.ActiveSelf());
      EXPECT_LT(around.min.x, button.min.x);
      EXPECT_GT(around.max.x, button.max.x);
      EXPECT_LT(around.min.y, button.min.y);
      EXPECT_GT(around.max.y, button.max.y);
      EXPECT_NEAR(around.Centre().x, button.Centre().x, 0.5f);
      EXPECT_NEAR(around.Centre().y, button.Centre().y, 0.5f);
    }
    EXPECT_GE(moved, 8);
    // Into the calendar, then Enter plays the day chosen.
    for (int i = 0; i < 6 && focus->Focused() < 3; ++i) press(screen.x < screen.y ? Key::Down : Key::Right);
    const int chosen = focus->Focused() - 3;
    ASSERT_GE(chosen, 0);
    ASSERT_LT(chosen, 29) << "a day before today";
    press(Key::Enter);
    EXPECT_TRUE(daily.Thinking());
    EXPECT_EQ(daily.Searching(), daily.DayOf(static_cast<std::size_t>(chosen)));
    press(Key::Escape);
    EXPECT_FALSE(daily.IsOpen());
  }
}

TEST_F(MenuSceneTest, TheDailyScreenSharesTodaysResultAndSaysHow) {
  dailyScene_ = kWorlds * tilepath::kLevelsPerWorld + 1;
  tilepath::DailyRecord record;
  tilepath::RecordDaily(record, kToday, 2, 11);
  std::string error;
  ASSERT_TRUE(tilepath::SaveDailyRecord(folder_.File(tilepath::kDailyFileName), record, error)) << error;
  const auto today = tilepath::GenerateDaily(tilepath::DateOfDay(kToday), error);
  ASSERT_TRUE(today) << error;
  const std::string line = tilepath::DailyShareLine(tilepath::DateOfDay(kToday), 2, 11, today->level.optimum);
  SetProgress(99);
  Boot({390, 844});
  OpenMenu();
  tilepath::DailyScreen& daily = *Manager().dailyScreen;
  daily.today = kToday;
  Tap(*Ui().dailyBtn);
  EXPECT_EQ(daily.streakTxt->text, "Streak: 1 day");
  EXPECT_EQ(daily.todayLine->GetText(), "Today \u2605\u2605 in 11 moves");
  ASSERT_TRUE(daily.shareBtn->GetObject().ActiveInHierarchy());
  // A tap while today's level (its par) is still being made says so and
  // shares nothing.
  Tap(*daily.shareBtn);
  EXPECT_TRUE(platform_->Shared().empty());
  for (int frames = 0; daily.Searching() && frames < 2000; ++frames) Frames(1);
  ASSERT_EQ(daily.ShareLine(), line);
  const struct {
    engine::ShareResult result;
    std::string says;
  } cases[] = {{engine::ShareResult::Clipboard, tilepath::DailyScreen::kCopiedText},
               {engine::ShareResult::Failed, tilepath::DailyScreen::kShareFailedText},
               {engine::ShareResult::Sheet, ""}};
  for (const auto& each : cases) {
    platform_->SetShareResult(each.result);
    Frames(200);  // the last confirmation has gone
    Tap(*daily.shareBtn);
    EXPECT_EQ(platform_->Shared().back(), line);
    EXPECT_EQ(daily.toast->Shown(), each.says);
  }
  EXPECT_EQ(platform_->Shared().size(), 3u);
  EXPECT_EQ(engine_->ActiveSceneIndex(), 0);
  // Back closes the screen; the menu is as it was.
  Tap(*daily.backBtn);
  EXPECT_FALSE(daily.IsOpen());
}

TEST_F(MenuSceneTest, OnlyThePanelOnScreenRunsTheGainHooksFromTheOldestRecord) {
  // Level 5 of worlds 0 and 1 went from 1 to 3 points; world 0's level 5 was
  // completed twice (1 then 2 before this visit).
  SetProgress(103, {{0, 5, 3}, {1, 5, 3}, {0, 6, 2}});
  Overlord::menuChangeData = std::make_unique<MenuStateChangeData>(99);
  // The points here are those held before each completion, oldest first. Level 5 of world 0 went
  // from 1 to 3, so marks 1 and 2 count as gained; going by its later record, with 2 points, would
  // give mark 2 alone.
  Overlord::menuChangeData->levelSaveDatas = {{0, 5, 1}, {1, 5, 1}, {0, 5, 2}};
  OpenMenu();
  const LevelButton& gained = Button(0, 4);
  ASSERT_EQ(gained.GainedPoints().size(), 2u);
  EXPECT_EQ(gained.GainedPoints()[0].Get(), gained.pointImgs[1].Get());
  EXPECT_EQ(gained.GainedPoints()[1].Get(), gained.pointImgs[2].Get());
  EXPECT_TRUE(Button(0, 5).GainedPoints().empty()) << "no record of a change: unchanged";
  EXPECT_TRUE(Button(1, 4).GainedPoints().empty()) << "a panel off-screen shows no change";
}

TEST_F(MenuSceneTest, TheCompletionBarWaitsHalfASecondThenFillsToTheNewScore) {
  SetProgress(105);
  Overlord::menuChangeData = std::make_unique<MenuStateChangeData>(99);
  OpenMenu();
  MenuUIManager& ui = Ui();
  // The share is taken of 216 points and cut to whole percents: 99 / 216 = 0.458 shows 45% and 105
  // / 216 = 0.486 shows 48%, where rounding to the nearest would show 46% and 49%.
  const float from = 99.0f / 216.0f;
  const float to = 105.0f / 216.0f;
  EXPECT_EQ(ui.scoreTxt->text, "105");
  // OpenMenu has already run the frame at t = 0, so 29 more stop one frame short of the half
  // second.
  Frames(29);  // up to t = 29/60 s
  EXPECT_EQ(ui.completionFillImg->fillAmount, from);
  EXPECT_EQ(ui.completionTextWhite->text, "45%");
  EXPECT_EQ(ui.completionTextBlack->text, "45%");
  Frames(1);  // t = 0.5 s: the first step
  const float step = ui.completionBarSpeed / 60.0f;
  EXPECT_NEAR(ui.completionFillImg->fillAmount, from + step, 1e-5f);
  Frames(1);
  EXPECT_NEAR(ui.completionFillImg->fillAmount, from + 2.0f * step, 1e-5f);
  Frames(120);
  // The gap of 6 / 216, about 0.028, need not be a whole number of steps, so the last step has to
  // stop at the target for this exact comparison to hold.
  EXPECT_EQ(ui.completionFillImg->fillAmount, to) << "ends exactly at the target";
  EXPECT_EQ(ui.completionTextWhite->text, "48%");
  EXPECT_EQ(ui.completionTextBlack->text, "48%");
  EXPECT_EQ(ui.RunningTaskCount(), 0u);
  EXPECT_FALSE(Overlord::menuChangeData) << "the change record is consumed";

  // The next visit without a new completion shows no change.
  OpenMenu();
  EXPECT_EQ(Ui().completionFillImg->fillAmount, to);
  EXPECT_EQ(Ui().RunningTaskCount(), 0u);
}

TEST_F(MenuSceneTest, TheCompletionShareIsShownRoundedDownAndOnlyEverRises) {
  const struct {
    int score, previous;
    const char* text;
    float fill;
  } cases[] = {
      {99, 99, "45%", 99.0f / 216.0f},
      {216, 216, "100%", 1.0f},
      {0, 0, "0%", 0.0f},
      {100, 120, "55%", 120.0f / 216.0f},  // a lower score does not empty the bar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    ResetRun();
    SetProgress(c.score);
    // Rows with equal numbers leave the change record unset and so cover a visit with nothing new.
    // In the last row the text shows the true score of 100 while the bar keeps 120 / 216, or 55%.
    if (c.previous != c.score) Overlord::menuChangeData = std::make_unique<MenuStateChangeData>(c.previous);
    Boot();
    OpenMenu();
    Frames(90);
    EXPECT_EQ(Ui().scoreTxt->text, std::to_string(c.score));
    EXPECT_EQ(Ui().completionTextWhite->text, c.text);
    EXPECT_EQ(Ui().completionTextBlack->text, c.text);
    EXPECT_EQ(Ui().completionFillImg->fillAmount, c.fill);
  }
}

TEST_F(MenuSceneTest, TheSoundButtonSwitchesTheSoundAndItsPicture) {
  Boot();
  // Stored before the menu opens, so the bar starts switched off and the first click turns the
  // sound on.
  engine_->GetPrefs().SetFloat("Volume", 0.0f);
  OpenMenu();
  MenuUIManager& ui = Ui();
  EXPECT_EQ(ui.soundBtnRenderer->picture, ui.soundBtnOff);
  ASSERT_NE(ui.soundBtnOn, ui.soundBtnOff);
  platform_->Recorder().ClearPlays();

  ui.soundBtn->Click();
  EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
  EXPECT_EQ(engine_->GetPrefs().GetFloat("Volume", -1.0f), 1.0f);
  EXPECT_EQ(ui.soundBtnRenderer->picture, ui.soundBtnOn);
  EXPECT_EQ(Plays("button"), 1) << "the click sounds under the new volume";

  ui.soundBtn->Click();
  EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
  EXPECT_EQ(engine_->GetPrefs().GetFloat("Volume", -1.0f), 0.0f);
  EXPECT_EQ(ui.soundBtnRenderer->picture, ui.soundBtnOff);
  // Still the one play from the first click: the volume is already 0 when the second click would
  // sound.
  EXPECT_EQ(Plays("button"), 1);
  EXPECT_FALSE(engine_->QuitRequested());
}

// What a world's panel shows of its opening at one moment.
struct OpeningState {
  bool lock = false;    // the lock overlay is shown
  bool halves = false;  // the padlock lies broken in two
  float lookX = 0.0f;   // where the look stands
  float titleAlpha = 0.0f;
  std::vector<float> buttonScales;
};

TEST_F(MenuSceneTest, UnlockingAWorldOpensItBeforeThePlayersEyesInItsOrder) {
  SetProgress(99, {}, {0});
  Boot();
  Remember(1);
  OpenMenu();
  WorldPanel& panel = Panel(1);
  ASSERT_TRUE(panel.lockPanel);
  EXPECT_TRUE(panel.lockPanel->GetObject().ActiveSelf());
  EXPECT_EQ(panel.lockPanel->scoreToUnlockTxt->text, "30");
  EXPECT_FALSE(Panel(0).lockPanel->GetObject().ActiveSelf()) << "an unlocked world has no overlay";
  platform_->Recorder().ClearPlays();

  ASSERT_TRUE(panel.lockPanel->unlockBtn->Click());
  EXPECT_EQ(Overlord::saveData->unlockedWorlds, (std::vector<int>{0, 1}));
  EXPECT_EQ(Overlord::saveData->score, 99) << "no points are spent";
  EXPECT_EQ(SavedFile().unlockedWorlds, (std::vector<int>{0, 1}));
  EXPECT_EQ(SavedFile().unlocksShown, (std::vector<int>{0, 1})) << "seen opening now";
  EXPECT_EQ(Plays("button"), 1);
  EXPECT_EQ(Plays("unlock"), 1) << "the opening's sound starts with it";
  EXPECT_TRUE(panel.Opening());

  // Frame by frame on the scripted clock (1/60 s a frame).
  const auto state = [&panel] {
    OpeningState now;
    now.lock = panel.lockPanel && panel.lockPanel->GetObject().ActiveInHierarchy();
    now.halves = now.lock && panel.lockPanel->padlockHalves[0]->ActiveSelf();
    now.lookX = panel.look->GetComponent<engine::RectTransform>()->offsetMin.x;
    now.titleAlpha = panel.title->FindChild("Title text")->GetComponent<engine::Text>()->colour.a;
    for (const auto& button : panel.lvlBtns) now.buttonScales.push_back(button->GetObject().LocalScale().x);
    return now;
  };
  std::vector<OpeningState> frames{state()};
  while (panel.Opening() && frames.size() < 400) {
    Frames(1);
    frames.push_back(state());
  }
  ASSERT_FALSE(panel.Opening());
  const float seconds = static_cast<float>(frames.size() - 1) / 60.0f;
  EXPECT_NEAR(seconds, WorldPanel::OpeningSeconds(), 1.5f / 60.0f);
  // The first frame at which `holds` is true, in seconds.
  const auto firstTime = [&frames](auto holds) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (holds(frames[i])) return static_cast<float>(i) / 60.0f;
    }
    return -1.0f;
  };
  constexpr float kFrame = 1.0f / 60.0f;
  const float broken = firstTime([](const OpeningState& s) { return s.halves; });
  const float lockGone = firstTime([](const OpeningState& s) { return !s.lock; });
  // The look comes in from one panel's width to the side.
  const float home = frames.back().lookX;
  EXPECT_EQ(frames.front().lookX, home + 1080.0f);
  const float lookMoves = firstTime([home](const OpeningState& s) { return s.lookX < home + 1080.0f; });
  const float lookHome = firstTime([home](const OpeningState& s) { return s.lookX == home; });
  const float titleShows = firstTime([](const OpeningState& s) { return s.titleAlpha > 0.0f; });
  EXPECT_GT(broken, 0.0f) << "the lock breaks, after a moment whole";
  EXPECT_NEAR(lockGone, WorldPanel::kBreakSeconds, 1.5f * kFrame);
  EXPECT_NEAR(lookMoves, WorldPanel::kLookFrom, 1.5f * kFrame);
  EXPECT_NEAR(lookHome, WorldPanel::kLookFrom + WorldPanel::kLookSeconds, 1.5f * kFrame);
  EXPECT_NEAR(titleShows, WorldPanel::kTitleFrom, 1.5f * kFrame);
  EXPECT_LT(broken, lookMoves);
  EXPECT_LT(lookMoves, titleShows);
  // The levels, one after another, each with its note of the sound.
  float last = lookMoves;
  for (std::size_t i = 0; i < panel.lvlBtns.size(); ++i) {
    SCOPED_TRACE(i);
    const float shows = firstTime([i](const OpeningState& s) { return s.buttonScales[i] > 0.0f; });
    EXPECT_NEAR(shows, tilepath::kUnlockNotesFrom + tilepath::kUnlockNoteStep * static_cast<float>(i),
                1.5f * kFrame);
    EXPECT_GT(shows, last);
    last = shows;
    const float whole = firstTime([i, shows](const OpeningState& s) { return s.buttonScales[i] >= 1.0f; });
    EXPECT_NEAR(whole, shows, WorldPanel::kButtonPopSeconds + kFrame) << "it pops up, a little past its size";
    EXPECT_EQ(frames.back().buttonScales[i], 1.0f);
  }
  EXPECT_EQ(frames.back().titleAlpha, 1.0f);
  EXPECT_FALSE(panel.lockedLook->GetObject().ActiveSelf()) << "the dimmed look has gone under the real one";
  Frames(1);
  EXPECT_FALSE(panel.lockPanel) << "the overlay is gone";
  EXPECT_EQ(Plays("unlock"), 1);
  // Its levels take taps.
  EXPECT_TRUE(Button(1, 0).GetComponent<engine::Button>()->Click());
}

// A world unlocked where the menu did not see it (a level of it entered from
// the world before) opens when the player first sees it, and only then.
TEST_F(MenuSceneTest, AWorldUnlockedElsewhereOpensOnceWhenFirstSeen) {
  const auto unlockedByALevel = [this] {
    SetProgress(99, {}, {0, 1});
    Overlord::saveData->unlocksShown = {0};
  };
  const auto waitsLocked = [this](int world) {
    EXPECT_TRUE(Panel(world).AwaitingOpening());
    EXPECT_TRUE(Panel(world).lockPanel && Panel(world).lockPanel->GetObject().ActiveSelf());
    EXPECT_FALSE(Panel(world).lockPanel->unlockBtn->GetObject().ActiveSelf()) << "nothing to press";
    EXPECT_EQ(Button(world, 0).GetObject().LocalScale().x, 0.0f);
  };
  const auto framesToOpen = [this](int world) {
    int frames = 0;
    while (!Panel(world).Opening() && frames < 200) {
      Frames(1);
      ++frames;
    }
    return frames;
  };

  // Slid to: it opens a moment after it has arrived.
  unlockedByALevel();
  Boot();
  OpenMenu();
  waitsLocked(1);
  platform_->Recorder().ClearPlays();
  ASSERT_TRUE(Ui().rightBtn->Click());
  Settle();
  waitsLocked(1);
  EXPECT_NEAR(framesToOpen(1), WorldPanel::kOpeningPause * 60.0f, 1.5f);
  EXPECT_EQ(Plays("unlock"), 1);
  EXPECT_EQ(SavedFile().unlocksShown, (std::vector<int>{0, 1}));
  Frames(200);
  EXPECT_EQ(Button(1, 11).GetObject().LocalScale().x, 1.0f);

  // Never again: not on the next visit, nor in the next run.
  for (const bool nextRun : {false, true}) {
    SCOPED_TRACE(nextRun ? "the next run" : "the next visit");
    if (nextRun) {
      ResetRun();
      Boot();
    }
    Remember(1);
    OpenMenu();
    platform_->Recorder().ClearPlays();
    EXPECT_FALSE(Panel(1).AwaitingOpening());
    EXPECT_FALSE(Panel(1).lockPanel->GetObject().ActiveSelf());
    EXPECT_EQ(Button(1, 0).GetObject().LocalScale().x, 1.0f);
    Frames(120);
    EXPECT_FALSE(Panel(1).Opening());
    EXPECT_EQ(Plays("unlock"), 0);
  }

  // The menu opened on it: it opens after the same moment. Slid away in the
  // middle, it is seen through at once and counts as seen.
  ResetRun();
  unlockedByALevel();
  Boot();
  Remember(1);
  OpenMenu();
  EXPECT_NEAR(framesToOpen(1), WorldPanel::kOpeningPause * 60.0f, 1.5f);
  Frames(20);
  ASSERT_TRUE(Ui().leftBtn->Click());
  EXPECT_FALSE(Panel(1).Opening());
  EXPECT_EQ(Button(1, 11).GetObject().LocalScale().x, 1.0f);
  Settle();
  EXPECT_EQ(SavedFile().unlocksShown, (std::vector<int>{0, 1}));

  // Slid away before it began: it waits for the next time it is at home.
  ResetRun();
  unlockedByALevel();
  Boot();
  Remember(1);
  OpenMenu();
  platform_->Recorder().ClearPlays();
  Frames(10);
  ASSERT_TRUE(Ui().leftBtn->Click());
  Frames(120);
  EXPECT_EQ(Plays("unlock"), 0);
  waitsLocked(1);
  EXPECT_EQ(Overlord::saveData->unlocksShown, (std::vector<int>{0}));
  ASSERT_TRUE(Ui().rightBtn->Click());
  Settle();
  EXPECT_NEAR(framesToOpen(1), WorldPanel::kOpeningPause * 60.0f, 1.5f);
  EXPECT_EQ(Plays("unlock"), 1);
  Settle();
}

// A locked world shows its own look, dimmed, instead of one dark panel for
// every world; its levels wait hidden.
TEST_F(MenuSceneTest, ALockedWorldShowsAPreviewOfItsOwnLook) {
  SetProgress(99, {}, {0});
  OpenMenu();
  std::vector<std::shared_ptr<const engine::Texture>> looks;
  for (int w = 1; w < kWorlds; ++w) {
    SCOPED_TRACE(w);
    WorldPanel& panel = Panel(w);
    EXPECT_TRUE(panel.lockedLook->GetObject().ActiveSelf());
    EXPECT_FALSE(panel.look->GetObject().ActiveSelf());
    EXPECT_EQ(panel.lockedLook->picture, tilepath::WorldLookPicture(w));
    EXPECT_EQ(Button(w, 0).GetObject().LocalScale().x, 0.0f);
    EXPECT_TRUE(panel.lockPanel->padlock->ActiveSelf());
    looks.push_back(panel.lockedLook->picture);
  }
  EXPECT_TRUE(Panel(0).look->GetObject().ActiveSelf());
  EXPECT_FALSE(Panel(0).lockedLook->GetObject().ActiveSelf());
  // Every look differs from every other over much of its picture, not by a
  // tint alone.
  for (std::size_t a = 0; a < looks.size(); ++a) {
    for (std::size_t b = 0; b < a; ++b) {
      const std::vector<std::uint8_t>& pa = looks[a]->Pixels();
      const std::vector<std::uint8_t>& pb = looks[b]->Pixels();
      ASSERT_EQ(pa.size(), pb.size());
      std::size_t differing = 0;
      for (std::size_t i = 0; i < pa.size(); i += 4) {
        const int d =
            std::abs(pa[i] - pb[i]) + std::abs(pa[i + 1] - pb[i + 1]) + std::abs(pa[i + 2] - pb[i + 2]);
        if (d > 60) ++differing;
      }
      EXPECT_GT(static_cast<double>(differing) / static_cast<double>(pa.size() / 4), 0.5)
          << "worlds " << a + 1 << " and " << b + 1;
    }
  }
}

TEST_F(MenuSceneTest, AWorldsUnlockButtonRefusesClicksBelowItsScore) {
  // One point more than the score. The catalogue's own 90 would be met by 99 and the click
  // accepted.
  worlds_.worlds[3].ScoreToUnlock = 100;
  SetProgress(99, {}, {0});
  Boot();
  Remember(3);
  OpenMenu();
  auto& lock = *Panel(3).lockPanel;
  EXPECT_EQ(lock.scoreToUnlockTxt->text, "100");
  EXPECT_FALSE(lock.unlockBtn->Click());
  Frames(1);
  EXPECT_TRUE(Panel(3).lockPanel);
  EXPECT_EQ(Overlord::saveData->unlockedWorlds, (std::vector<int>{0}));
}

TEST_F(MenuSceneTest, AFirstPlayGoesStraightToTheFirstLevelAndOnlyOnce) {
  // The progress comes from the save file, as at the start of a run.
  Boot();
  SetProgress(99);
  Overlord::saveData->firstPlay = true;
  Overlord::Save();
  // With the record in memory gone, the menu has to load the file. Boot came before Save because
  // the file goes into the running engine's data folder.
  Overlord::saveData.reset();

  OpenMenu();
  EXPECT_FALSE(Overlord::saveData->firstPlay);
  // The flag is cleared on disk as well, before the level starts; otherwise a run that ended there
  // would be sent to the first level again.
  EXPECT_FALSE(SavedFile().firstPlay);
  EXPECT_EQ(RememberedIndex(), 0);
  EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 0);
  EXPECT_EQ(Cover(), 1.0f) << "no fade: covered at once";
  Frames(3);
  EXPECT_EQ(engine_->ActiveSceneIndex(), 1);

  OpenMenu();
  Frames(60);
  EXPECT_EQ(engine_->ActiveSceneIndex(), 0) << "the next visit stays";
}

TEST_F(MenuSceneTest, EscapeAndTheExitButtonRememberTheWorldAndQuit) {
  for (const bool exitButton : {false, true}) {
    SCOPED_TRACE(exitButton ? "exit button" : "Escape");
    ResetRun();
    Boot();
    // Both passes share the data folder, and the first ends with index 1 stored. Left in place, it
    // would open the second pass on world 1 and break the check for -1 below.
    engine_->GetPrefs().DeleteKey(MenuManager::kActiveWorldPanelKey);
    OpenMenu();
    Ui().rightBtn->Click();
    Settle();
    platform_->Recorder().ClearPlays();
    ASSERT_EQ(RememberedIndex(), -1);
    if (exitButton) {
      ASSERT_TRUE(Ui().exitBtn->Click());
    } else {
      platform_->PressKey(engine::Key::Escape);
      Frames(1);
    }
    EXPECT_TRUE(engine_->QuitRequested());
    EXPECT_EQ(RememberedIndex(), 1);
    EXPECT_EQ(Plays("button"), exitButton ? 1 : 0);
  }
}

TEST_F(MenuSceneTest, WhereTheSystemClosesTheGameTheExitButtonIsHiddenAndEscapeStillQuits) {
  for (const bool offersQuit : {true, false}) {
    SCOPED_TRACE(offersQuit ? "a platform that offers quitting" : "an installed web app");
    ResetRun();
    Boot();
    // Boot makes a new platform, so the setting has to follow it, and it has to precede the menu
    // that is built under it.
    platform_->SetOffersQuit(offersQuit);
    OpenMenu();
    ASSERT_TRUE(Ui().exitBtn);
    EXPECT_EQ(Ui().exitBtn->GetObject().ActiveInHierarchy(), offersQuit);
    EXPECT_EQ(Ui().exitBtn->Click(), offersQuit) << "a hidden button takes no click";
    EXPECT_EQ(Ui().settingsBtn->GetObject().ActiveInHierarchy(), true) << "the rest of the bar stays";
    // The visible button's click has already asked to quit, so in that pass Escape could show
    // nothing further.
    if (offersQuit) continue;
    EXPECT_FALSE(engine_->QuitRequested());
    platform_->PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_TRUE(engine_->QuitRequested());
  }
}

TEST_F(MenuSceneTest, TheMenuReopensOnTheWorldItWasLeftOnInTheNextRun) {
  OpenMenu();
  Ui().rightBtn->Click();
  Settle();
  Ui().rightBtn->Click();
  Settle();
  platform_->PressKey(engine::Key::Escape);
  Frames(1);
  ASSERT_TRUE(engine_->QuitRequested());

  // Drops what would be lost with the process. The index stored by Escape is then the one thing
  // that can bring world 2 back.
  ResetRun();
  Boot();  // a new engine over the same data folder
  OpenMenu();
  EXPECT_EQ(Manager().ActiveWorldPanelIndex(), 2);
  EXPECT_TRUE(Shown(2));
  EXPECT_EQ(OffsetMax(2), Vec2(0.0f));
  EXPECT_FALSE(Shown(0));
}

}  // namespace

namespace {

// A tap on a locked level: the button is pressed like any other, then shakes
// and the menu says what the level needs; nothing starts. An open level's
// button shows its press while held.
TEST_F(MenuSceneTest, ATapOnALockedLevelShakesItAndSaysWhatItNeeds) {
  SetProgress(3);  // world 0's levels 1 to 4 open (0 to 3 points), level 5 needs 4
  OpenMenu();
  platform_->Recorder().ClearPlays();
  LevelButton& locked = Button(0, 4);
  auto* rect = locked.GetComponent<engine::RectTransform>();
  const engine::Rect at = rect->ScreenRect();
  const Vec2 home = rect->offsetMin;
  platform_->InputAt(0).TouchDown(0, at.Centre());
  Frames(1);
  EXPECT_LT(locked.GetComponent<engine::Button>()->VisualScale(), 1.0f) << "held, it is pressed";
  EXPECT_EQ(engine_->FindComponent<tilepath::Toast>()->Shown(), "");
  platform_->InputAt(0).TouchUp(0, at.Centre());
  Frames(4);
  EXPECT_TRUE(locked.Shaking());
  EXPECT_NE(rect->offsetMin, home) << "it shakes";
  const tilepath::Toast& toast = *engine_->FindComponent<tilepath::Toast>();
  EXPECT_EQ(toast.Shown(), "\u2605 4 to open");
  Frames(60);
  EXPECT_FALSE(locked.Shaking());
  EXPECT_EQ(rect->offsetMin, home) << "and comes back to its place";
  EXPECT_EQ(toast.Shown(), "\u2605 4 to open") << "the message stays long enough to read";
  Frames(90);
  EXPECT_EQ(toast.Shown(), "") << "then goes by itself";
  EXPECT_EQ(engine_->ActiveSceneIndex(), 0) << "a locked level does not start";
  EXPECT_EQ(tilepath::SceneTransitor::instance()->IsLoading(), false);

  // An open level: held, it is pressed too; released, it starts.
  const engine::Rect open = Button(0, 3).GetComponent<engine::RectTransform>()->ScreenRect();
  platform_->InputAt(0).TouchDown(0, open.Centre());
  Frames(1);
  EXPECT_TRUE(Button(0, 3).GetComponent<engine::Button>()->Held());
  platform_->InputAt(0).TouchUp(0, open.Centre());
  Frames(90);
  EXPECT_EQ(engine_->ActiveSceneIndex(), 4);
  EXPECT_EQ(tilepath::LevelButton::LockText(107), "\u2605 107 to open");
}

// The small board of a world's look stands where no level stands over it:
// in a locked world's preview and while the world opens, never between the
// buttons of an open world; the look's own picture holds none of it.
TEST_F(MenuSceneTest, TheLooksSmallBoardShowsOnlyWhereNoLevelStandsOverIt) {
  // The share of the panel's points on which a board's picture is on top.
  const auto boardShare = [this](int world) {
    const engine::Rect panel = Panel(world).thePanel->GetComponent<engine::RectTransform>()->ScreenRect();
    const std::vector<DrawnImage> drawn = DrawnImages(*engine_);
    int on = 0;
    int all = 0;
    for (float y = panel.min.y + 1.0f; y < panel.max.y; y += 4.0f) {
      for (float x = panel.min.x + 1.0f; x < panel.max.x; x += 4.0f) {
        const engine::Texture* top = PaintAt(drawn, {x, y}, {}).topPicture;
        on += top == tilepath::WorldBoardPicture(world).get();
        ++all;
      }
    }
    return static_cast<double>(on) / std::max(1, all);
  };
  for (const engine::IVec2 screen : {engine::IVec2{390, 844}, engine::IVec2{844, 390}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    ResetRun();
    SetProgress(99, {}, {0});
    Boot(screen);
    OpenMenu();
    EXPECT_EQ(boardShare(0), 0.0) << "an open world";
    Remember(1);
    OpenMenu();
    EXPECT_GT(boardShare(1), 0.03) << "a locked world's preview";
    ASSERT_TRUE(Panel(1).lockPanel->unlockBtn->Click());
    // Its look in, before the first level comes.
    Frames(static_cast<int>((WorldPanel::kLookFrom + WorldPanel::kLookSeconds) * 60.0f) + 1);
    ASSERT_LT(Button(1, 0).GetObject().LocalScale().x, 0.5f);
    EXPECT_GT(boardShare(1), 0.03) << "while it opens";
    while (Panel(1).Opening()) Frames(1);
    EXPECT_EQ(boardShare(1), 0.0) << "once it is open";
  }
  // The board's tiles are in the board's picture, not in the look's.
  for (int w = 0; w < 6; ++w) {
    SCOPED_TRACE(w);
    const engine::Vec4 tile = tilepath::MakeBiome(w, {3, 3}).colours.block;
    const auto tileShare = [&tile](const std::vector<std::uint8_t>& rgba) {
      std::size_t near = 0;
      for (std::size_t i = 0; i < rgba.size(); i += 4) {
        bool all = rgba[i + 3] > 128;
        for (int k = 0; k < 3; ++k) all = all && std::abs(rgba[i + k] - tile[k] * 255.0f) < 4.0f;
        near += all;
      }
      return static_cast<double>(near) / static_cast<double>(rgba.size() / 4);
    };
    EXPECT_GT(tileShare(tilepath::PaintWorldBoard(w)), 0.05);
    EXPECT_LT(tileShare(tilepath::PaintWorldLook(w)), 0.001);
  }
}

// Held sideways the world's look fills the screen, under the bar's column
// too, and follows the world on screen: no flat colour covers much of it.
TEST_F(MenuSceneTest, HeldSidewaysTheWorldsLookFillsTheScreenBehindTheBar) {
  for (const engine::IVec2 screen : {engine::IVec2{844, 390}, engine::IVec2{1280, 720},
                                     engine::IVec2{1920, 1080}, engine::IVec2{2400, 1080}}) {
    const std::string name = std::to_string(screen.x) + "x" + std::to_string(screen.y);
    SCOPED_TRACE(name);
    ResetRun();
    SetProgress(99, {}, {0});
    Boot(screen);
    OpenMenu();
    const engine::Vec4 sky = engine_->FindComponent<engine::Camera>()->background;
    const double share = LargestColourShare(*engine_, screen, {sky.r, sky.g, sky.b}, 2);
    std::printf("largest single colour of the menu at %-9s %5.1f %%\n", name.c_str(), share * 100.0);
    EXPECT_LT(share, 0.40);
    // The column's corner, where none of its buttons stands.
    const Vec2 column = Ui().GetComponent<engine::RectTransform>()->ScreenRect().min + Vec2(3.0f);
    EXPECT_EQ(PaintAt(*engine_, column, {}).topPicture, tilepath::WorldLookPicture(0).get());
    // Slid to the next world (locked), its look comes under the column.
    ASSERT_TRUE(Ui().rightBtn->Click());
    Settle();
    Frames(30);
    EXPECT_EQ(PaintAt(*engine_, column, {}).topPicture, tilepath::WorldLookPicture(1).get());
  }
}

// Held sideways, the bar's column holds the score, the completion bar with
// its arrows, settings, sound and exit, Daily, Create and My levels, none
// touching another, inside the column, on every landscape shape.
TEST_F(MenuSceneTest, TheBarsColumnKeepsClearGapsOnEveryLandscapeShape) {
  const int editorBefore = tilepath::EditorScenes::editor;
  tilepath::EditorScenes::editor = 1;
  dailyScene_ = kWorlds * tilepath::kLevelsPerWorld + 1;
  for (const engine::IVec2 screen :
       {engine::IVec2{844, 390}, engine::IVec2{1280, 720}, engine::IVec2{1920, 1080},
        engine::IVec2{2400, 1080}, engine::IVec2{1024, 768}, engine::IVec2{2560, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    ResetRun();
    SetProgress(99);
    Boot(screen);
    OpenMenu();
    const auto rectOf = [](const engine::Component& c) {
      return c.GetComponent<engine::RectTransform>()->ScreenRect();
    };
    MenuUIManager& ui = Ui();
    const std::vector<std::pair<std::string, engine::Rect>> parts{
        {"score", rectOf(*ui.scoreTxt)},
        {"left arrow", rectOf(*ui.leftBtn)},
        {"completion bar",
         rectOf(*ui.completionFillImg->GetObject().Parent()->GetComponent<engine::RectTransform>())},
        {"right arrow", rectOf(*ui.rightBtn)},
        {"settings", rectOf(*ui.settingsBtn)},
        {"sound", rectOf(*ui.soundBtn)},
        {"exit", rectOf(*ui.exitBtn)},
        {"daily", rectOf(*ui.dailyBtn)},
        {"create", rectOf(*engine_->FindComponent<tilepath::EditorEntry>())},
        {"my levels", rectOf(*engine_->FindComponent<tilepath::MyLevelsPanel>()->opener)},
    };
    const engine::Rect column = rectOf(*ui.GetComponent<engine::RectTransform>());
    // A gap of 20 layout units, in pixels.
    const float gap = 20.0f * static_cast<float>(screen.y) / tilepath::CanvasSizeFor(screen).y;
    for (std::size_t a = 0; a < parts.size(); ++a) {
      const engine::Rect& r = parts[a].second;
      EXPECT_TRUE(r.min.x >= column.min.x && r.max.x <= column.max.x && r.min.y >= column.min.y &&
                  r.max.y <= column.max.y)
          << parts[a].first << " is outside the column";
      for (std::size_t b = 0; b < a; ++b) {
        const engine::Rect& o = parts[b].second;
        const bool apart = r.max.x + gap <= o.min.x || o.max.x + gap <= r.min.x || r.max.y + gap <= o.min.y ||
                           o.max.y + gap <= r.min.y;
        EXPECT_TRUE(apart) << parts[a].first << " and " << parts[b].first << " are closer than " << gap
                           << " px";
      }
    }
  }
  tilepath::EditorScenes::editor = editorBefore;
}

}  // namespace
