#include "level/level_tip.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

#include "engine/engine.hpp"
#include "engine/font.hpp"
#include "engine/input.hpp"
#include "look/biomes.hpp"
#include "ui/picture_kit.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

namespace {

namespace kit = ui_kit;
using engine::Object;
using engine::Vec2;
using engine::Vec4;

constexpr float kFontSize = 58.0f;
constexpr float kLineHeight = 74.0f;
constexpr float kPanelWidth = 1010.0f;
// The picture's stage, drawn at kStageScale.
constexpr float kStageWidth = 360.0f;
constexpr float kStageHeight = 200.0f;
constexpr float kStageScale = 0.8f;
constexpr float kTileSide = 110.0f;
constexpr float kMargin = 30.0f;
// Above the hint button at the bottom of the screen.
constexpr float kPanelBottom = 260.0f;
constexpr Vec4 kTileColour{0.93f, 0.86f, 0.70f, 1.0f};
constexpr Vec4 kFieldColour{0.55f, 0.80f, 1.0f, 1.0f};
constexpr Vec4 kFingerColour{1.0f, 1.0f, 1.0f, 0.85f};

// The hand on the board: large beside a cell, its fingertip (in the hand
// picture, 0.46 across and 0.945 up) on the path.
constexpr float kBoardHandSize = 300.0f;
constexpr Vec2 kFingertip{0.46f, 0.945f};
constexpr float kBoardHandAlpha = 0.95f;
// One calm round of the drag, in seconds: in, press, drag, hold, out, rest.
constexpr float kTeachIn = 0.35f;
constexpr float kTeachDrag = 1.0f;
constexpr float kTeachHold = 0.35f;
constexpr float kTeachOut = 0.3f;
constexpr float kTeachRound = 2.8f;
// The short line and the room kept round it.
constexpr float kTeachFontSize = 60.0f;
constexpr float kTeachLineHeight = 96.0f;
constexpr float kTeachPadding = 40.0f;
constexpr float kTeachGap = 16.0f;
constexpr float kTeachLeastScale = 0.65f;

// One picture on the stage, moved by the picture's clip. The stage is
// kStageWidth x kStageHeight, (0, 0) at its centre; every clip keeps what it
// draws inside it.
struct Actor {
  engine::Ref<engine::RectTransform> rect;
  engine::Ref<engine::Image> image;
  Vec2 size;

