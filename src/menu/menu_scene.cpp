#include "menu/menu_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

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

// --- colours ---

constexpr Vec4 kBackdrop{0.13f, 0.16f, 0.22f, 1.0f};
constexpr Vec4 kBarColour{0.08f, 0.10f, 0.15f, 1.0f};
constexpr Vec4 kInk{0.05f, 0.05f, 0.07f, 1.0f};
constexpr Vec4 kTrackColour{0.22f, 0.24f, 0.31f, 1.0f};
constexpr Vec4 kFillColour{0.36f, 0.78f, 0.45f, 1.0f};
constexpr Vec4 kLockShade{0.10f, 0.12f, 0.18f, 0.55f};
constexpr Vec4 kWorldLockShade{0.04f, 0.05f, 0.08f, 0.9f};
constexpr Vec4 kUnlockColour{0.30f, 0.70f, 0.40f, 1.0f};
// One tint per world, repeated beyond the sixth.
constexpr Vec4 kWorldTints[] = {
    {0.29f, 0.56f, 0.89f, 1.0f}, {0.36f, 0.70f, 0.38f, 1.0f}, {0.90f, 0.56f, 0.22f, 1.0f},
    {0.62f, 0.40f, 0.80f, 1.0f}, {0.86f, 0.35f, 0.42f, 1.0f}, {0.25f, 0.70f, 0.70f, 1.0f},
};

// --- procedural pictures (progress/picture_kit.hpp), tinted by the Image ---

bool InSpeaker(Vec2 p) {
  return InBox(p, {0.12f, 0.38f}, {0.32f, 0.62f}) ||
         InTriangle(p, {0.30f, 0.38f}, {0.30f, 0.62f}, {0.56f, 0.84f}) ||
         InTriangle(p, {0.30f, 0.38f}, {0.56f, 0.84f}, {0.56f, 0.16f});
}

struct Pictures {
  std::shared_ptr<const engine::Texture> soundOn, soundOff, arrowLeft, arrowRight, cross, gear, star, padlock;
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
    made.padlock = Picture([](Vec2 p) {
      const bool body = InBox(p, {0.22f, 0.12f}, {0.78f, 0.55f});
      const bool shackle = p.y >= 0.55f && InRing(p, {0.5f, 0.55f}, 0.14f, 0.23f);
      const bool legs = InBox(p, {0.27f, 0.50f}, {0.36f, 0.58f}) || InBox(p, {0.64f, 0.50f}, {0.73f, 0.58f});
      const bool keyhole = InCircle(p, {0.5f, 0.38f}, 0.06f) || InBox(p, {0.47f, 0.20f}, {0.53f, 0.36f});
      return (body && !keyhole) || shackle || legs;
    });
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
    if (*picture) (*picture)->Pixels();
  }
  const GamePictures& shared = SharedPictures();
  for (const auto* picture : {&shared.star, &shared.starOutline}) {
    if (*picture) (*picture)->Pixels();
  }
}

