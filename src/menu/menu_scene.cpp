#include "menu/menu_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "editor/editor_scene.hpp"
#include "engine/particles.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "look/screen_layout.hpp"
#include "menu/daily_screen.hpp"
#include "menu/level_button.hpp"
#include "menu/menu_input_manager.hpp"
#include "menu/menu_manager.hpp"
#include "menu/menu_notice.hpp"
#include "menu/menu_particle_manager.hpp"
#include "menu/menu_ui_manager.hpp"
#include "menu/settings_panel.hpp"
#include "menu/settings_screen.hpp"
#include "menu/world_look.hpp"
#include "menu/world_panel.hpp"
#include "progress/scene_transitor.hpp"
#include "sound/sound_clips.hpp"
#include "ui/picture_kit.hpp"
#include "ui/toast.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using ui_kit::kGold;
using ui_kit::kWhite;
namespace kit = ui_kit;

// --- colours ---

constexpr Vec4 kBackdrop{0.13f, 0.16f, 0.22f, 1.0f};
constexpr Vec4 kBarColour{0.08f, 0.10f, 0.15f, 1.0f};
// Held sideways the bar is a column over the world's look, which shows
// through it.
constexpr Vec4 kBarBand{0.05f, 0.07f, 0.11f, 0.62f};
constexpr Vec4 kTrackColour{0.22f, 0.24f, 0.31f, 1.0f};
constexpr Vec4 kFillColour{0.36f, 0.78f, 0.45f, 1.0f};
constexpr Vec4 kLockShade{0.10f, 0.12f, 0.18f, 0.55f};
constexpr Vec4 kWorldLockShade{0.04f, 0.05f, 0.08f, 0.9f};
// Over a locked world's look, which is dimmed to this.
constexpr Vec4 kWorldLockVeil{0.04f, 0.05f, 0.08f, 0.22f};
constexpr Vec4 kLockedLookTint{0.70f, 0.71f, 0.78f, 1.0f};
constexpr Vec4 kTitleShadow{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Vec4 kLockedLevelTint{0.62f, 0.65f, 0.74f, 1.0f};
constexpr Vec4 kUnlockColour{0.30f, 0.70f, 0.40f, 1.0f};
// One tint per world, repeated beyond the sixth.
constexpr Vec4 kWorldTints[] = {
    {0.29f, 0.56f, 0.89f, 1.0f}, {0.36f, 0.70f, 0.38f, 1.0f}, {0.90f, 0.56f, 0.22f, 1.0f},
    {0.62f, 0.40f, 0.80f, 1.0f}, {0.86f, 0.35f, 0.42f, 1.0f}, {0.25f, 0.70f, 0.70f, 1.0f},
};

// --- procedural pictures (ui/picture_kit.hpp), tinted by the Image ---

bool InSpeaker(Vec2 p) {
  // The cone is a four-sided shape split along the diagonal from (0.30, 0.38) to (0.56, 0.84). The
  // box reaches to x = 0.32 and the cone starts at 0.30, so the overlap leaves no gap between
  // them.
  return InBox(p, {0.12f, 0.38f}, {0.32f, 0.62f}) ||
         InTriangle(p, {0.30f, 0.38f}, {0.30f, 0.62f}, {0.56f, 0.84f}) ||
         InTriangle(p, {0.30f, 0.38f}, {0.56f, 0.84f}, {0.56f, 0.16f});
}

bool InPadlock(Vec2 p) {
  const bool body = InBox(p, {0.22f, 0.12f}, {0.78f, 0.55f});
  const bool shackle = p.y >= 0.55f && InRing(p, {0.5f, 0.55f}, 0.14f, 0.23f);
  const bool legs = InBox(p, {0.27f, 0.50f}, {0.36f, 0.58f}) || InBox(p, {0.64f, 0.50f}, {0.73f, 0.58f});
  const bool keyhole = InCircle(p, {0.5f, 0.38f}, 0.06f) || InBox(p, {0.47f, 0.20f}, {0.53f, 0.36f});
  return (body && !keyhole) || shackle || legs;
}

// The padlock broken along a jagged crack down its middle: one side of it.
bool InBrokenPadlock(Vec2 p, bool left) {
  const float crack =
      0.5f + 0.05f * (std::fmod(p.y * 10.0f, 2.0f) < 1.0f ? std::fmod(p.y * 10.0f, 1.0f)
                                                          : 1.0f - std::fmod(p.y * 10.0f, 1.0f));
  const float gap = 0.012f;
  return InPadlock(p) && (left ? p.x < crack - gap : p.x > crack + gap);
}

struct Pictures {
  std::shared_ptr<const engine::Texture> soundOn, soundOff, arrowLeft, arrowRight, cross, gear, star, padlock,
      padlockLeft, padlockRight;
};

// Made once per run and shared by every menu visit.
const Pictures& MenuPictures() {
  static const Pictures pictures = [] {
    Pictures made;
    made.soundOn = Picture([](Vec2 p) {
      const bool wave =
          p.x > 0.6f && (InRing(p, {0.5f, 0.5f}, 0.17f, 0.23f) || InRing(p, {0.5f, 0.5f}, 0.31f, 0.37f));
      return InSpeaker(p) || wave;
    });
    made.soundOff = Picture([](Vec2 p) {
      return InSpeaker(p) || OnSegment(p, {0.64f, 0.36f}, {0.90f, 0.64f}, 0.045f) ||
             OnSegment(p, {0.64f, 0.64f}, {0.90f, 0.36f}, 0.045f);
    });
    made.arrowLeft = Picture([](Vec2 p) {
      return InTriangle(p, {0.25f, 0.5f}, {0.70f, 0.85f}, {0.70f, 0.15f});
    });
    made.arrowRight = Picture([](Vec2 p) {
      return InTriangle(p, {0.75f, 0.5f}, {0.30f, 0.15f}, {0.30f, 0.85f});
    });
    made.cross = Picture([](Vec2 p) {
      return OnSegment(p, {0.22f, 0.22f}, {0.78f, 0.78f}, 0.07f) ||
             OnSegment(p, {0.22f, 0.78f}, {0.78f, 0.22f}, 0.07f);
    });
    made.gear = Picture([](Vec2 p) {
      const Vec2 d = p - Vec2(0.5f);
      const float r = glm::length(d);
      const float teeth = std::cos(8.0f * std::atan2(d.y, d.x));
      return (r >= 0.13f && r <= 0.30f) || (r >= 0.13f && r <= 0.42f && teeth > 0.35f);
    });
    made.star = SharedPictures().star;
    made.padlock = Picture(InPadlock);
    made.padlockLeft = Picture([](Vec2 p) { return InBrokenPadlock(p, true); });
    made.padlockRight = Picture([](Vec2 p) { return InBrokenPadlock(p, false); });
    return made;
  }();
  return pictures;
}

}  // namespace