  void At(Vec2 at) const {
    if (rect) rect->Place({0.5f, 0.5f}, size, at);
  }
  void Alpha(float a) const {
    if (image) image->colour.a = a;
  }
};

Actor AddActor(Object& stage, const std::string& name, std::shared_ptr<const engine::Texture> picture,
               Vec4 colour, Vec2 size, Vec2 at) {
  Object& object = kit::Placed(stage, name, {0.5f, 0.5f}, size, at);
  Actor actor{object.GetComponent<engine::RectTransform>(),
              &kit::PictureOn(object, std::move(picture), colour), size};
  actor.image->raycastTarget = false;
  return actor;
}

// A curve from `keys` (time, value) into `apply`.
void Curve(engine::AnimationClip& clip, std::vector<engine::AnimationClip::Key> keys,
           std::function<void(float)> apply) {
  clip.AddCurve(std::move(keys), std::move(apply));
}

// Where things stand on the stage: a tile's centre against the stage's
// left or right end, and a wall standing at the right end.
constexpr float kStageInset = 20.0f;  // clear of the panel's rounded corners
constexpr float kWallWidth = 24.0f;
constexpr float kLeftmost = -kStageWidth * 0.5f + kStageInset + kTileSide * 0.5f;
constexpr float kRightmost = kStageWidth * 0.5f - kStageInset - kTileSide * 0.5f;
constexpr float kWallAt = kStageWidth * 0.5f - kStageInset - kWallWidth * 0.5f;
// A tile stopped by a wall at `wall` touches it.
constexpr float AgainstWall(float wall) { return wall - kWallWidth * 0.5f - kTileSide * 0.5f; }
constexpr Vec4 kWallColour{0.45f, 0.45f, 0.5f, 1.0f};

Actor AddWall(Object& stage, float x) {
  return AddActor(stage, "wall", nullptr, kWallColour, {kWallWidth, kTileSide}, {x, 0});
}

// The looping picture of `name`, played on `stage`.
engine::AnimationClip TipClip(Object& stage, const std::string& name) {
  const GamePictures& pictures = SharedPictures();
  const Vec2 tileSize(kTileSide);
  engine::AnimationClip clip;
  clip.loop = true;
  if (name == "swipe") {
    // A hand drags right and the loose tile slides after it until it stops
    // against the wall.
    AddWall(stage, kWallAt);
    const float stop = AgainstWall(kWallAt);
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {kLeftmost, 0});
    constexpr float kHand = 110.0f;
    constexpr float kHandY = -kStageHeight * 0.5f + kStageInset + kHand * 0.5f;
    const float handFrom = -kStageWidth * 0.5f + kStageInset + kHand * 0.5f;
    const Actor finger =
        AddActor(stage, "hand", pictures.hand, kFingerColour, Vec2(kHand), {handFrom, kHandY});
    Curve(clip, {{0.0f, kLeftmost}, {0.6f, kLeftmost}, {1.1f, stop}, {2.2f, stop}}, [tile](float x) {
      tile.At({x, 0.0f});
    });
    Curve(clip, {{0.0f, handFrom}, {0.2f, handFrom}, {0.7f, stop - 20.0f}, {2.2f, stop - 20.0f}},
          [finger](float x) {
            finger.At({x, kHandY});
          });
    Curve(clip, {{0.0f, 0.0f}, {0.15f, 0.9f}, {0.7f, 0.9f}, {0.9f, 0.0f}, {2.2f, 0.0f}},
          [finger](float a) { finger.Alpha(a); });
  } else if (name == "rotor") {
    // The tile slides across the rotor, comes out turned and slides on to
    // the wall.
    AddActor(stage, "rotor", pictures.rotor, kFieldColour, tileSize, {-20, 0});
    AddWall(stage, kWallAt);
    const float stop = AgainstWall(kWallAt);
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {kLeftmost, 0});
    engine::Ref<engine::Image> image = tile.image;
    auto across = pictures.tile;
    auto upright = pictures.tileTurned;
    Curve(clip, {{0.0f, kLeftmost}, {0.4f, kLeftmost}, {1.4f, stop}, {2.4f, stop}}, [tile](float x) {
      tile.At({x, 0.0f});
    });
    Curve(clip, {{0.0f, 0.0f}, {0.8f, 0.0f}, {0.8001f, 1.0f}, {2.4f, 1.0f}},
          [image, across, upright](float t) {
            if (image) image->picture = t < 0.5f ? across : upright;
          });
  } else if (name == "stopper") {
    // The tile would slide on to the wall, but the stopper holds it.
    AddActor(stage, "stopper", pictures.stopper, kFieldColour, tileSize, {0, 0});
    AddWall(stage, kWallAt);
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {kLeftmost, 0});
    Curve(clip, {{0.0f, kLeftmost}, {0.4f, kLeftmost}, {0.9f, 0.0f}, {2.2f, 0.0f}}, [tile](float x) {
      tile.At({x, 0.0f});
    });
  } else if (name == "teleporter") {
    // The tile comes to rest on one teleporter, against a wall, and stands
    // on the other.
    constexpr float kNear = -40.0f;
    const float wall = kNear + kTileSide * 0.5f + kWallWidth * 0.5f;
    AddActor(stage, "near", pictures.teleporter, kFieldColour, tileSize, {kNear, 0});
    AddActor(stage, "far", pictures.teleporter, kFieldColour, tileSize, {kRightmost, 0});
    AddWall(stage, wall);
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {kLeftmost, 0});
    Curve(clip,
          {{0.0f, kLeftmost},
           {0.4f, kLeftmost},
           {0.8f, kNear},
           {1.2f, kNear},
           {1.2001f, kRightmost},
           {2.4f, kRightmost}},
          [tile](float x) {
            tile.At({x, 0.0f});
          });
    Curve(clip, {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.2f, 0.2f}, {1.5f, 1.0f}, {2.4f, 1.0f}},
          [tile](float a) { tile.Alpha(a); });
  } else if (name == "wreckingBall") {
    // The ball hangs on its rope from the stage's top, drops on the tile
    // resting under it, and the tile is gone; the ball rises again.
    constexpr float kBall = 100.0f;
    constexpr float kTop = kStageHeight * 0.5f - kStageInset;
    constexpr float kTileY = -kStageHeight * 0.5f + kStageInset + kTileSide * 0.5f;
    // The ball picture's rope ends 0.96 up it, its ball is centred 0.36 up.
    constexpr float kResting = kTop - kBall * 0.5f;
    const float dropped = kTileY - (0.36f - 0.5f) * kBall;
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {0, kTileY});
    const Vec4 steel{0.75f, 0.78f, 0.85f, 1.0f};
    const Actor rope = AddActor(stage, "rope", nullptr, steel, {6, 1}, {0, kTop});
    const Actor ball = AddActor(stage, "ball", pictures.wreckingBall, steel, Vec2(kBall), {0, kResting});
    Curve(clip,
          {{0.0f, kResting},
           {0.5f, kResting},
           {0.9f, dropped},
           {1.6f, dropped},
           {2.3f, kResting},
           {2.4f, kResting}},
          [ball, rope](float y) {
            ball.At({0.0f, y});
            // From the stage's top down to the picture's own rope.
            const float ropeFoot = y + (0.96f - 0.5f) * kBall;
            const float length = std::max(kTop - ropeFoot, 0.0f);
            if (rope.rect) rope.rect->Place({0.5f, 0.5f}, {6.0f, length}, {0.0f, kTop - length * 0.5f});
          });
    Curve(clip, {{0.0f, 1.0f}, {0.9f, 1.0f}, {1.0f, 0.0f}, {2.2f, 0.0f}, {2.4f, 1.0f}},
          [tile](float a) { tile.Alpha(a); });
  } else if (name == "belt") {
    // After the swipe, the belt carries the resting tile on by a cell, the
    // way its chevrons point (left).
    AddActor(stage, "belt", pictures.belt, kFieldColour, {250, 120}, {0, 0});
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {62, 0});
    Curve(clip, {{0.0f, 62.0f}, {0.7f, 62.0f}, {1.3f, -62.0f}, {2.4f, -62.0f}}, [tile](float x) {
      tile.At({x, 0.0f});
    });
  }
  return clip;
}