namespace {

// --- building blocks ---

Object& Child(Object& parent, std::string name) {
  return parent.GetScene().CreateObject(std::move(name), &parent);
}

engine::RectTransform& Placed(Object& object, Vec2 anchor, Vec2 size, Vec2 at) {
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.Place(anchor, size, at);
  return rect;
}

engine::RectTransform& Stretched(Object& object, Vec2 marginMin = Vec2(0.0f), Vec2 marginMax = Vec2(0.0f)) {
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.Stretch(marginMin, marginMax);
  return rect;
}

engine::Image& AddImage(Object& object, Vec4 colour, std::shared_ptr<const engine::Texture> picture = nullptr,
                        float cornerRadius = 0.0f) {
  auto& image = object.AddComponent<engine::Image>();
  image.colour = colour;
  image.picture = std::move(picture);
  image.cornerRadius = cornerRadius;
  image.preserveAspect = image.picture != nullptr;
  return image;
}

engine::Text& AddText(Object& object, std::string text, float fontSize, Vec4 colour) {
  auto& label = object.AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.colour = colour;
  label.raycastTarget = false;
  return label;
}

// A rounded button with a white icon on it; the icon's Image is returned
// through `icon` when asked for.
engine::Button& IconButton(Object& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 at,
                           std::shared_ptr<const engine::Texture> picture, engine::Image** icon = nullptr) {
  Object& object = Child(parent, name);
  Placed(object, anchor, size, at);
  AddImage(object, ui_kit::kQuietButton, nullptr, 28.0f);
  auto& button = object.AddComponent<engine::Button>();
  Object& iconObject = Child(object, name + " icon");
  Stretched(iconObject, Vec2(18.0f), Vec2(18.0f));
  engine::Image& image = AddImage(iconObject, kWhite, std::move(picture));
  image.raycastTarget = false;
  if (icon) *icon = &image;
  return button;
}

// --- the menu bar ---

MenuUIManager& BuildMenuBar(Object& canvas, ShapeLayout& layout, bool daily) {
  const Pictures& pictures = MenuPictures();
  Object& bar = Child(canvas, "Menu bar");
  // Upright: a band across the top. Sideways: the column left of the world
  // panels.
  layout.Add(bar.AddComponent<engine::RectTransform>(),
             Placement::Between({0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -kMenuBarHeight}),
             Placement::Between({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {-kMenuWidth, 0.0f}));
  AddImage(bar, kBarColour);
  auto& ui = bar.AddComponent<MenuUIManager>();
  ui.completionBarSpeed = 0.25f;

  // Upright, the top row: settings and sound on the left, the score in the
  // middle, exit on the right; the second row: the arrows round the
  // completion bar. Sideways, from the top: the score, the arrows round the
  // bar, the three buttons in a row.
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
  ui.settingsBtn = &IconButton(bar, "Settings button", topLeft, button, {100, kTopRow}, pictures.gear);
  place(ui.settingsBtn->GetObject(), Placement::At(topLeft, button, {100, kTopRow}),
        Placement::At(centre, button, {-200, -150}));
  engine::Image* soundIcon = nullptr;
  ui.soundBtn =
      &IconButton(bar, "Sound button", topLeft, button, {260, kTopRow}, pictures.soundOn, &soundIcon);
  place(ui.soundBtn->GetObject(), Placement::At(topLeft, button, {260, kTopRow}),
        Placement::At(centre, button, {0, -150}));
  ui.soundBtnRenderer = soundIcon;
  ui.soundBtnOn = pictures.soundOn;
  ui.soundBtnOff = pictures.soundOff;
  ui.exitBtn = &IconButton(bar, "Exit button", topRight, button, {-100, kTopRow}, pictures.cross);
  place(ui.exitBtn->GetObject(), Placement::At(topRight, button, {-100, kTopRow}),
        Placement::At(centre, button, {200, -150}));

  Object& star = Child(bar, "Score star");
  Placed(star, topCentre, {90, 90}, {-90, kTopRow});
  place(star, Placement::At(topCentre, {90, 90}, {-90, kTopRow}),
        Placement::At(centre, {110, 110}, {-100, 230}));
  AddImage(star, kGold, pictures.star).raycastTarget = false;
  Object& score = Child(bar, "Score");
  Placed(score, topCentre, {260, 110}, {95, kTopRow});
  place(score, Placement::At(topCentre, {260, 110}, {95, kTopRow}),
        Placement::At(centre, {260, 110}, {95, 230}));
  ui.scoreTxt = &AddText(score, "0", 80.0f, kWhite);
  ui.scoreTxt->alignment = engine::Text::Align::Left;

  ui.leftBtn = &IconButton(bar, "Left arrow", topLeft, button, {100, kSecondRow}, pictures.arrowLeft);
  place(ui.leftBtn->GetObject(), Placement::At(topLeft, button, {100, kSecondRow}),
        Placement::At(centre, button, {-330, 50}));
  ui.rightBtn = &IconButton(bar, "Right arrow", topRight, button, {-100, kSecondRow}, pictures.arrowRight);
  place(ui.rightBtn->GetObject(), Placement::At(topRight, button, {-100, kSecondRow}),
        Placement::At(centre, button, {330, 50}));

  Object& track = Child(bar, "Completion bar");
  Placed(track, topCentre, {680, 80}, {0, kSecondRow});
  place(track, Placement::At(topCentre, {680, 80}, {0, kSecondRow}),
        Placement::At(centre, {480, 80}, {0, 50}));
  AddImage(track, kTrackColour, nullptr, 18.0f);
  Object& fill = Child(track, "Completion fill");
  Stretched(fill);
  engine::Image& fillImage = AddImage(fill, kFillColour, nullptr, 18.0f);
  fillImage.fill = engine::Image::Fill::Horizontal;
  fillImage.fillAmount = 0.0f;
  fillImage.raycastTarget = false;
  ui.completionFillImg = &fillImage;
  // The black label is the white one's shadow.
  Object& black = Child(track, "Completion black");
  Stretched(black, {4.0f, -4.0f}, {-4.0f, 4.0f});
  ui.completionTextBlack = &AddText(black, "0%", 50.0f, kInk);
  Object& white = Child(track, "Completion white");
  Stretched(white);
  ui.completionTextWhite = &AddText(white, "0%", 50.0f, kWhite);

  // The daily puzzle: upright in the top row, right of the score; sideways
  // under the three buttons.
  if (daily) {
    const Vec2 size{200, kMenuButtonSize};
    Object& dailyObject = Child(bar, "Daily button");
    Placed(dailyObject, topRight, size, {-280, kTopRow});
    place(dailyObject, Placement::At(topRight, size, {-280, kTopRow}),
          Placement::At(centre, {340, kMenuButtonSize}, {0, -320}));
    AddImage(dailyObject, ui_kit::kQuietButton, nullptr, 28.0f);
    ui.dailyBtn = &dailyObject.AddComponent<engine::Button>();
    Object& label = Child(dailyObject, "Daily label");
    Stretched(label);
    AddText(label, "Daily", 56.0f, kWhite);
  }
  return ui;
}

// --- world panels ---

LevelButton& BuildLevelButton(Object& grid, const std::string& name, Vec2 at, Vec4 tint) {
  const Pictures& pictures = MenuPictures();
  Object& object = Child(grid, name);
  Placed(object, {0.0f, 1.0f}, {280.0f, 280.0f}, at);
  AddImage(object, tint, nullptr, 40.0f);
  object.AddComponent<engine::Button>();
  auto& button = object.AddComponent<LevelButton>();

  Object& number = Child(object, "Number");
  Placed(number, {0.5f, 0.5f}, {260, 150}, {0, 35});
  button.levelNoTxt = &AddText(number, "", 110.0f, kWhite);

  // Empty stars under the marks: the stars not earned yet stay as outlines.
  Object& emptyStars = Child(object, "Empty stars");
  Stretched(emptyStars);
  button.emptyStars = &emptyStars;
  for (int i = 0; i < 3; ++i) {
    Object& outline = Child(emptyStars, "Star outline " + std::to_string(i + 1));
    Placed(outline, {0.5f, 0.5f}, {78, 78}, {-80.0f + 80.0f * static_cast<float>(i), -85.0f});
    AddImage(outline, ui_kit::kStarMissing, SharedPictures().starOutline).raycastTarget = false;
  }
  for (int i = 0; i < 3; ++i) {
    Object& mark = Child(object, "Point " + std::to_string(i + 1));
    Placed(mark, {0.5f, 0.5f}, {70, 70}, {-80.0f + 80.0f * static_cast<float>(i), -85.0f});
    engine::Image& image = AddImage(mark, ui_kit::kStarEarned, pictures.star);
    image.raycastTarget = false;
    button.pointImgs.emplace_back(&image);
  }

  Object& locked = Child(object, "Locked");
  Stretched(locked);
  AddImage(locked, kLockShade, nullptr, 40.0f);
  // A locked level: its number dimmed, a padlock in the corner and the score
  // needed where the marks would be.
  Object& padlock = Child(locked, "Padlock");
  Placed(padlock, {0.5f, 0.5f}, {64, 64}, {100, 100});
  AddImage(padlock, kWhite, pictures.padlock).raycastTarget = false;
  // "★ 101": the stars the level needs, where the marks would be.
  Object& needed = Child(locked, "Score needed");
  Placed(needed, {0.5f, 0.5f}, {260, 80}, {22, -85});
  button.scoreToUnlockTxt = &AddText(needed, "", 60.0f, kWhite);
  Object& neededStar = Child(locked, "Score needed star");
  Placed(neededStar, {0.5f, 0.5f}, {56, 56}, {-72, -85});
  AddImage(neededStar, kGold, pictures.star).raycastTarget = false;
  button.lockedPanel = &locked;
  locked.SetActive(false);
  return button;
}

WorldLockPanel& BuildWorldLock(Object& content) {
  const Pictures& pictures = MenuPictures();
  Object& overlay = Child(content, "World lock");
  Stretched(overlay);
  AddImage(overlay, kWorldLockShade);
  auto& lock = overlay.AddComponent<WorldLockPanel>();

  Object& padlock = Child(overlay, "Padlock");
  Placed(padlock, {0.5f, 0.5f}, {240, 240}, {0, 300});
  AddImage(padlock, kWhite, pictures.padlock).raycastTarget = false;
  // "★ 125 to unlock", in the words of the level buttons' locks.
  Object& star = Child(overlay, "Star to unlock");
  Placed(star, {0.5f, 0.5f}, {110, 110}, {-190, -10});
  AddImage(star, kGold, pictures.star).raycastTarget = false;
  Object& score = Child(overlay, "Score to unlock");
  Placed(score, {0.5f, 0.5f}, {600, 140}, {0, -10});
  lock.scoreToUnlockTxt = &AddText(score, "", 120.0f, kGold);
  Object& caption = Child(overlay, "Caption");
  Placed(caption, {0.5f, 0.5f}, {900, 80}, {0, -105});
  AddText(caption, "to unlock", 60.0f, kWhite);

  Object& buttonObject = Child(overlay, "Unlock button");
  Placed(buttonObject, {0.5f, 0.5f}, {440, 150}, {0, -220});
  AddImage(buttonObject, kUnlockColour, nullptr, 40.0f);
  lock.unlockBtn = &buttonObject.AddComponent<engine::Button>();
  Object& label = Child(buttonObject, "Label");
  Stretched(label);
  AddText(label, "Unlock", 70.0f, kWhite);

  overlay.SetActive(false);
  return lock;
}

WorldPanel& BuildWorldPanel(Object& area, const WorldData& world, std::size_t index, ShapeLayout& layout) {
  Object& object = Child(area, "World " + std::to_string(index + 1));
  Stretched(object);  // home: both offsets zero
  auto& panel = object.AddComponent<WorldPanel>();
  panel.moveSpeed = 3.0f;

  Object& content = Child(object, "Content");
  Stretched(content);
  panel.thePanel = &content;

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
  Object& grid = Child(content, "Levels");
  Placed(grid, {0.5f, 0.5f}, gridSize(kUprightColumns), {0, -60});
  layout.Add(*grid.GetComponent<engine::RectTransform>(),
             Placement::At({0.5f, 0.5f}, gridSize(kUprightColumns), {0, -60}),
             Placement::At({0.5f, 0.5f}, gridSize(kSidewaysColumns), {0, -60}).Scaled(kSidewaysScale));
  // The title just above the buttons, however tall the screen.
  Object& title = Child(grid, "Title");
  Placed(title, {0.5f, 1.0f}, {1000, 120}, {0, 110});
  AddText(title, world.Name.empty() ? "World " + std::to_string(index + 1) : world.Name, 76.0f, kWhite);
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
  panel.lockPanel = &BuildWorldLock(content);
  return panel;
}

// --- the rest of the scene ---

void BuildTransitor(engine::Scene& scene) {
  Object& root = scene.CreateObject("SceneTransitor");
  root.AddComponent<engine::Canvas>().sortOrder = 100;
  Object& cover = Child(root, "Cover");
  Stretched(cover);
  engine::Image& image = AddImage(cover, {0.0f, 0.0f, 0.0f, 0.0f});
  image.SetEnabled(false);
  auto& transitor = root.AddComponent<SceneTransitor>();
  transitor.blackoutSpeed = 2.0f;
  transitor.transitionImg = &image;
}

MenuParticleManager& BuildParticles(engine::Scene& scene) {
  Object& root = scene.CreateObject("Point particles");
  auto& manager = root.AddComponent<MenuParticleManager>();
  Object& burst = Child(root, "Point gained burst");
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
  Object& area = Child(canvas, "World panels");
  constexpr float kHalf = kMenuWidth * 0.5f;
  layout.Add(area.AddComponent<engine::RectTransform>(),
             Placement::Between({0.5f, 0.0f}, {0.5f, 1.0f}, {-kHalf, 0.0f}, {kHalf, -kMenuBarHeight}),
             Placement::Between({1.0f, 0.0f}, {1.0f, 1.0f}, {-kMenuWidth, 0.0f}, {0.0f, 0.0f}));
  for (std::size_t i = 0; i < worlds.worlds.size(); ++i)
    parts.panels.push_back(&BuildWorldPanel(area, worlds.worlds[i], i, layout));
  constexpr float kCurtain = 4000.0f;
  for (const float side : {-1.0f, 1.0f}) {
    Object& curtain = Child(canvas, side < 0.0f ? "Left curtain" : "Right curtain");
    const float from = side < 0.0f ? -kCurtain : 0.0f;
    layout.Add(
        curtain.AddComponent<engine::RectTransform>(),
        Placement::Between({0.5f, 0.0f}, {0.5f, 1.0f}, {side * kHalf + from, 0.0f},
                           {side * kHalf + from + kCurtain, 0.0f}),
        Placement::Between({1.0f, 0.0f}, {1.0f, 1.0f}, {(side < 0.0f ? -kMenuWidth : 0.0f) + from, 0.0f},
                           {(side < 0.0f ? -kMenuWidth : 0.0f) + from + kCurtain, 0.0f}));
    AddImage(curtain, kBackdrop).raycastTarget = false;
  }
  parts.ui = &BuildMenuBar(canvas, layout, dailyScene > 0);
  // A tap on a locked level says here what it needs.
  Toast& toast = BuildToast(canvas);
  for (WorldPanel* panel : parts.panels) {
    for (const auto& button : panel->lvlBtns) {
      if (button) button->lockToast = &toast;
    }
  }

  Object& settings = Child(canvas, "Settings panel");
  Stretched(settings);
  AddImage(settings, kWorldLockShade);
  settings.AddComponent<SettingsPanel>();
  SettingsScreen& settingsScreen = BuildSettingsScreen(settings, parts.ui->soundBtn.Get());
  settings.SetActive(false);
  if (dailyScene > 0) {
    Object& daily = Child(canvas, "Daily panel");
    Stretched(daily);
    AddImage(daily, kWorldLockShade);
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

  AddMenuNotice(scene);
  BuildTransitor(scene);
  layout.Apply(screen);
  return parts;
}

}  // namespace tilepath