void MakeMenuPictures() {
  // Pictures are drawn when first used; here they are drawn at once, so that
  // the menu's first frame does not wait for them.
  const Pictures& menu = MenuPictures();
  for (const auto* picture : {&menu.soundOn, &menu.soundOff, &menu.arrowLeft, &menu.arrowRight, &menu.cross,
                              &menu.gear, &menu.star, &menu.padlock}) {
    // Pixels is called only to have the picture drawn; its result is not needed here.
    if (*picture) (*picture)->Pixels();
  }
  const GamePictures& shared = SharedPictures();
  for (const auto* picture : {&shared.star, &shared.starOutline}) {
    if (*picture) (*picture)->Pixels();
  }
}

void MakeFirstWorldLook(const WorldList& worlds) {
  if (!worlds.worlds.empty()) WorldLookPicture(worlds.worlds.front().ID)->Pixels();
}

namespace {

// --- building blocks ---

// A child whose rectangle `layout` places, upright and sideways.
Object& LaidOut(Object& parent, const std::string& name, ShapeLayout& layout, const Placement& upright,
                const Placement& sideways) {
  Object& object = parent.GetScene().CreateObject(name, &parent);
  layout.Add(object.AddComponent<engine::RectTransform>(), upright, sideways);
  return object;
}

// --- the menu bar ---

// Sideways, the rows of the bar's column: their middles from the column's
// middle. With the score 110 units tall, the buttons 140 and the Create row
// 136, they leave gaps of about 62 units between rows and 80 at the top
// and the foot of the shortest column (1080 units).
constexpr float kColumnScoreY = 405.0f;
constexpr float kColumnBarY = 215.0f;
constexpr float kColumnButtonsY = 12.0f;
constexpr float kColumnDailyY = -190.0f;
constexpr float kColumnCreateY = -390.0f;

// A colour for each way the screen is held.
class ShapeColour : public engine::ComponentOf<ShapeColour, ScreenFitted> {
 public:
  engine::Ref<engine::Graphic> graphic;
  Vec4 upright{1.0f}, sideways{1.0f};

