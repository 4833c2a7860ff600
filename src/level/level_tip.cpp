#include "level/level_tip.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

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
constexpr float kSpread = 0.55f;
constexpr float kTileSide = 110.0f;
constexpr float kMargin = 30.0f;
// Above the hint button at the bottom of the screen.
constexpr float kPanelBottom = 260.0f;
constexpr Vec4 kTileColour{0.93f, 0.86f, 0.70f, 1.0f};
constexpr Vec4 kFieldColour{0.55f, 0.80f, 1.0f, 1.0f};
constexpr Vec4 kFingerColour{1.0f, 1.0f, 1.0f, 0.85f};

// One picture on the stage, moved by the picture's clip.
struct Actor {
  engine::Ref<engine::RectTransform> rect;
  engine::Ref<engine::Image> image;
  Vec2 size;

  // The clips below are written for a stage 600 wide; kSpread fits them
  // into the narrower one beside the sentence.
  void At(Vec2 at) const {
    if (rect) rect->Place({0.5f, 0.5f}, size, {at.x * kSpread, at.y});
  }
  void Alpha(float a) const {
    if (image) image->colour.a = a;
  }
};

Actor AddActor(Object& stage, const std::string& name, std::shared_ptr<const engine::Texture> picture,
               Vec4 colour, Vec2 size, Vec2 at) {
  Object& object = kit::Placed(stage, name, {0.5f, 0.5f}, size, {at.x * kSpread, at.y});
  Actor actor{object.GetComponent<engine::RectTransform>(),
              &kit::PictureOn(object, std::move(picture), colour), size};
  return actor;
}

// A curve from `keys` (time, value) into `apply`.
void Curve(engine::AnimationClip& clip, std::vector<engine::AnimationClip::Key> keys,
           std::function<void(float)> apply) {
  clip.AddCurve(std::move(keys), std::move(apply));
}

// The looping picture of `name`, played on `stage`.
engine::AnimationClip TipClip(Object& stage, const std::string& name) {
  const GamePictures& pictures = SharedPictures();
  const Vec2 tileSize(kTileSide);
  engine::AnimationClip clip;
  clip.loop = true;
  if (name == "swipe") {
    // A hand drags right and the loose tile slides after it to the wall.
    const Actor wall =
        AddActor(stage, "wall", nullptr, {0.45f, 0.45f, 0.5f, 1.0f}, {24, kTileSide}, {250, 0});
    wall.image->raycastTarget = false;
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {-160, 0});
    const Actor finger = AddActor(stage, "hand", pictures.hand, kFingerColour, {120, 120}, {-200, -40});
    Curve(clip, {{0.0f, -160.0f}, {0.6f, -160.0f}, {1.1f, 160.0f}, {2.2f, 160.0f}}, [tile](float x) {
      tile.At({x, 0.0f});
    });
    Curve(clip, {{0.0f, -200.0f}, {0.2f, -200.0f}, {0.7f, 120.0f}, {2.2f, 120.0f}}, [finger](float x) {
      finger.At({x, -40.0f});
    });
    Curve(clip, {{0.0f, 0.0f}, {0.15f, 0.9f}, {0.7f, 0.9f}, {0.9f, 0.0f}, {2.2f, 0.0f}},
          [finger](float a) { finger.Alpha(a); });
  } else if (name == "rotor") {
    // The tile slides across the rotor and comes out turned.
    AddActor(stage, "rotor", pictures.rotor, kFieldColour, tileSize, {0, 0});
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {-230, 0});
    engine::Ref<engine::Image> image = tile.image;
    auto across = pictures.tile;
    auto upright = pictures.tileTurned;
    Curve(clip, {{0.0f, -230.0f}, {0.4f, -230.0f}, {1.4f, 230.0f}, {2.4f, 230.0f}}, [tile](float x) {
      tile.At({x, 0.0f});
    });
    Curve(clip, {{0.0f, 0.0f}, {0.9f, 0.0f}, {0.9001f, 1.0f}, {2.4f, 1.0f}},
          [image, across, upright](float t) {
            if (image) image->picture = t < 0.5f ? across : upright;
          });
  } else if (name == "stopper") {
    // The tile would slide to the wall, but the stopper holds it.
    AddActor(stage, "stopper", pictures.stopper, kFieldColour, tileSize, {0, 0});
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {-230, 0});
    Curve(clip, {{0.0f, -230.0f}, {0.4f, -230.0f}, {0.9f, 0.0f}, {2.2f, 0.0f}}, [tile](float x) {
      tile.At({x, 0.0f});
    });
  } else if (name == "teleporter") {
    // The tile comes to rest on one teleporter and stands on the other.
    AddActor(stage, "near", pictures.teleporter, kFieldColour, tileSize, {-90, 0});
    AddActor(stage, "far", pictures.teleporter, kFieldColour, tileSize, {230, 0});
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {-260, 0});
    Curve(
        clip,
        {{0.0f, -260.0f}, {0.4f, -260.0f}, {0.8f, -90.0f}, {1.2f, -90.0f}, {1.2001f, 230.0f}, {2.4f, 230.0f}},
        [tile](float x) {
          tile.At({x, 0.0f});
        });
    Curve(clip, {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.2f, 0.2f}, {1.5f, 1.0f}, {2.4f, 1.0f}},
          [tile](float a) { tile.Alpha(a); });
  } else if (name == "wreckingBall") {
    // The ball drops on the tile resting under it, and the tile is gone.
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {0, -20});
    const Actor ball =
        AddActor(stage, "ball", pictures.wreckingBall, {0.75f, 0.78f, 0.85f, 1.0f}, {120, 120}, {0, 200});
    Curve(clip,
          {{0.0f, 260.0f}, {0.5f, 260.0f}, {0.9f, 0.0f}, {1.6f, 0.0f}, {1.6001f, 260.0f}, {2.4f, 260.0f}},
          [ball](float y) {
            ball.At({0.0f, y});
          });
    Curve(clip, {{0.0f, 1.0f}, {0.9f, 1.0f}, {1.0f, 0.0f}, {2.2f, 0.0f}, {2.4f, 1.0f}},
          [tile](float a) { tile.Alpha(a); });
  } else if (name == "belt") {
    // After the swipe, the belt carries the resting tile on by a cell.
    AddActor(stage, "belt", pictures.belt, kFieldColour, {250, 120}, {0, 0});
    const Actor tile = AddActor(stage, "tile", pictures.tile, kTileColour, tileSize, {-110, 0});
    Curve(clip, {{0.0f, -110.0f}, {0.7f, -110.0f}, {1.3f, 110.0f}, {2.4f, 110.0f}}, [tile](float x) {
      tile.At({x, 0.0f});
    });
  }
  return clip;
}

}  // namespace

void TipOverlay::RemapReferences(const engine::CloneMap& map) {
  map.Remap(input);
  map.Remap(this->map);
  map.Remap(panel);
}

void TipOverlay::Start() {
  if (map) {
    subscriptions_.Add(map->moveStartedStream().Subscribe([this](const engine::Signal&) {
      if (panel) panel->SetActive(false);
    }));
  }
  if (!input) return;
  // Any swipe, whether or not it moves something: the player has begun.
  subscriptions_.Add(input->SwipeStream().Subscribe([this](const engine::IVec2&) {
    if (panel) panel->SetActive(false);
  }));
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
  return overlay;
}

}  // namespace tilepath