// The hand and its line, hidden until the swipe to show is known. Neither
// takes a touch.
void BuildBoardTeaching(Object& root, TipOverlay& overlay) {
  const GamePictures& pictures = SharedPictures();
  Object& hand = kit::Placed(root, "teaching hand", {0.5f, 0.5f}, Vec2(kBoardHandSize), {0, 0});
  auto& rect = *hand.GetComponent<engine::RectTransform>();
  rect.pivot = kFingertip;
  // A dark rim round the white hand, so that it reads on every ground.
  Object& rim = kit::Stretched(hand, "rim", Vec2(-12.0f), Vec2(-12.0f));
  kit::PictureOn(rim, pictures.hand, {0.05f, 0.06f, 0.09f, 0.45f}).raycastTarget = false;
  Object& face = kit::Stretched(hand, "face");
  kit::PictureOn(face, pictures.hand, kit::kWhite).raycastTarget = false;
  overlay.finger = &rect;
  hand.SetActive(false);

  Object& line = kit::Placed(root, "teaching line", {0.5f, 0.5f}, {400, kTeachLineHeight}, {0, 0});
  kit::Fill(line, {0.05f, 0.06f, 0.09f, 0.78f}, kTeachLineHeight * 0.5f).raycastTarget = false;
  overlay.teachText = &kit::Label(line, "text", {0.5f, 0.5f}, {400, kTeachLineHeight}, {0, 0}, "",
                                  kTeachFontSize, kit::kGold);
  overlay.teachText->GetComponent<engine::RectTransform>()->Stretch();
  overlay.teachText->raycastTarget = false;
  overlay.teachLine = line.GetComponent<engine::RectTransform>();
  line.SetActive(false);
}

}  // namespace

