#include "level/level_play_scene.hpp"

#include <string>

#include "board/map.hpp"
#include "engine/button_focus.hpp"
#include "engine/ui.hpp"
#include "level/end_menu.hpp"
#include "level/game_controler.hpp"
#include "level/game_input_manager.hpp"
#include "level/game_ui_controler.hpp"
#include "progress/scene_transitor.hpp"
#include "roads/effects_manager.hpp"

namespace tilepath {

namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec4;

constexpr Vec4 kPanelColour{0.10f, 0.13f, 0.18f, 0.92f};
constexpr Vec4 kButtonColour{0.96f, 0.74f, 0.25f, 1.0f};
constexpr Vec4 kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vec4 kDarkText{0.10f, 0.10f, 0.12f, 1.0f};
constexpr Vec4 kSignColour{1.0f, 0.82f, 0.20f, 1.0f};

engine::RectTransform& AddRect(engine::Scene& scene, Object& parent, const char* name, Vec2 anchor, Vec2 size,
                               Vec2 at) {
  Object& object = scene.CreateObject(name, &parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.Place(anchor, size, at);
  return rect;
}

engine::Text& AddLabel(engine::Scene& scene, Object& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at,
                       float fontSize, const Vec4& colour, engine::Text::Align align = engine::Text::Align::Centre) {
  Object& object = AddRect(scene, parent, name, anchor, size, at).GetObject();
  auto& text = object.AddComponent<engine::Text>();
  text.fontSize = fontSize;
  text.colour = colour;
  text.alignment = align;
  text.raycastTarget = false;
  return text;
}

engine::Button& AddButton(engine::Scene& scene, Object& parent, const char* name, const char* label, Vec2 anchor,
                          Vec2 size, Vec2 at) {
  Object& object = AddRect(scene, parent, name, anchor, size, at).GetObject();
  auto& image = object.AddComponent<engine::Image>();
  image.colour = kButtonColour;
  image.cornerRadius = size.y * 0.3f;
  auto& button = object.AddComponent<engine::Button>();
  auto& text = AddLabel(scene, object, "label", {0.5f, 0.5f}, size, {0, 0}, size.y * 0.45f, kDarkText);
  text.text = label;
  return button;
}

engine::Image& AddSign(engine::Scene& scene, Object& parent, const char* name, Vec2 anchor, float size, Vec2 at) {
  Object& object = AddRect(scene, parent, name, anchor, {size, size}, at).GetObject();
  auto& image = object.AddComponent<engine::Image>();
  image.colour = kSignColour;
  image.cornerRadius = size * 0.5f;
  image.raycastTarget = false;
  return image;
}

// The mark of the button chosen with the keys: a light rim around it, drawn
// below the buttons (made before them), hidden until a key chooses one.
engine::RectTransform& AddFocusRim(engine::Scene& scene, Object& parent) {
  engine::RectTransform& rim = AddRect(scene, parent, "focus rim", {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& image = rim.GetObject().AddComponent<engine::Image>();
  image.colour = kTextColour;
  image.cornerRadius = 45;
  image.raycastTarget = false;
  rim.GetObject().SetActive(false);
  return rim;
}

// The display: caption, move counter, three signs, restart and menu buttons.
GameUIControler& BuildDisplay(engine::Scene& scene, Object& canvas) {
  Object& hud = AddRect(scene, canvas, "display", {0, 0}, {0, 0}, {0, 0}).GetObject();
  hud.GetComponent<engine::RectTransform>()->Stretch();
  auto& display = hud.AddComponent<GameUIControler>();
  auto& buttons = hud.AddComponent<GameButtonManager>();

  Object& bar = AddRect(scene, hud, "bar", {0.5f, 1.0f}, {1080, 260}, {0, -130}).GetObject();
  auto& barImage = bar.AddComponent<engine::Image>();
  barImage.colour = kPanelColour;
  barImage.raycastTarget = false;
  buttons.backBtn = &AddButton(scene, bar, "menu button", "Menu", {0.0f, 0.5f}, {200, 96}, {130, 50});
  buttons.restartBtn = &AddButton(scene, bar, "restart button", "Restart", {1.0f, 0.5f}, {200, 96}, {-130, 50});
  display.levelDataTxt = &AddLabel(scene, bar, "caption", {0.5f, 0.5f}, {500, 90}, {0, 55}, 64, kTextColour);
  display.moveCounterTxt = &AddLabel(scene, bar, "moves", {0.5f, 0.5f}, {500, 70}, {-120, -55}, 48, kTextColour);
  for (int i = 0; i < 3; ++i) {
    display.signImages.emplace_back(
        &AddSign(scene, bar, "sign", {0.5f, 0.5f}, 56, {160.0f + 72.0f * static_cast<float>(i), -55}));
  }
  display.gameButtonManager = &buttons;

  // "GameUIOutro": the display slides up out of the screen, then hides.
  auto& animator = hud.AddComponent<engine::Animator>();
  engine::AnimationClip outro;
  engine::Ref<engine::RectTransform> hudRect = hud.GetComponent<engine::RectTransform>();
  engine::Ref<Object> hudObject = &hud;
  outro.AddCurve({{0.0f, 0.0f}, {0.4f, 400.0f}}, [hudRect](float y) {
    if (!hudRect) return;
    hudRect->offsetMin.y = y;
    hudRect->offsetMax.y = y;
  });
  outro.AddEvent(0.4f, [hudObject] {
    if (hudObject) {
      for (std::size_t i = 0; i < hudObject->ChildCount(); ++i) hudObject->Child(i).SetActive(false);
    }
  });
  animator.states["GameUIOutro"] = outro;
  display.uiAnimator = &animator;
  return display;
}

// The end-of-level menu: hidden until the level is solved.
EndMenu& BuildEndMenu(engine::Scene& scene, Object& canvas) {
  Object& panel = AddRect(scene, canvas, "end menu", {0.5f, 0.5f}, {900, 1000}, {0, 0}).GetObject();
  auto& background = panel.AddComponent<engine::Image>();
  background.colour = kPanelColour;
  background.cornerRadius = 60;
  auto& menu = panel.AddComponent<EndMenu>();
  menu.signMoveSpeed = 0.8f;

  AddLabel(scene, panel, "title", {0.5f, 1.0f}, {800, 110}, {0, -110}, 80, kTextColour).text = "Solved!";
  auto& score = AddRect(scene, panel, "score", {0.5f, 1.0f}, {400, 120}, {0, -290});
  auto& scoreBack = score.GetObject().AddComponent<engine::Image>();
  scoreBack.colour = {1, 1, 1, 0.12f};
  scoreBack.cornerRadius = 40;
  menu.scoreImg = &score;
  menu.scoreTxt = &AddLabel(scene, score.GetObject(), "score text", {0.5f, 0.5f}, {400, 120}, {0, 0}, 72, kTextColour);
  for (int i = 0; i < 3; ++i) {
    menu.signs.emplace_back(
        &AddSign(scene, panel, "end sign", {0.5f, 0.5f}, 150, {-200.0f + 200.0f * static_cast<float>(i), 20}));
  }
  engine::RectTransform& rim = AddFocusRim(scene, panel);  // below the buttons
  menu.restartBtn = &AddButton(scene, panel, "end restart", "Restart", {0.5f, 0.0f}, {250, 110}, {-290, 130});
  menu.menuBtn = &AddButton(scene, panel, "end menu button", "Menu", {0.5f, 0.0f}, {250, 110}, {0, 130});
  menu.nextBtn = &AddButton(scene, panel, "end next", "Next", {0.5f, 0.0f}, {250, 110}, {290, 130});
  // The arrow keys choose a button, Enter or a controller's A presses it.
  auto& focus = panel.AddComponent<engine::ButtonFocus>();
  focus.buttons = {menu.restartBtn, menu.menuBtn, menu.nextBtn};
  focus.highlight = &rim;

  // Opening: the panel grows in, then the new points are counted.
  auto& animator = panel.AddComponent<engine::Animator>();
  engine::AnimationClip intro;
  engine::Ref<Object> panelObject = &panel;
  engine::Ref<EndMenu> menuRef = &menu;
  intro.AddCurve({{0.0f, 0.6f}, {0.25f, 1.05f}, {0.35f, 1.0f}}, [panelObject](float k) {
    if (panelObject) panelObject->SetLocalScale({k, k, k});
  });
  intro.AddEvent(0.5f, [menuRef] {
    if (menuRef) menuRef->AddPoints();
  });
  animator.states["EndMenuIntro"] = intro;
  animator.defaultState = "EndMenuIntro";
  panel.SetActive(false);
  return menu;
}

}  // namespace

void AddSceneTransitor(engine::Scene& scene) {
  Object& root = scene.CreateObject("scene transitor");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortOrder = 1000;
  Object& cover = scene.CreateObject("cover", &root);
  cover.AddComponent<engine::RectTransform>().Stretch({-4000, -4000}, {-4000, -4000});
  auto& image = cover.AddComponent<engine::Image>();
  image.colour = {0, 0, 0, 0};
  image.SetEnabled(false);
  auto& transitor = root.AddComponent<SceneTransitor>();
  transitor.blackoutSpeed = 3.0f;
  transitor.transitionImg = &image;
}

PlayableLevelParts BuildPlayableLevel(engine::Scene& scene, const LevelFile& file, const LevelData& level,
                                      const WorldData& world, const WorldList& list) {
  PlayableLevelParts parts;
  LevelSceneOptions options;
  options.worldID = world.ID;
  options.levelName = world.Name + " " + std::to_string(level.ID) + " (" + level.file + ")";
  parts.board = BuildLevelScene(scene, file, options);
  if (parts.board.map) {
    for (const auto& block : parts.board.map->startingBlocks) parts.blocks.push_back(block);
  }

  Object& ui = scene.CreateObject("level ui");
  ui.AddComponent<engine::Canvas>();
  GameUIControler& display = BuildDisplay(scene, ui);
  display.endMenu = &BuildEndMenu(scene, ui);
  parts.display = &display;

  Object& control = scene.CreateObject("level control");
  auto& input = control.AddComponent<GameInputManager>();
  // A swipe is a drag of about a twentieth of the screen's width.
  input.swipeTreshold = 40.0f;
  auto& controler = control.AddComponent<GameControler>();
  controler.levelData = &level;
  controler.worldData = &world;
  controler.theList = &list;
  controler.map = parts.board.map;
  controler.gameInputManager = &input;
  controler.gameUIControler = &display;
  controler.effectsManager = parts.board.effects;
  parts.controler = &controler;
  parts.input = &input;

  AddSceneTransitor(scene);
  return parts;
}

}  // namespace tilepath