 protected:
  void Fit(engine::IVec2 screen) override {
    if (graphic) graphic->colour = IsLandscape(screen) ? sideways : upright;
  }
};

MenuUIManager& BuildMenuBar(Object& canvas, ShapeLayout& layout, bool daily) {
  const Pictures& pictures = MenuPictures();
  // Upright: a band across the top. Sideways: the column left of the world
  // panels.
  Object& bar = LaidOut(canvas, "Menu bar", layout,
                        Placement::Between({0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -kMenuBarHeight}),
                        Placement::Between({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {-kMenuWidth, 0.0f}));
  auto& band = bar.AddComponent<ShapeColour>();
  band.graphic = &kit::Fill(bar, kBarColour);
  band.upright = kBarColour;
  band.sideways = kBarBand;
  band.Apply(canvas.GetScene().GetEngine().ScreenSize());
  auto& ui = bar.AddComponent<MenuUIManager>();
  ui.completionBarSpeed = 0.25f;

  // Upright, the top row: settings and sound on the left, the score in the
  // middle, exit on the right; the second row: the arrows round the
  // completion bar. Sideways, rows down the column's middle, from the top:
  // the score, the arrows round the bar, the three buttons, Daily, and
  // (built with the scene) Create and My levels, with clear gaps between.
  constexpr float kTopRow = -100.0f;
  constexpr float kSecondRow = -265.0f;
  const Vec2 topLeft{0.0f, 1.0f};
  const Vec2 topRight{1.0f, 1.0f};
  const Vec2 topCentre{0.5f, 1.0f};
  const Vec2 centre{0.5f, 0.5f};
  const Vec2 button{kMenuButtonSize, kMenuButtonSize};
  const auto place = [&](Object& object, const Placement& upright, const Placement& sideways) {
    layout.Add(*object.GetComponent<engine::RectTransform>(), upright, sideways);
  };
  ui.settingsBtn = &kit::IconButton(bar, "Settings button", topLeft, button, {100, kTopRow}, pictures.gear);
  place(ui.settingsBtn->GetObject(), Placement::At(topLeft, button, {100, kTopRow}),
        Placement::At(centre, button, {-200, kColumnButtonsY}));
  engine::Image* soundIcon = nullptr;
  ui.soundBtn =
      &kit::IconButton(bar, "Sound button", topLeft, button, {260, kTopRow}, pictures.soundOn, &soundIcon);
  place(ui.soundBtn->GetObject(), Placement::At(topLeft, button, {260, kTopRow}),
        Placement::At(centre, button, {0, kColumnButtonsY}));
  ui.soundBtnRenderer = soundIcon;
  ui.soundBtnOn = pictures.soundOn;
  ui.soundBtnOff = pictures.soundOff;
  ui.exitBtn = &kit::IconButton(bar, "Exit button", topRight, button, {-100, kTopRow}, pictures.cross);
  place(ui.exitBtn->GetObject(), Placement::At(topRight, button, {-100, kTopRow}),
        Placement::At(centre, button, {200, kColumnButtonsY}));

  Object& star = kit::Placed(bar, "Score star", topCentre, {90, 90}, {-90, kTopRow});
  place(star, Placement::At(topCentre, {90, 90}, {-90, kTopRow}),
        Placement::At(centre, {110, 110}, {-100, kColumnScoreY}));
  kit::PictureOn(star, pictures.star, kGold);
  ui.scoreTxt = &kit::Label(bar, "Score", topCentre, {260, 110}, {95, kTopRow}, "0", 80.0f, kWhite,
                            engine::Text::Align::Left);
  place(ui.scoreTxt->GetObject(), Placement::At(topCentre, {260, 110}, {95, kTopRow}),
        Placement::At(centre, {260, 110}, {95, kColumnScoreY}));

  ui.leftBtn = &kit::IconButton(bar, "Left arrow", topLeft, button, {100, kSecondRow}, pictures.arrowLeft);
  place(ui.leftBtn->GetObject(), Placement::At(topLeft, button, {100, kSecondRow}),
        Placement::At(centre, button, {-330, kColumnBarY}));
  ui.rightBtn =
      &kit::IconButton(bar, "Right arrow", topRight, button, {-100, kSecondRow}, pictures.arrowRight);
  place(ui.rightBtn->GetObject(), Placement::At(topRight, button, {-100, kSecondRow}),
        Placement::At(centre, button, {330, kColumnBarY}));

  Object& track = kit::Placed(bar, "Completion bar", topCentre, {680, 80}, {0, kSecondRow});
  place(track, Placement::At(topCentre, {680, 80}, {0, kSecondRow}),
        Placement::At(centre, {460, 80}, {0, kColumnBarY}));
  kit::Fill(track, kTrackColour, 18.0f);
  engine::Image& fillImage = kit::Fill(kit::Stretched(track, "Completion fill"), kFillColour, 18.0f);
  fillImage.fill = engine::Image::Fill::Horizontal;
  fillImage.fillAmount = 0.0f;
  fillImage.raycastTarget = false;
  ui.completionFillImg = &fillImage;
  // The black label is the white one's shadow.
  ui.completionTextBlack = &kit::TextOn(
      kit::Stretched(track, "Completion black", {4.0f, -4.0f}, {-4.0f, 4.0f}), "0%", 50.0f, kit::kInk);
  ui.completionTextWhite = &kit::TextOn(kit::Stretched(track, "Completion white"), "0%", 50.0f, kWhite);

  // The daily puzzle: upright in the top row, right of the score; sideways
  // under the three buttons.
  if (daily) {
    const Vec2 size{200, kMenuButtonSize};
    Object& dailyObject = kit::Placed(bar, "Daily button", topRight, size, {-280, kTopRow});
    place(dailyObject, Placement::At(topRight, size, {-280, kTopRow}),
          Placement::At(centre, {340, kMenuButtonSize}, {0, kColumnDailyY}));
    kit::Fill(dailyObject, ui_kit::kQuietButton, 28.0f);
    ui.dailyBtn = &dailyObject.AddComponent<engine::Button>();
    kit::TextOn(kit::Stretched(dailyObject, "Daily label"), "Daily", 56.0f, kWhite);
  }
  return ui;
}

// --- world panels ---

// Upright, the top of the Create row under the world panels, from the
// screen's foot.
constexpr float kCreateRowTop = 195.0f;

// Places a world's grid of level buttons (with the title above it, which it
// carries): sideways beside the bar at a fixed size; upright under the bar,
// shrunk where the screen is too short (9:16) to hold the title, the grid
// and the row at the foot, and raised clear of that row.
class LevelGridFit : public engine::ComponentOf<LevelGridFit, ScreenFitted> {
 public:
  Vec2 upright{0.0f}, sideways{0.0f};  // the grid's size held either way
  float sidewaysScale = 1.0f;
  float footReserve = 0.0f;                    // upright: kept free at the panel's foot
  static constexpr float kTitleRoom = 170.0f;  // above the grid, for the title
  static constexpr float kTopMargin = 30.0f;
  static constexpr float kHomeY = -60.0f;  // the grid's middle below the panel's, where it fits

 protected:
  void Fit(engine::IVec2 screen) override {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) return;
    if (IsLandscape(screen)) {
      rect->Place({0.5f, 0.5f}, sideways, {0.0f, kHomeY});
      GetObject().SetLocalScale({sidewaysScale, sidewaysScale, 1.0f});
      return;
    }
    const float height = CanvasSizeFor(screen).y - kMenuBarHeight;
    const float scale =
        std::clamp((height - footReserve - kTopMargin) / (upright.y + kTitleRoom), 0.5f, 1.0f);
    // Its foot clear of the reserve, its scaled half below its middle.
    const float lowest = footReserve + upright.y * scale * 0.5f - height * 0.5f;
    rect->Place({0.5f, 0.5f}, upright, {0.0f, std::max(kHomeY, lowest)});
    GetObject().SetLocalScale({scale, scale, 1.0f});
  }
};

LevelButton& BuildLevelButton(Object& grid, const std::string& name, Vec2 at, Vec4 tint) {
  const Pictures& pictures = MenuPictures();
  Object& object = kit::Placed(grid, name, {0.0f, 1.0f}, {280.0f, 280.0f}, at);
  kit::Fill(object, tint, 40.0f);
  // A locked level is greyed, and stays solid over the world's look.
  object.AddComponent<engine::Button>().disabledTint = kLockedLevelTint;
  auto& button = object.AddComponent<LevelButton>();

  button.levelNoTxt = &kit::Label(object, "Number", {0.5f, 0.5f}, {260, 150}, {0, 35}, "", 110.0f);

  // Empty stars under the marks: the stars not earned yet stay as outlines.
  Object& emptyStars = kit::Stretched(object, "Empty stars");
  button.emptyStars = &emptyStars;
  for (int i = 0; i < 3; ++i) {
    Object& outline = kit::Placed(emptyStars, "Star outline " + std::to_string(i + 1), {0.5f, 0.5f}, {78, 78},
                                  {-80.0f + 80.0f * static_cast<float>(i), -85.0f});
    kit::PictureOn(outline, SharedPictures().starOutline, ui_kit::kStarMissing);
  }
  for (int i = 0; i < 3; ++i) {
    Object& mark = kit::Placed(object, "Point " + std::to_string(i + 1), {0.5f, 0.5f}, {70, 70},
                               {-80.0f + 80.0f * static_cast<float>(i), -85.0f});
    button.pointImgs.emplace_back(&kit::PictureOn(mark, pictures.star, ui_kit::kStarEarned));
  }

  Object& locked = kit::Stretched(object, "Locked");
  kit::Fill(locked, kLockShade, 40.0f);
  // A locked level: its number dimmed, a padlock in the corner and the score
  // needed where the marks would be.
  kit::PictureOn(kit::Placed(locked, "Padlock", {0.5f, 0.5f}, {64, 64}, {100, 100}), pictures.padlock);
  // "★ 101": the stars the level needs, where the marks would be.
  button.scoreToUnlockTxt =
      &kit::Label(locked, "Score needed", {0.5f, 0.5f}, {260, 80}, {22, -85}, "", 60.0f);
  kit::PictureOn(kit::Placed(locked, "Score needed star", {0.5f, 0.5f}, {56, 56}, {-72, -85}), pictures.star,
                 kGold);
  button.lockedPanel = &locked;
  locked.SetActive(false);
  return button;
}

// Over the world's dimmed look: its name, "★ 125 to unlock" above the
// look's small board, the padlock on the board, the unlock button under it.
WorldLockPanel& BuildWorldLock(Object& content, const std::string& name) {
  const Pictures& pictures = MenuPictures();
  Object& overlay = kit::Stretched(content, "World lock");
  kit::Fill(overlay, kWorldLockVeil);
  auto& lock = overlay.AddComponent<WorldLockPanel>();

  const Vec2 board{0.0f, kWorldLookBoardY};
  lock.padlock = &kit::Placed(overlay, "Padlock", {0.5f, 0.5f}, {240, 240}, board);
  kit::PictureOn(*lock.padlock, pictures.padlock);
  for (int i = 0; i < 2; ++i) {
    Object& half =
        kit::Placed(overlay, i == 0 ? "Padlock left" : "Padlock right", {0.5f, 0.5f}, {240, 240}, board);
    kit::PictureOn(half, i == 0 ? pictures.padlockLeft : pictures.padlockRight);
    half.SetActive(false);
    lock.padlockHalves[i] = &half;
  }
  lock.nameTxt = &kit::Label(overlay, "Name", {0.5f, 0.5f}, {1000, 110}, {0, 330}, name, 80.0f);
  // "★ 125 to unlock", in the words of the level buttons' locks.
  kit::PictureOn(kit::Placed(overlay, "Star to unlock", {0.5f, 0.5f}, {110, 110}, {-190, 210}), pictures.star,
                 kGold);
  lock.scoreToUnlockTxt =
      &kit::Label(overlay, "Score to unlock", {0.5f, 0.5f}, {600, 140}, {0, 210}, "", 120.0f, kGold);
  kit::Label(overlay, "Caption", {0.5f, 0.5f}, {900, 80}, {0, 115}, "to unlock", 60.0f);

  Object& buttonObject = kit::Placed(overlay, "Unlock button", {0.5f, 0.5f}, {440, 150}, {0, -455});
  kit::Fill(buttonObject, kUnlockColour, 40.0f);
  lock.unlockBtn = &buttonObject.AddComponent<engine::Button>();
  kit::TextOn(kit::Stretched(buttonObject, "Label"), "Unlock", 70.0f);

  overlay.SetActive(false);
  return lock;
}

WorldPanel& BuildWorldPanel(Object& area, const WorldData& world, std::size_t index, ShapeLayout& layout) {
  Object& object = kit::Stretched(area, "World " + std::to_string(index + 1));  // home: both offsets zero
  auto& panel = object.AddComponent<WorldPanel>();
  panel.moveSpeed = 3.0f;

  Object& content = kit::Stretched(object, "Content");
  panel.thePanel = &content;
  // The world's look behind everything: dimmed while the world is locked,
  // in full when it is open.
  const Vec2 lookSize{kWorldLookUnits[0], kWorldLookUnits[1]};
  for (const bool dimmed : {true, false}) {
    Object& lookObject =
        kit::Placed(content, dimmed ? "Locked look" : "Look", {0.5f, 0.5f}, lookSize, {0, 0});
    engine::Image& image =
        kit::PictureOn(lookObject, WorldLookPicture(world.ID), dimmed ? kLockedLookTint : kWhite);
    image.raycastTarget = false;
    (dimmed ? panel.lockedLook : panel.look) = &image;
    lookObject.SetActive(!dimmed);
    // The small board in front, on the look's ground: the dimmed one shows
    // with the locked preview, the other only while the world opens.
    Object& boardObject =
        kit::Placed(lookObject, "Board", {0.5f, 0.5f}, {kWorldBoardUnits[0], kWorldBoardUnits[1]},
                    {0.0f, kWorldLookBoardY - kWorldBoardDrop});
    engine::Image& board =
        kit::PictureOn(boardObject, WorldBoardPicture(world.ID), dimmed ? kLockedLookTint : kWhite);
    board.raycastTarget = false;
    if (!dimmed) {
      panel.board = &board;
      boardObject.SetActive(false);
    }
  }

  // Twelve buttons in the middle of the panel: three to a row upright; four
  // to a row sideways, drawn smaller to fit the height.
  constexpr float kCell = 280.0f;
  constexpr float kGap = 50.0f;
  const auto gridSize = [](int columns) {
    const int rows = (kLevelsPerWorld + columns - 1) / columns;
    return Vec2(static_cast<float>(columns) * kCell + static_cast<float>(columns - 1) * kGap,
                static_cast<float>(rows) * kCell + static_cast<float>(rows - 1) * kGap);
  };
  constexpr int kUprightColumns = 3;
  constexpr int kSidewaysColumns = 4;
  constexpr float kSidewaysScale = 0.78f;
  static_assert(kCell * kSidewaysScale >= kMinTouchUnits);
  Object& grid = kit::Placed(content, "Levels", {0.5f, 0.5f}, gridSize(kUprightColumns), {0, -60});
  auto& fit = grid.AddComponent<LevelGridFit>();
  fit.upright = gridSize(kUprightColumns);
  fit.sideways = gridSize(kSidewaysColumns);
  fit.sidewaysScale = kSidewaysScale;
  // Upright, the Create row stands under the panels.
  fit.footReserve = EditorScenes::editor >= 0 ? kCreateRowTop + 30.0f : 40.0f;
  fit.Apply(grid.GetScene().GetEngine().ScreenSize());
  // The title just above the buttons, however tall the screen, on its
  // shadow so that it reads over any sky.
  const std::string name = world.Name.empty() ? "World " + std::to_string(index + 1) : world.Name;
  Object& title = kit::Placed(grid, "Title", {0.5f, 1.0f}, {1000, 120}, {0, 110});
  kit::TextOn(kit::Stretched(title, "Title shadow", {5.0f, -5.0f}, {-5.0f, 5.0f}), name, 76.0f, kTitleShadow);
  kit::TextOn(kit::Stretched(title, "Title text"), name, 76.0f, kWhite);
  panel.title = &title;
  const Vec4 tint = kWorldTints[index % std::size(kWorldTints)];
  const std::size_t buttons = std::max<std::size_t>(world.levels.size(), kLevelsPerWorld);
  const auto cellAt = [](std::size_t i, std::size_t columns) {
    const auto column = static_cast<float>(i % columns);
    const auto row = static_cast<float>(i / columns);
    return Vec2(kCell * 0.5f + column * (kCell + kGap), -kCell * 0.5f - row * (kCell + kGap));
  };
  for (std::size_t i = 0; i < buttons; ++i) {
    LevelButton& button =
        BuildLevelButton(grid, "Level " + std::to_string(i + 1), cellAt(i, kUprightColumns), tint);
    layout.Add(*button.GetComponent<engine::RectTransform>(),
               Placement::At({0.0f, 1.0f}, {kCell, kCell}, cellAt(i, kUprightColumns)),
               Placement::At({0.0f, 1.0f}, {kCell, kCell}, cellAt(i, kSidewaysColumns)));
    panel.lvlBtns.emplace_back(&button);
  }

  // Drawn last: over the buttons, and it takes their touches while shown.
  panel.lockPanel = &BuildWorldLock(content, name);
  return panel;
}

// --- the stage behind the bar ---

// Held sideways, the look of the world on screen goes on under the bar's
// column, at the panel's scale (wider where the column is wider than a
// panel), its horizon level with the panel's, so that one setting fills the
// screen. A change of world fades the new look in over the old; it follows
// the world's opening from the dimmed look to the full one.
class MenuStage : public engine::ComponentOf<MenuStage, ScreenFitted> {
 public:
  engine::Ref<MenuManager> manager;
  engine::Ref<engine::Image> back, front;  // the look faded from, and the one faded to
  static constexpr float kFadeSeconds = 0.3f;