void TipOverlay::RemapReferences(const engine::CloneMap& map) {
  map.Remap(input);
  map.Remap(this->map);
  map.Remap(panel);
  map.Remap(hint);
  map.Remap(finger);
  map.Remap(teachLine);
  map.Remap(teachText);
}

void TipOverlay::Start() {
  if (map) {
    subscriptions_.Add(map->moveStartedStream().Subscribe([this](const engine::Signal&) {
      if (panel) panel->SetActive(false);
      StopTeaching();
    }));
  }
  if (!input) return;
  // Any swipe, whether or not it moves something: the player has begun.
  subscriptions_.Add(input->SwipeStream().Subscribe([this](const engine::IVec2&) {
    if (panel) panel->SetActive(false);
    StopTeaching();
  }));
}

void TipOverlay::Update() {
  if (done_) return;
  // The first touch anywhere: the player has begun.
  for (const engine::Touch& touch : engine::Input::Current().Touches()) {
    if (touch.phase == engine::TouchPhase::Began) {
      StopTeaching();
      return;
    }
  }
  if (!Shown()) {
    StopTeaching();
    return;
  }
  if (Teaching() || !hint || !finger) return;
  const std::optional<LevelHint>& ready = hint->Ready();
  if (!ready) return;
  if (ready->kind != LevelHint::Kind::Move) {
    done_ = true;
    return;
  }
  BeginTeaching(ready->Direction());
}

void TipOverlay::BeginTeaching(engine::IVec2 swipe) {
  if (!map) return;
  // The slide to show: the longest the swipe makes (the first of equals).
  for (const Map::Slide& slide : map->PreviewSlides(swipe)) {
    const auto length = [](const Map::Slide& s) {
      return std::abs(s.to.x - s.from.x) + std::abs(s.to.y - s.from.y);
    };
    if (!slide_ || length(slide) > length(*slide_)) slide_ = slide;
  }
  if (!slide_) {
    done_ = true;
    return;
  }
  swipe_ = swipe;
  if (teachText) {
    const char* way = swipe.x > 0 ? "right" : swipe.x < 0 ? "left" : swipe.y > 0 ? "up" : "down";
    teachText->text = std::string("Swipe ") + way;
  }
  finger->GetObject().SetActive(true);
  if (teachLine) teachLine->GetObject().SetActive(true);
  StartTask(Teach());
}

void TipOverlay::StopTeaching() {
  done_ = true;
  StopAllTasks();
  if (finger) finger->GetObject().SetActive(false);
  if (teachLine) teachLine->GetObject().SetActive(false);
}

engine::Vec2 TipOverlay::OnScreen(engine::IVec2 cell) const {
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera) return engine::Vec2(0.0f);
  // On the loose tile's top, where the player's finger would lie on it.
  const engine::Vec3 at(static_cast<float>(cell.x) + 0.5f, kBlockBaseHeight,
                        static_cast<float>(cell.y) + 0.5f);
  return engine::Vec2(camera->WorldToScreenPoint(at));
}

engine::Vec2 TipOverlay::DragFrom() const { return slide_ ? OnScreen(slide_->from) : engine::Vec2(0.0f); }
engine::Vec2 TipOverlay::DragTo() const { return slide_ ? OnScreen(slide_->to) : engine::Vec2(0.0f); }
engine::Vec2 TipOverlay::Fingertip() const {
  return finger ? engine::Vec2(finger->Position()) : engine::Vec2(0.0f);
}

