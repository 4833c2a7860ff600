#include "level/level_play_scene.hpp"

#include <algorithm>
#include <string>

#include "board/effects_manager.hpp"
#include "board/map.hpp"
#include "engine/button_focus.hpp"
#include "engine/ui.hpp"
#include "level/end_menu.hpp"
#include "level/game_controler.hpp"
#include "level/game_input_manager.hpp"
#include "level/game_ui_controler.hpp"
#include "level/hint_display.hpp"
#include "level/level_tip.hpp"
#include "level/solve_show.hpp"
#include "look/board_framing.hpp"
#include "look/screen_layout.hpp"
#include "progress/scene_transitor.hpp"
#include "solve/board_model.hpp"
#include "ui/picture_kit.hpp"
#include "ui/star_line.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec4;

constexpr Vec4 kPanelColour{0.10f, 0.13f, 0.18f, 1.0f};
// The display's band and columns lie over the world's setting, which shows
// through them.
constexpr Vec4 kBarColour{0.10f, 0.13f, 0.18f, 0.62f};
constexpr Vec4 kShade{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Vec4 kScoreBack{0.19f, 0.22f, 0.27f, 1.0f};
// Every button of the level, and at least the least touch size.
constexpr float kHudButtonHeight = 140.0f;
static_assert(kHudButtonHeight >= kMinTouchUnits);

engine::RectTransform& AddRect(Object& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at) {
  return *ui_kit::Placed(parent, name, anchor, size, at).GetComponent<engine::RectTransform>();
}

// A label whose text is set later.
engine::Text& AddLabel(Object& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 at, float fontSize,
                       const Vec4& colour, engine::Text::Align align = engine::Text::Align::Centre) {
  return ui_kit::Label(parent, name, anchor, size, at, "", fontSize, colour, align);
}

engine::Button& AddButton(Object& parent, const char* name, const char* label, Vec2 anchor, Vec2 size,
                          Vec2 at) {
  Object& object = AddRect(parent, name, anchor, size, at).GetObject();
  ui_kit::Fill(object, ui_kit::kButton, size.y * 0.3f);
  auto& button = object.AddComponent<engine::Button>();
  // Stretched over the button, so that it moves and grows with it.
  auto& text = AddLabel(object, "label", {0.5f, 0.5f}, size, {0, 0}, std::min(size.y * 0.45f, size.x * 0.2f),
                        ui_kit::kInk);
  text.GetComponent<engine::RectTransform>()->Stretch();
  text.text = label;
  return button;
}

// A point sign: a star, over the outline of a star that stays when the sign
// goes, so that a star not (or no longer) earned reads as an empty one.
// `outlineRect`, when given, receives the outline's rectangle (for a layout
// that moves the sign, to move its outline too).
engine::Image& AddSign(Object& parent, const char* name, Vec2 anchor, float size, Vec2 at,
                       engine::RectTransform** outlineRect = nullptr) {
  engine::RectTransform& outlineBox = AddRect(parent, "star outline", anchor, Vec2(size * 1.15f), at);
  if (outlineRect) *outlineRect = &outlineBox;
  Object& outline = outlineBox.GetObject();
  auto& empty = outline.AddComponent<engine::Image>();
  empty.picture = SharedPictures().starOutline;
  empty.colour = ui_kit::kStarMissing;
  empty.raycastTarget = false;
  Object& object = AddRect(parent, name, anchor, {size, size}, at).GetObject();
  auto& image = object.AddComponent<engine::Image>();
  image.colour = ui_kit::kStarEarned;
  image.picture = SharedPictures().star;
  image.raycastTarget = false;
  return image;
}

// The mark of the button chosen with the keys: a light rim around it, drawn
// below the buttons (made before them), hidden until a key chooses one.
engine::RectTransform& AddFocusRim(Object& parent) {
  engine::RectTransform& rim = AddRect(parent, "focus rim", {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& image = rim.GetObject().AddComponent<engine::Image>();
  image.colour = ui_kit::kWhite;
  image.cornerRadius = 45;
  image.raycastTarget = false;
  rim.GetObject().SetActive(false);
  return rim;
}

// The display: caption, move counter, three signs, restart and menu buttons;
// a band across the top when upright, two columns at the sides when held
// sideways.
GameUIControler& BuildDisplay(Object& canvas, ShapeLayout& layout) {
  Object& hud = AddRect(canvas, "display", {0, 0}, {0, 0}, {0, 0}).GetObject();
  hud.GetComponent<engine::RectTransform>()->Stretch();
  auto& display = hud.AddComponent<GameUIControler>();
  auto& buttons = hud.AddComponent<GameButtonManager>();

  const Vec2 topLeft{0.0f, 1.0f};
  const Vec2 topRight{1.0f, 1.0f};
  const Vec2 top{0.5f, 1.0f};
  const float column = kHudColumnWidth * 0.5f;
  const auto place = [&](engine::RectTransform& rect, const Placement& upright, const Placement& sideways) {
    layout.Add(rect, upright, sideways);
    return &rect.GetObject();
  };
  const auto background = [&](const char* name, const Placement& upright, const Placement& sideways) {
    Object& bar = *place(AddRect(hud, name, {0, 0}, {0, 0}, {0, 0}), upright, sideways);
    auto& image = bar.AddComponent<engine::Image>();
    image.colour = kBarColour;
    image.raycastTarget = false;
  };
  background("bar", Placement::Between(topLeft, topRight, {0.0f, -kHudBandHeight}),
             Placement::Between({0.0f, 0.0f}, topLeft, {0.0f, 0.0f}, {kHudColumnWidth, 0.0f}));
  background("bar right", Placement::Hidden(),
             Placement::Between({1.0f, 0.0f}, topRight, {-kHudColumnWidth, 0.0f}, {0.0f, 0.0f}));

  const Vec2 button{240.0f, kHudButtonHeight};
  buttons.backBtn = &AddButton(hud, "menu button", "Menu", topLeft, button, {150, -100});
  place(*buttons.backBtn->GetComponent<engine::RectTransform>(), Placement::At(topLeft, button, {150, -100}),
        Placement::At(topLeft, {300, kHudButtonHeight}, {column, -110}));
  buttons.restartBtn = &AddButton(hud, "restart button", "Restart", topRight, button, {-150, -100});
  place(*buttons.restartBtn->GetComponent<engine::RectTransform>(),
        Placement::At(topRight, button, {-150, -100}),
        Placement::At(topRight, {300, kHudButtonHeight}, {-column, -110}));
  // Undo: at the foot, left of the hint, upright; at the foot of the left
  // column sideways. Shown from the first move.
  const Vec2 undoSize{300.0f, 150.0f};
  buttons.undoBtn =
      &AddButton(hud, "undo button", "Undo", {0.0f, 0.0f}, undoSize, {190, kHudFootHeight * 0.5f});
  buttons.undoBtn->GetComponent<engine::Image>()->colour = ui_kit::kQuietButton;
  buttons.undoBtn->GetObject().Child(0).GetComponent<engine::Text>()->colour = ui_kit::kWhite;
  place(*buttons.undoBtn->GetComponent<engine::RectTransform>(),
        Placement::At({0.0f, 0.0f}, undoSize, {190, kHudFootHeight * 0.5f}),
        Placement::At({0.0f, 0.0f}, undoSize, {column, 150}));
  buttons.undoBtn->GetObject().SetActive(false);
  display.levelDataTxt = &AddLabel(hud, "caption", top, {500, 100}, {0, -100}, 64, ui_kit::kWhite);
  place(*display.levelDataTxt->GetComponent<engine::RectTransform>(),
        Placement::At(top, {500, 100}, {0, -100}), Placement::At(topLeft, {360, 100}, {column, -270}));
  // Upright, the second row: "Moves 6/8  ★★☆  within 8 moves".
  display.moveCounterTxt = &AddLabel(hud, "moves", top, {400, 80}, {-250, -225}, 48, ui_kit::kWhite);
  place(*display.moveCounterTxt->GetComponent<engine::RectTransform>(),
        Placement::At(top, {400, 80}, {-250, -225}), Placement::At(topRight, {380, 80}, {-column, -260}));
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<float>(i);
    const Vec2 upright{10.0f + 72.0f * k, -225};
    const Vec2 sideways{-column + 84.0f * (k - 1.0f), -360};
    engine::RectTransform* outline = nullptr;
    engine::Image& sign = AddSign(hud, "sign", top, 56, upright, &outline);
    place(*sign.GetComponent<engine::RectTransform>(), Placement::At(top, {56, 56}, upright),
          Placement::At(topRight, {64, 64}, sideways));
    place(*outline, Placement::At(top, Vec2(56 * 1.15f), upright),
          Placement::At(topRight, Vec2(64 * 1.15f), sideways));
    display.signImages.emplace_back(&sign);
  }
  // "Moves 2/4 ★★★ within 4 moves": the budget says, in words, what the
  // stars are kept for.
  display.budgetTxt = &AddLabel(hud, "budget", top, {340, 70}, {370, -225}, 40, ui_kit::kWhite);
  place(*display.budgetTxt->GetComponent<engine::RectTransform>(), Placement::At(top, {340, 70}, {370, -225}),
        Placement::At(topRight, {kHudColumnWidth - 20.0f, 70}, {-column, -440}));
  display.gameButtonManager = &buttons;

  // "GameUIOutro": the display slides up out of the screen, then hides.
  auto& animator = hud.AddComponent<engine::Animator>();
  engine::AnimationClip outro;
  engine::Ref<engine::RectTransform> hudRect = hud.GetComponent<engine::RectTransform>();
  engine::Ref<Object> hudObject = &hud;
  outro.AddCurve({{0.0f, 0.0f}, {0.4f, kLayoutLongSide}}, [hudRect](float y) {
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

// The end-of-level menu: hidden until the level is solved. An even shade
// over the whole screen, and on it an opaque panel.
EndMenu& BuildEndMenu(Object& canvas) {
  Object& shade = AddRect(canvas, "end menu", {0, 0}, {0, 0}, {0, 0}).GetObject();
  shade.GetComponent<engine::RectTransform>()->Stretch();
  auto& dim = shade.AddComponent<engine::Image>();
  dim.colour = kShade;
  dim.raycastTarget = false;
  auto& menu = shade.AddComponent<EndMenu>();
  menu.signMoveSpeed = 0.8f;

  // Square, so that it fits a phone held either way.
  Object& panel = AddRect(shade, "panel", {0.5f, 0.5f}, {900, 900}, {0, 0}).GetObject();
  auto& background = panel.AddComponent<engine::Image>();
  background.colour = kPanelColour;
  background.cornerRadius = 60;

  AddLabel(panel, "title", {0.5f, 1.0f}, {800, 110}, {0, -90}, 80, ui_kit::kWhite).text = "Solved!";
  auto& score = AddRect(panel, "score", {0.5f, 1.0f}, {400, 120}, {0, -240});
  auto& scoreBack = score.GetObject().AddComponent<engine::Image>();
  scoreBack.colour = kScoreBack;
  scoreBack.cornerRadius = 40;
  menu.scoreImg = &score;
  menu.scoreTxt =
      &AddLabel(score.GetObject(), "score text", {0.5f, 0.5f}, {400, 120}, {0, 0}, 72, ui_kit::kWhite);
  AddStarLine(panel, "total", {0.5f, 1.0f}, {300, 120}, {-360, -240}, "Total \u2605", 60, ui_kit::kWhite,
              engine::Text::Align::Right);
  for (int i = 0; i < 3; ++i) {
    const float x = -200.0f + 200.0f * static_cast<float>(i);
    menu.signs.emplace_back(&AddSign(panel, "end sign", {0.5f, 0.5f}, 150, {x, 0}));
    // A grey star is one earned on an earlier play: it says so.
    engine::Text& best = AddLabel(panel, "best", {0.5f, 0.5f}, {180, 60}, {x, -100}, 44, ui_kit::kWhite);
    best.text = "best";
    best.GetObject().SetActive(false);
    menu.bestTags.emplace_back(&best);
  }
  // Why: the moves made against the stars' limits.
  menu.reasonTxt = &AddStarLine(panel, "reason", {0.5f, 0.5f}, {840, 66}, {0, -150}, "", 52, ui_kit::kWhite);
  menu.limitsTxt = &AddStarLine(panel, "limits", {0.5f, 0.5f}, {840, 60}, {0, -207}, "", 48, ui_kit::kWhite);
  engine::RectTransform& rim = AddFocusRim(panel);  // below the buttons
  // Next is the one main button; Restart and Menu stand smaller beside it.
  const Vec2 side{210.0f, kHudButtonHeight};
  const Vec2 main{380.0f, 160.0f};
  menu.restartBtn = &AddButton(panel, "end restart", "Restart", {0.5f, 0.0f}, side, {-320, 115});
  menu.menuBtn = &AddButton(panel, "end menu button", "Menu", {0.5f, 0.0f}, side, {320, 115});
  menu.nextBtn = &AddButton(panel, "end next", "Next", {0.5f, 0.0f}, main, {0, 115});
  for (engine::Button* quiet : {menu.restartBtn.Get(), menu.menuBtn.Get()}) {
    quiet->GetComponent<engine::Image>()->colour = ui_kit::kQuietButton;
    quiet->GetObject().Child(0).GetComponent<engine::Text>()->colour = ui_kit::kWhite;
  }
  // The arrow keys choose a button, Enter or a controller's A presses it.
  auto& focus = panel.AddComponent<engine::ButtonFocus>();
  focus.buttons = {menu.restartBtn, menu.nextBtn, menu.menuBtn};
  focus.highlight = &rim;

  // Opening: the panel grows in, then the new points are counted.
  auto& animator = shade.AddComponent<engine::Animator>();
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
  shade.SetActive(false);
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
                                      const WorldData& world, const WorldList& list, bool everyLook) {
  PlayableLevelParts parts;
  LevelSceneOptions options;
  options.everyLook = everyLook;
  options.worldID = world.ID;
  options.levelName = world.Name + " " + std::to_string(level.ID) + " (" + level.file + ")";
  parts.board = BuildLevelScene(scene, file, options);
  if (parts.board.map) {
    for (const auto& block : parts.board.map->startingBlocks) parts.blocks.push_back(block);
  }

  Object& ui = scene.CreateObject("level ui");
  ui.AddComponent<engine::Canvas>();
  auto& layout = ui.AddComponent<ShapeLayout>();
  GameUIControler& display = BuildDisplay(ui, layout);
  display.endMenu = &BuildEndMenu(ui);
  parts.display = &display;
  std::string rulesError;  // a level the model cannot play simply has no hint
  parts.hint = &BuildHintDisplay(ui, parts.board.map, BoardRules::Build(file, world.ID, rulesError));
  // Held sideways, the hint button stands at the foot of the right column,
  // beside the board instead of over it.
  if (parts.hint->hintBtn) {
    const Vec2 size{300, 150};
    layout.Add(*parts.hint->hintBtn->GetComponent<engine::RectTransform>(),
               Placement::At({0.5f, 0.0f}, size, {0, kHudFootHeight * 0.5f}),
               Placement::At({1.0f, 0.0f}, size, {-kHudColumnWidth * 0.5f, 150}));
  }
  layout.Apply(scene.GetEngine().ScreenSize());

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
  controler.hintDisplay = parts.hint;
  controler.solveShow = &BuildSolveShow(ui, parts.board.map, parts.board.effects);
  parts.controler = &controler;
  parts.input = &input;
  if (file.tip) {
    parts.tip = &BuildTipOverlay(ui, layout, *file.tip, &input);
    parts.tip->map = parts.board.map;
    parts.tip->hint = parts.hint;
    // The teaching line keeps clear of the board and its map roads, with
    // what stands on them (bridges, barriers).
    for (const float y : {0.0f, 1.1f}) {  // the ground, over a barrier on a bridge
      for (const float x : {0.0f, static_cast<float>(file.size.x)}) {
        for (const float z : {0.0f, static_cast<float>(file.size.y)})
          parts.tip->keepClear.push_back({x, y, z});
      }
      for (const LevelMapRoad& road : file.mapRoads) {
        for (const float dx : {0.0f, 1.0f}) {
          for (const float dz : {0.0f, 1.0f}) {
            parts.tip->keepClear.push_back(
                {static_cast<float>(road.at.x) + dx, y, static_cast<float>(road.at.y) + dz});
          }
        }
      }
    }
    layout.Apply(scene.GetEngine().ScreenSize());  // with the tip's panel
    // The board is framed above the tip's panel, for the whole level: the
    // panel covers none of it, and the camera never jumps when it goes.
    if (BoardFraming* framing =
            parts.board.camera ? parts.board.camera->GetComponent<BoardFraming>() : nullptr) {
      framing->footUpright = parts.tip->uprightTop + parts.tip->teachRoom - kHudFootHeight + 20.0f;
      framing->footSideways = parts.tip->sidewaysTop + parts.tip->teachRoom + 20.0f;
      framing->Apply(scene.GetEngine().ScreenSize());
    }
  }

  AddSceneTransitor(scene);
  return parts;
}

}  // namespace tilepath