 protected:
  void Fit(engine::IVec2 screen) override {
    const bool sideways = IsLandscape(screen);
    const float column = CanvasSizeFor(screen).x - kMenuWidth;
    const float scale = std::max(1.0f, column / kWorldLookUnits[0]);
    const Vec2 size = Vec2(kWorldLookUnits[0], kWorldLookUnits[1]) * scale;
    // The horizon stands kWorldLookHorizon above the picture's middle.
    const Vec2 at{-size.x * 0.5f, -kWorldLookHorizon * (scale - 1.0f)};
    for (engine::Image* image : {back.Get(), front.Get()}) {
      if (!image) continue;
      image->GetComponent<engine::RectTransform>()->Place({1.0f, 0.5f}, size, at);
      image->SetEnabled(sideways);
    }
  }
  void Update() override {
    ScreenFitted::Update();
    if (!manager || !front || !back) return;
    const auto index = static_cast<std::size_t>(std::max(0, manager->ActiveWorldPanelIndex()));
    if (index >= manager->worldPanels.size()) return;
    if (index != shown_) {
      if (shown_ < manager->worldPanels.size()) {
        from_ = shown_;
        fade_ = 0.0f;
      }
      shown_ = index;
    }
    fade_ = std::min(1.0f, fade_ + engine::Time::DeltaTime() / kFadeSeconds);
    Show(*front, shown_, fade_);
    Show(*back, from_, fade_ < 1.0f ? 1.0f : 0.0f);
  }