// The line goes into the widest room of the board's part of the screen that
// no cell or map road reaches: under the board (over the tip's panel), over
// it, or beside it.
void TipOverlay::PlaceLine() {
  engine::Engine& engine = engine::Engine::Current();
  const engine::Camera* camera = engine::Camera::Main();
  engine::Canvas* canvas = teachLine ? teachLine->GetCanvas() : nullptr;
  if (!teachLine || !teachText || !camera || !canvas || !panel) return;
  const engine::IVec2 screen = engine.ScreenSize();
  const Vec2 size(screen);
  const float scale = canvas->Scale();
  const engine::Font* font = engine::Font::Default();
  const float textWidth = font ? font->Measure(teachText->text, kTeachFontSize)
                               : kTeachFontSize * 0.55f * static_cast<float>(teachText->text.size());
  const Vec2 units{textWidth + 2.0f * kTeachPadding, kTeachLineHeight};
  teachLine->Place({0.5f, 0.5f}, units);
  const Vec2 pixels = units * scale + Vec2(2.0f * kTeachGap * scale);

  const engine::Rect area = BoardArea(screen);
  engine::Rect room{area.min * size, area.max * size};
  const engine::Rect panelRect = panel->GetComponent<engine::RectTransform>()->ScreenRect();
  room.min.y = std::max(room.min.y, panelRect.max.y);
  engine::Rect board{Vec2(size), Vec2(0.0f)};
  for (const engine::Vec3& point : keepClear) {
    const Vec2 at(camera->WorldToScreenPoint(point));
    board.min = glm::min(board.min, at);
    board.max = glm::max(board.max, at);
  }
  board.min = glm::max(board.min, room.min);
  board.max = glm::min(board.max, room.max);
  // The four rooms round the board.
  const engine::Rect rooms[] = {
      {{room.min.x, room.min.y}, {room.max.x, board.min.y}},
      {{room.min.x, board.max.y}, {room.max.x, room.max.y}},
      {{room.min.x, room.min.y}, {board.min.x, room.max.y}},
      {{board.max.x, room.min.y}, {room.max.x, room.max.y}},
  };
  // How large the line may stand in a room (1: as built).
  const auto fit = [&](const engine::Rect& candidate) {
    const Vec2 share = glm::max(candidate.Size(), Vec2(0.0f)) / pixels;
    return std::min(share.x, share.y);
  };
  // Under the board, where the room is kept for it, when it fits there (as
  // it does upright); else in the roomiest other, made smaller if it must.
  std::size_t best = 0;
  for (std::size_t i = 1; i < std::size(rooms); ++i) {
    if (fit(rooms[best]) < 1.0f && fit(rooms[i]) > fit(rooms[best])) best = i;
  }
  const float grow = std::min(fit(rooms[best]), 1.0f);
  Vec2 centre = rooms[best].Centre();
  if (best == 0) {
    centre = {board.Centre().x, rooms[0].min.y + pixels.y * grow * 0.5f};  // just over the panel
  } else if (best == 1) {
    centre.y = rooms[1].min.y + pixels.y * grow * 0.5f;  // near the board, over its head
  }
  if (grow < kTeachLeastScale) {
    // No room for it anywhere (a screen of very few pixels): it stands on
    // the panel's top edge.
    centre = {panelRect.Centre().x, panelRect.max.y};
  }
  teachLine->GetObject().SetLocalScale(engine::Vec3(std::max(grow, kTeachLeastScale)));
  teachLine->SetPosition(engine::Vec3(centre, 0.0f));
}