 private:
  void Show(engine::Image& image, std::size_t index, float alpha) const {
    const WorldPanel* panel =
        index < manager->worldPanels.size() ? manager->worldPanels[index].Get() : nullptr;
    if (!panel || !panel->look || alpha <= 0.0f) {
      image.colour.a = 0.0f;
      return;
    }
    image.picture = panel->look->picture;
    // Dimmed as the locked world's look is under its veil.
    const Vec4 dimmed = kLockedLookTint * (1.0f - kWorldLockVeil.a);
    const Vec4 tint = dimmed + (kWhite - dimmed) * panel->LookShown();
    image.colour = Vec4(tint.r, tint.g, tint.b, alpha);
  }

  std::size_t shown_ = std::size_t(-1), from_ = std::size_t(-1);
  float fade_ = 1.0f;
};

// --- the rest of the scene ---

void BuildTransitor(engine::Scene& scene) {
  Object& root = scene.CreateObject("SceneTransitor");
  root.AddComponent<engine::Canvas>().sortOrder = 100;
  engine::Image& image = kit::Fill(kit::Stretched(root, "Cover"), {0.0f, 0.0f, 0.0f, 0.0f});
  image.SetEnabled(false);
  auto& transitor = root.AddComponent<SceneTransitor>();
  transitor.blackoutSpeed = 2.0f;
  transitor.transitionImg = &image;
}

MenuParticleManager& BuildParticles(engine::Scene& scene) {
  Object& root = scene.CreateObject("Point particles");
  auto& manager = root.AddComponent<MenuParticleManager>();
  Object& burst = scene.CreateObject("Point gained burst", &root);
  auto& particles = burst.AddComponent<engine::ParticleSystem>();
  particles.burstCount = 24;
  particles.lifetime = 0.6f;
  particles.startSpeed = 3.0f;
  particles.startSize = 0.15f;
  particles.startColour = kGold;
  particles.endColour = {kGold.r, kGold.g, kGold.b, 0.0f};
  particles.gravity = 4.0f;
  particles.spreadDegrees = 180.0f;
  manager.pointGainedParticles = &particles;
  return manager;
}

}  // namespace

MenuSceneParts BuildMenuScene(engine::Scene& scene, const WorldList& worlds, std::int32_t dailyScene) {
  MenuSceneParts parts;
  const engine::IVec2 screen = scene.GetEngine().ScreenSize();

  // The camera looks along +z from the origin; orthographic, so that a screen
  // point converts to a place on the screen's plane (the point particles).
  Object& cameraObject = scene.CreateObject("Camera");
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.orthographic = true;
  camera.orthographicSize = 5.0f;
  camera.background = kBackdrop;
  Object& lightObject = scene.CreateObject("Light");
  lightObject.SetLocalRotation(engine::Euler(50.0f, -30.0f, 0.0f));
  lightObject.AddComponent<engine::Light>();

  AddSoundManager(scene.CreateObject("Sound"));

  Object& canvas = scene.CreateObject("Menu canvas");
  canvas.AddComponent<engine::Canvas>();
  auto& layout = canvas.AddComponent<ShapeLayout>();

  // The world panels, one layout width wide: below the bar upright, right
  // of it sideways. Then curtains over whatever a sliding panel passes
  // beyond that width, and the bar, drawn over a panel that slides by.
  constexpr float kHalf = kMenuWidth * 0.5f;
  Object& area =
      LaidOut(canvas, "World panels", layout,
              Placement::Between({0.5f, 0.0f}, {0.5f, 1.0f}, {-kHalf, 0.0f}, {kHalf, -kMenuBarHeight}),
              Placement::Between({1.0f, 0.0f}, {1.0f, 1.0f}, {-kMenuWidth, 0.0f}, {0.0f, 0.0f}));
  for (std::size_t i = 0; i < worlds.worlds.size(); ++i)
    parts.panels.push_back(&BuildWorldPanel(area, worlds.worlds[i], i, layout));
  constexpr float kCurtain = 4000.0f;
  std::vector<MenuStage*> stages;
  for (const float side : {-1.0f, 1.0f}) {
    const float from = side < 0.0f ? -kCurtain : 0.0f;
    Object& curtain = LaidOut(
        canvas, side < 0.0f ? "Left curtain" : "Right curtain", layout,
        Placement::Between({0.5f, 0.0f}, {0.5f, 1.0f}, {side * kHalf + from, 0.0f},
                           {side * kHalf + from + kCurtain, 0.0f}),
        Placement::Between({1.0f, 0.0f}, {1.0f, 1.0f}, {(side < 0.0f ? -kMenuWidth : 0.0f) + from, 0.0f},
                           {(side < 0.0f ? -kMenuWidth : 0.0f) + from + kCurtain, 0.0f}));
    kit::Fill(curtain, kBackdrop).raycastTarget = false;
    if (side < 0.0f) {
      auto& stage = curtain.AddComponent<MenuStage>();
      for (engine::Ref<engine::Image>* image : {&stage.back, &stage.front}) {
        Object& object = kit::Placed(curtain, image == &stage.back ? "Stage behind" : "Stage", {1.0f, 0.5f},
                                     {kWorldLookUnits[0], kWorldLookUnits[1]}, {0.0f, 0.0f});
        *image = &kit::PictureOn(object, nullptr, kWhite);
        (*image)->raycastTarget = false;
        (*image)->colour.a = 0.0f;
      }
      stages.push_back(&stage);
    }
  }
  parts.ui = &BuildMenuBar(canvas, layout, dailyScene > 0);
  // A tap on a locked level says here what it needs.
  Toast& toast = BuildToast(canvas);
  for (WorldPanel* panel : parts.panels) {
    for (const auto& button : panel->lvlBtns) {
      if (button) button->lockToast = &toast;
    }
  }

  // "Create": the level editor. Upright under the world panels, sideways at
  // the foot of the bar's column, side by side.
  if (EditorScenes::editor >= 0) {
    Object& column =
        LaidOut(canvas, "Create row", layout, Placement::Between({0.0f, 0.0f}, {1.0f, 1.0f}),
                Placement::Between({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {-kMenuWidth, 0.0f}));
    const Vec2 size{380.0f, 150.0f};
    static_assert(120.0f + 150.0f * 0.5f == kCreateRowTop);
    const Vec2 sideways{360.0f, 136.0f};
    static_assert(136.0f >= kMinTouchUnits);
    const Vec2 middle{0.5f, 0.5f};
    engine::Button& create =
        ui_kit::TextButton(column, "Create button", "Create", {0.5f, 0.0f}, size, {-210, 120});
    create.GetObject().AddComponent<EditorEntry>();
    layout.Add(*create.GetComponent<engine::RectTransform>(), Placement::At({0.5f, 0.0f}, size, {-210, 120}),
               Placement::At(middle, sideways, {-195, kColumnCreateY}));
    engine::Button& mine = ui_kit::TextButton(column, "My levels button", "My levels", {0.5f, 0.0f}, size,
                                              {210, 120}, ui_kit::kQuietButton);
    layout.Add(*mine.GetComponent<engine::RectTransform>(), Placement::At({0.5f, 0.0f}, size, {210, 120}),
               Placement::At(middle, sideways, {195, kColumnCreateY}));
    Object& list = BuildMyLevelsPanel(canvas, scene.GetEngine().DataFolder());
    list.GetComponent<MyLevelsPanel>()->opener = &mine;
  }

  Object& settings = kit::Stretched(canvas, "Settings panel");
  kit::Fill(settings, kWorldLockShade);
  settings.AddComponent<SettingsPanel>();
  SettingsScreen& settingsScreen = BuildSettingsScreen(settings, parts.ui->soundBtn.Get());
  settings.SetActive(false);
  if (dailyScene > 0) {
    Object& daily = kit::Stretched(canvas, "Daily panel");
    kit::Fill(daily, kWorldLockShade);
    parts.daily = &BuildDailyScreen(daily, layout);
    parts.daily->dailyScene = dailyScene;
    daily.SetActive(false);
  }

  Object& input = scene.CreateObject("Menu input");
  parts.input = &input.AddComponent<MenuInputManager>();
  parts.input->slideTreshold = std::max(1.0f, kSlideShareOfWidth * static_cast<float>(screen.x));

  parts.particles = &BuildParticles(scene);

  Object& managerObject = scene.CreateObject("Menu manager");
  auto& manager = managerObject.AddComponent<MenuManager>();
  manager.inputManager = parts.input;
  manager.uiManager = parts.ui;
  manager.worldList = &worlds;
  for (WorldPanel* panel : parts.panels) manager.worldPanels.emplace_back(panel);
  manager.settingsScreen = &settingsScreen;
  manager.dailyScene = dailyScene;
  manager.dailyScreen = parts.daily;
  parts.manager = &manager;
  for (MenuStage* stage : stages) {
    stage->manager = &manager;
    stage->Apply(screen);
  }

  AddMenuNotice(scene).worldList = &worlds;
  BuildTransitor(scene);
  layout.Apply(screen);
  return parts;
}

}  // namespace tilepath