engine::Task TipOverlay::Teach() {
  float t = 0.0f;
  while (finger && slide_) {
    const float phase = std::fmod(t, kTeachRound);
    const float dragged = std::clamp((phase - kTeachIn) / kTeachDrag, 0.0f, 1.0f);
    const float along = dragged * dragged * (3.0f - 2.0f * dragged);
    const Vec2 from = DragFrom();
    const Vec2 to = DragTo();
    PlaceLine();  // again each frame: the window may turn, the board be framed anew
    finger->SetPosition(engine::Vec3(from + (to - from) * along, 0.0f));
    // In, pressed down onto the tile, dragged, held, lifted away.
    const float fadeIn = std::clamp(phase / kTeachIn, 0.0f, 1.0f);
    const float lifted = kTeachIn + kTeachDrag + kTeachHold;
    const float fadeOut = std::clamp(1.0f - (phase - lifted) / kTeachOut, 0.0f, 1.0f);
    const float alpha = kBoardHandAlpha * std::min(fadeIn, fadeOut);
    for (std::size_t i = 0; i < finger->GetObject().ChildCount(); ++i) {
      if (auto* image = finger->GetObject().Child(i).GetComponent<engine::Image>()) {
        image->colour.a = alpha * (i == 0 ? 0.45f : 1.0f);
      }
    }
    const float press = 1.0f + 0.12f * (1.0f - fadeIn);
    finger->GetObject().SetLocalScale(engine::Vec3(press));
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
}

TipOverlay& BuildTipOverlay(Object& canvas, ShapeLayout& layout, const LevelTip& tip,
                            GameInputManager* input) {
  Object& root = kit::Stretched(canvas, "tip");
  auto& overlay = root.AddComponent<TipOverlay>();
  overlay.input = input;
  // The picture, when there is one, plays at the left of the sentence.
  const bool picture = !tip.picture.empty();
  const float pictureWidth = picture ? kStageWidth * kStageScale + kMargin : 0.0f;
  const float textWidth = kPanelWidth - 2.5f * kMargin - pictureWidth;
  overlay.lines = kit::WrapText(tip.text, kFontSize, textWidth);
  const float textHeight = static_cast<float>(overlay.lines.size()) * kLineHeight;
  const float height =
      kMargin * 2.0f + std::max(textHeight, picture ? kStageHeight * kStageScale * 1.6f : 0.0f);

  Object& panel = kit::Placed(root, "tip panel", {0.5f, 0.0f}, {kPanelWidth, height},
                              {0.0f, kPanelBottom + height * 0.5f});
  // Held sideways the hint button stands in the right column: the tip goes
  // down to the screen's foot, over the lower part of the board as upright.
  const Vec2 panelSize{kPanelWidth, height};
  layout.Add(*panel.GetComponent<engine::RectTransform>(),
             Placement::At({0.5f, 0.0f}, panelSize, {0.0f, kPanelBottom + height * 0.5f}),
             Placement::At({0.5f, 0.0f}, panelSize, {0.0f, kMargin + height * 0.5f}));
  overlay.uprightTop = kPanelBottom + height;
  overlay.sidewaysTop = kMargin + height;
  kit::Fill(panel, {0.05f, 0.06f, 0.09f, 0.9f}, 44.0f).raycastTarget = false;
  overlay.panel = &panel;
  const auto align = picture ? engine::Text::Align::Left : engine::Text::Align::Centre;
  for (std::size_t i = 0; i < overlay.lines.size(); ++i) {
    const float y = (textHeight - kLineHeight) * 0.5f - kLineHeight * static_cast<float>(i);
    const float x = picture ? kMargin + pictureWidth + textWidth * 0.5f - kPanelWidth * 0.5f : 0.0f;
    kit::Label(panel, "tip line", {0.5f, 0.5f}, {textWidth, kLineHeight}, {x, y}, overlay.lines[i], kFontSize,
               kit::kWhite, align);
  }
  if (picture) {
    Object& stage = kit::Placed(panel, "tip picture", {0.0f, 0.5f}, {kStageWidth, kStageHeight},
                                {kMargin + kStageWidth * kStageScale * 0.5f, 0.0f});
    stage.SetLocalScale(engine::Vec3(kStageScale));
    auto& animator = stage.AddComponent<engine::Animator>();
    animator.states["TipLoop"] = TipClip(stage, tip.picture);
    animator.defaultState = "TipLoop";
  }
  if (picture) {
    BuildBoardTeaching(root, overlay);
    overlay.teachRoom = kTeachLineHeight + 2.0f * kTeachGap;
  }
  return overlay;
}

}  // namespace tilepath
