// Draws canvases with the real GL renderer in an SDL window (SDL's offscreen
// video driver unless SDL_VIDEODRIVER says otherwise, so no display is
// needed), captures the frame and checks it pixel by pixel.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/render.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "engine/ui.hpp"
#include "support/headless_engine.hpp"

namespace {

using engine::IVec2;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  // Pixel at column x, row y counted from the top.
  Rgb At(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

bool Near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool Dark(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; }

Rgb ToRgb(const Vec4& c) {
  return {static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
          static_cast<int>(c.b * 255.0f + 0.5f)};
}

// Where canvas units land in a picture of a screen of `size` (times
// `multiplier` for a larger capture), worked out here from the rule: the
// 1080 x 1920 reference fits the screen, centred; a taller screen gives the
// canvas more height.
struct Layout {
  float scale = 1.0f;
  Vec2 origin{0.0f};
  int height = 0;

  Layout(IVec2 size, int multiplier) {
    const float sx = static_cast<float>(size.x) / 1080.0f;
    const float sy = static_cast<float>(size.y) / 1920.0f;
    scale = std::min(sx, sy);
    const Vec2 units = sx <= sy ? Vec2{1080.0f, static_cast<float>(size.y) / sx} : Vec2{1080.0f, 1920.0f};
    origin = (Vec2(size) - units * scale) * 0.5f;
    scale *= static_cast<float>(multiplier);
    origin *= static_cast<float>(multiplier);
    height = size.y * multiplier;
  }
  // The picture's column and row (from the top) holding canvas point `u`.
  IVec2 At(Vec2 u) const {
    const Vec2 p = origin + u * scale;
    return {static_cast<int>(std::floor(p.x)), height - 1 - static_cast<int>(std::floor(p.y))};
  }
};

// A child of `parent` covering `min` to `max` in its parent's units.
Object& Box(Object& parent, const std::string& name, Vec2 min, Vec2 max) {
  Object& object = parent.GetScene().CreateObject(name, &parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.anchorMin = rect.anchorMax = Vec2{0.0f};
  rect.offsetMin = min;
  rect.offsetMax = max;
  return object;
}

engine::Image& Fill(Object& object, const Vec4& colour) {
  auto& image = object.AddComponent<engine::Image>();
  image.colour = colour;
  return image;
}

const Vec4 kBackground{0.90f, 0.90f, 0.88f, 1.0f};

class UiDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("SDL_VIDEODRIVER", "offscreen", 0); }

  // Opens a window of `size`, draws one frame of the scene that `build` fills
  // (a camera showing only its background is there already) and captures it:
  // the first frame, or the frame after `framesBefore` at rest. `settled`
  // says whether the shaders left out of the first frame were made by then.
  Picture Shoot(IVec2 size, const std::function<void(engine::Scene&, Object& canvas)>& build,
                int multiplier = 1, int framesBefore = 0, bool* settled = nullptr) {
    std::string error;
    engine::SdlConfig sdl;
    sdl.size = size;
    auto platform = engine::SdlPlatform::Create(sdl, error);
    if (!platform) {
      ADD_FAILURE() << "no window: " << error;
      return {};
    }
    engine::EngineConfig config;
    config.dataFolder = folder_.Path();
    config.contentFolder = TILEPATH_CONTENT_DIR;
    engine::Engine engine(*platform, config);
    EXPECT_EQ(engine.ScreenSize(), size) << "the window's drawing size";
    engine.OpenScene("ui", [&](engine::Scene& scene) {
      scene.CreateObject("Camera").AddComponent<engine::Camera>().background = kBackground;
      Object& canvas = scene.CreateObject("Canvas");
      canvas.AddComponent<engine::Canvas>();
      build(scene, canvas);
    });
    for (int i = 0; i < framesBefore; ++i) engine.Step();
    if (settled) *settled = platform->LaterShadersSettled();
    const std::string path = folder_.File("shot.png");
    engine.CaptureScreenshot(path, multiplier);
    engine.Step();

    Picture picture;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!pixels) {
      ADD_FAILURE() << "no screenshot at " << path;
      return {};
    }
    picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    EXPECT_EQ(picture.width, size.x * multiplier);
    EXPECT_EQ(picture.height, size.y * multiplier);
    return picture;
  }

  test::TempFolder folder_;
};

// --- a small screen: a rectangle, a half-filled bar, a rounded button and a
// label, and where each must land ---

const Vec4 kRed{0.90f, 0.12f, 0.10f, 1.0f};
const Vec4 kTrack{0.60f, 0.70f, 0.90f, 1.0f};
const Vec4 kGreen{0.10f, 0.70f, 0.20f, 1.0f};
const Vec4 kBlue{0.10f, 0.25f, 0.85f, 1.0f};
const Vec4 kYellow{0.95f, 0.85f, 0.10f, 1.0f};

constexpr Vec2 kRedMin{100, 1600}, kRedMax{400, 1800};
constexpr Vec2 kBarMin{100, 1300}, kBarMax{980, 1400};
constexpr Vec2 kButtonMin{340, 900}, kButtonMax{740, 1100};
constexpr float kButtonRadius = 80.0f;
constexpr Vec2 kLabelMin{140, 500}, kLabelMax{940, 700};
constexpr Vec2 kStripMin{0, 0}, kStripMax{1080, 100};

void BuildScreen(engine::Scene&, Object& canvas) {
  Fill(Box(canvas, "Red", kRedMin, kRedMax), kRed);
  Fill(Box(canvas, "Track", kBarMin, kBarMax), kTrack);
  auto& bar = Fill(Box(canvas, "Bar", kBarMin, kBarMax), kGreen);
  bar.fill = engine::Image::Fill::Horizontal;
  bar.fillAmount = 0.5f;
  Object& button = Box(canvas, "Button", kButtonMin, kButtonMax);
  Fill(button, kBlue).cornerRadius = kButtonRadius;
  button.AddComponent<engine::Button>();
  auto& label = Box(canvas, "Label", kLabelMin, kLabelMax).AddComponent<engine::Text>();
  label.text = "Tilepath \xE2\x88\x9E";  // with the infinity sign
  label.fontSize = 100.0f;
  label.colour = {0.05f, 0.05f, 0.08f, 1.0f};
  // Across the whole canvas, whatever the screen.
  Object& strip = Box(canvas, "Strip", kStripMin, kStripMax);
  strip.GetComponent<engine::RectTransform>()->anchorMax = {1.0f, 0.0f};
  strip.GetComponent<engine::RectTransform>()->offsetMax = {0.0f, kStripMax.y};
  Fill(strip, kYellow);
}

struct Ink {
  int count = 0;
  int outside = 0;
  IVec2 min{1 << 30}, max{-1};
};

// Dark pixels over the whole picture: inside the label's rectangle and not.
Ink FindInk(const Picture& p, const Layout& layout) {
  const IVec2 topLeft = layout.At({kLabelMin.x, kLabelMax.y});
  const IVec2 bottomRight = layout.At({kLabelMax.x, kLabelMin.y});
  Ink ink;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (!Dark(p.At(x, y))) continue;
      if (x < topLeft.x || x > bottomRight.x || y < topLeft.y || y > bottomRight.y) {
        ++ink.outside;
        continue;
      }
      ++ink.count;
      ink.min = glm::min(ink.min, IVec2{x, y});
      ink.max = glm::max(ink.max, IVec2{x, y});
    }
  }
  return ink;
}

void ExpectScreen(const Picture& p, const Layout& layout, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_GT(p.width, 0);
  const auto colourAt = [&](Vec2 u) {
    const IVec2 at = layout.At(u);
    return p.At(at.x, at.y);
  };
  const auto expect = [&](Vec2 u, const Vec4& colour, const char* what) {
    EXPECT_TRUE(Near(colourAt(u), ToRgb(colour)))
        << what << " at " << u.x << "," << u.y << ": " << Describe(colourAt(u));
  };
  // The rectangle fills its rect, a few units in from each corner, and not
  // a few units beyond.
  const Vec2 in{6.0f}, out{6.0f};
  expect(kRedMin + in, kRed, "red, lower left");
  expect(kRedMax - in, kRed, "red, upper right");
  expect(Vec2{kRedMin.x + in.x, kRedMax.y - in.y}, kRed, "red, upper left");
  expect(kRedMin - out, kBackground, "left of and below red");
  expect(kRedMax + out, kBackground, "right of and above red");

  // The bar: green over the first half of its track, the track after it.
  const float mid = (kBarMin.x + kBarMax.x) * 0.5f;
  const float row = (kBarMin.y + kBarMax.y) * 0.5f;
  expect({kBarMin.x + in.x, row}, kGreen, "start of the bar");
  expect({mid - in.x, row}, kGreen, "just before half way");
  expect({mid + in.x, row}, kTrack, "just after half way");
  expect({kBarMax.x - in.x, row}, kTrack, "end of the track");

  // The button: blue across its middle and along its edges' middles, but its
  // corners are cut round.
  const Vec2 centre = (kButtonMin + kButtonMax) * 0.5f;
  expect(centre, kBlue, "button centre");
  expect({kButtonMin.x + in.x, centre.y}, kBlue, "button's left edge");
  expect({centre.x, kButtonMax.y - in.y}, kBlue, "button's top edge");
  expect(kButtonMin + Vec2{4.0f}, kBackground, "button's lower left corner");
  expect(kButtonMax - Vec2{4.0f}, kBackground, "button's upper right corner");
  // On the diagonal, a little inside the arc.
  const float inside = kButtonRadius * (1.0f - 0.7071f) + 8.0f;
  expect(kButtonMin + Vec2{inside}, kBlue, "inside the lower left arc");

  // The strip spans the canvas: from its left edge to its right.
  expect({3.0f, 50.0f}, kYellow, "strip at the canvas's left edge");
  expect({1077.0f, 50.0f}, kYellow, "strip at the canvas's right edge");

  // The label: ink inside its rectangle only, centred across it and lying
  // about its middle.
  const Ink ink = FindInk(p, layout);
  EXPECT_GT(ink.count, 200) << "no text";
  EXPECT_EQ(ink.outside, 0) << "dark pixels outside the label";
  const IVec2 rectLeftTop = layout.At({kLabelMin.x, kLabelMax.y});
  const IVec2 rectRightBottom = layout.At({kLabelMax.x, kLabelMin.y});
  const float rectCentreX = (rectLeftTop.x + rectRightBottom.x) * 0.5f;
  const float rectCentreY = (rectLeftTop.y + rectRightBottom.y) * 0.5f;
  EXPECT_NEAR((ink.min.x + ink.max.x) * 0.5f, rectCentreX, 8.0f * layout.scale + 2.0f);
  EXPECT_NEAR((ink.min.y + ink.max.y) * 0.5f, rectCentreY, 20.0f * layout.scale + 2.0f);
  // The text is 100 units high: capitals stand about 73 of them.
  EXPECT_NEAR(static_cast<float>(ink.max.y - ink.min.y), 95.0f * layout.scale, 15.0f * layout.scale + 2.0f);
}

TEST_F(UiDrawing, TheLayoutLandsInPlaceAndScalesWithTheWindow) {
  const Picture small = Shoot({540, 960}, BuildScreen);
  ExpectScreen(small, Layout({540, 960}, 1), "540x960");
  const Picture large = Shoot({1080, 1920}, BuildScreen);
  ExpectScreen(large, Layout({1080, 1920}, 1), "1080x1920");

  // The label's ink takes the same place relative to the screen.
  const Ink a = FindInk(small, Layout({540, 960}, 1));
  const Ink b = FindInk(large, Layout({1080, 1920}, 1));
  EXPECT_NEAR(a.min.x * 2, b.min.x, 3);
  EXPECT_NEAR(a.max.x * 2, b.max.x, 3);
  EXPECT_NEAR(a.min.y * 2, b.min.y, 3);
  EXPECT_NEAR(a.max.y * 2, b.max.y, 3);
}

TEST_F(UiDrawing, PlainRectanglesLookTheSameWhenTheirOwnShadersTakeOver) {
  // The first frame draws plain rectangles with the shaders for pictures;
  // frames after it with shaders of their own, made between frames.
  const IVec2 size{540, 960};
  bool settledFirst = true;
  bool settledLater = false;
  const Picture first = Shoot(size, BuildScreen, 1, 0, &settledFirst);
  const Picture later = Shoot(size, BuildScreen, 1, 10, &settledLater);
  EXPECT_FALSE(settledFirst) << "the first frame waited for every shader";
  ASSERT_TRUE(settledLater) << "ten frames later the plain rectangles' shaders are not made";
  ExpectScreen(later, Layout(size, 1), "later");
  ASSERT_EQ(first.rgb.size(), later.rgb.size());
  int differ = 0;
  for (std::size_t i = 0; i < first.rgb.size(); ++i) differ += std::abs(first.rgb[i] - later.rgb[i]) > 1;
  EXPECT_EQ(differ, 0) << "channels that differ between the first frame and a later one";
}

TEST_F(UiDrawing, ALandscapeWindowShowsThePortraitLayoutCentred) {
  const IVec2 size{960, 540};
  const Picture p = Shoot(size, BuildScreen);
  const Layout layout(size, 1);
  EXPECT_NEAR(layout.scale * 1080.0f, 303.75f, 0.01f);
  ExpectScreen(p, layout, "960x540");
  // The strip is the canvas's width, 1080 x scale, in the middle.
  const int row = p.height - 1 - static_cast<int>(50.0f * layout.scale);
  int first = -1, last = -1;
  for (int x = 0; x < p.width; ++x) {
    if (!Near(p.At(x, row), ToRgb(kYellow), 30)) continue;
    if (first < 0) first = x;
    last = x;
  }
  EXPECT_NEAR(first, (960.0f - 303.75f) / 2.0f, 1.5f);
  EXPECT_NEAR(last + 1, (960.0f + 303.75f) / 2.0f, 1.5f);
}

TEST_F(UiDrawing, ALargerCaptureIsTheLargerScreenNotAMagnifiedOne) {
  const Picture native = Shoot({1080, 1920}, BuildScreen);
  const Picture doubled = Shoot({540, 960}, BuildScreen, 2);
  ExpectScreen(doubled, Layout({540, 960}, 2), "540x960 captured at twice the size");
  ASSERT_EQ(native.rgb.size(), doubled.rgb.size());
  // The text is baked at the capture's size, so the two agree pixel for
  // pixel but for a few edge pixels; a magnified capture would be blurred.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < native.rgb.size(); i += 3) {
    const Rgb a{native.rgb[i], native.rgb[i + 1], native.rgb[i + 2]};
    const Rgb b{doubled.rgb[i], doubled.rgb[i + 1], doubled.rgb[i + 2]};
    if (!Near(a, b, 12)) ++differing;
  }
  EXPECT_LT(differing, native.rgb.size() / 3 / 2000) << differing << " pixels differ";
}

// --- what goes on top, and what is not drawn ---

TEST_F(UiDrawing, LaterSiblingsChildrenAndHigherCanvasesDrawOnTopAndHiddenThingsNot) {
  const Vec4 magenta{0.85f, 0.10f, 0.80f, 1.0f};
  const Vec4 cyan{0.10f, 0.80f, 0.85f, 1.0f};
  const Vec4 white{1.0f};
  const Picture p = Shoot({540, 960}, [&](engine::Scene& scene, Object& canvas) {
    // Siblings: the later covers the earlier where they overlap.
    Fill(Box(canvas, "First", {100, 1500}, {500, 1700}), kRed);
    Fill(Box(canvas, "Second", {300, 1500}, {700, 1700}), kBlue);
    // A child covers its parent (its rect is relative to the parent's).
    Object& parent = Box(canvas, "Parent", {100, 1100}, {500, 1300});
    Fill(parent, kRed);
    Fill(Box(parent, "Child", {200, 0}, {400, 200}), kGreen);
    // Hidden: an inactive object, a disabled image, and the children of an
    // inactive object.
    Object& inactive = Box(canvas, "Inactive", {600, 1100}, {800, 1300});
    Fill(inactive, kRed);
    Fill(Box(inactive, "Its child", {0, 0}, {200, 200}), kGreen);
    inactive.SetActive(false);
    Fill(Box(canvas, "Disabled", {850, 1100}, {1000, 1300}), kRed).SetEnabled(false);
    // A canvas sorted higher draws over one sorted lower, whatever their
    // order in the scene.
    Fill(Box(canvas, "Low", {100, 700}, {500, 900}), cyan);
    Object& top = scene.CreateObject("Top canvas");
    top.AddComponent<engine::Canvas>().sortOrder = 5;
    Fill(Box(top, "High", {300, 700}, {700, 900}), magenta);
    // A button that refuses clicks is drawn tinted, with what it holds.
    Object& button = Box(canvas, "Refusing", {100, 300}, {500, 500});
    Fill(button, white);
    button.AddComponent<engine::Button>().interactable = false;
    button.GetComponent<engine::Button>()->disabledTint = {0.5f, 0.5f, 0.5f, 1.0f};
    Fill(Box(button, "Icon", {150, 50}, {250, 150}), white);
    Object& enabled = Box(canvas, "Accepting", {600, 300}, {1000, 500});
    Fill(enabled, white);
    enabled.AddComponent<engine::Button>();
  });
  const Layout layout({540, 960}, 1);
  const auto at = [&](Vec2 u) {
    const IVec2 pixel = layout.At(u);
    return p.At(pixel.x, pixel.y);
  };
  const struct {
    Vec2 where;
    Vec4 colour;
    const char* what;
  } cases[] = {
      {{200, 1600}, kRed, "the first sibling where it is alone"},
      {{400, 1600}, kBlue, "the second sibling over the first"},
      {{200, 1200}, kRed, "the parent"},
      {{400, 1200}, kGreen, "its child over it"},
      {{700, 1200}, kBackground, "an inactive object"},
      {{650, 1150}, kBackground, "a child of an inactive object"},
      {{920, 1200}, kBackground, "a disabled image"},
      {{200, 800}, cyan, "the lower canvas"},
      {{400, 800}, magenta, "the higher canvas over it"},
      {{600, 800}, magenta, "the higher canvas alone"},
      {{150, 400}, Vec4{0.5f, 0.5f, 0.5f, 1.0f}, "a refusing button, tinted"},
      {{300, 400}, Vec4{0.5f, 0.5f, 0.5f, 1.0f}, "what the refusing button holds, tinted"},
      {{800, 400}, white, "an accepting button, untinted"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Near(at(c.where), ToRgb(c.colour))) << c.what << ": " << Describe(at(c.where));
  }
}

TEST_F(UiDrawing, PicturesKeepTheirAspectAndBarsFillFromTheBottom) {
  // Two texels, red then blue: stretched, each holds its own half, and the
  // outer edges show no trace of the other texel.
  const std::vector<std::uint8_t> texels = {230, 30, 25, 255, 25, 60, 220, 255};
  const auto picture = std::make_shared<engine::Texture>(2, 1, texels);
  const Rgb red{230, 30, 25};
  const Rgb blue{25, 60, 220};
  // Three texels in a row and in a column (sides that are no powers of
  // two): red, green, blue from the left and from the top.
  const std::vector<std::uint8_t> three = {230, 30, 25, 255, 30, 200, 40, 255, 25, 60, 220, 255};
  const auto row = std::make_shared<engine::Texture>(3, 1, three);
  const auto column = std::make_shared<engine::Texture>(1, 3, three);
  const Rgb green{30, 200, 40};
  const Picture p = Shoot({540, 960}, [&](engine::Scene&, Object& canvas) {
    auto& kept = Fill(Box(canvas, "Kept", {100, 1200}, {500, 1600}), Vec4{1.0f});
    kept.picture = picture;
    kept.preserveAspect = true;
    auto& stretched = Fill(Box(canvas, "Stretched", {600, 1200}, {1000, 1600}), Vec4{1.0f});
    stretched.picture = picture;
    auto& rising = Fill(Box(canvas, "Rising", {100, 400}, {300, 800}), kGreen);
    rising.fill = engine::Image::Fill::Vertical;
    rising.fillAmount = 0.25f;
    Fill(Box(canvas, "Row", {600, 400}, {1000, 800}), Vec4{1.0f}).picture = row;
    Fill(Box(canvas, "Column", {400, 300}, {500, 900}), Vec4{1.0f}).picture = column;
  });
  const Layout layout({540, 960}, 1);
  const auto at = [&](Vec2 u) {
    const IVec2 pixel = layout.At(u);
    return p.At(pixel.x, pixel.y);
  };
  const struct {
    Vec2 where;
    Rgb colour;
    const char* what;
  } cases[] = {
      // 400 x 400 units showing a 2:1 picture: 400 x 200 in the middle.
      {{102, 1400}, red, "the kept picture's left edge"},
      {{498, 1400}, blue, "the kept picture's right edge"},
      {{300, 1590}, ToRgb(kBackground), "above the kept picture"},
      {{300, 1210}, ToRgb(kBackground), "below the kept picture"},
      {{602, 1590}, red, "the stretched picture's top left"},
      {{998, 1210}, blue, "the stretched picture's bottom right"},
      {{200, 410}, ToRgb(kGreen), "the bottom of the rising bar"},
      {{200, 490}, ToRgb(kGreen), "a quarter up the rising bar"},
      {{200, 510}, ToRgb(kBackground), "above a quarter"},
      {{602, 600}, red, "the row's left edge"},
      {{800, 600}, green, "the row's middle"},
      {{998, 600}, blue, "the row's right edge"},
      {{450, 898}, red, "the column's top"},
      {{450, 600}, green, "the column's middle"},
      {{450, 302}, blue, "the column's bottom"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Near(at(c.where), c.colour)) << c.what << ": " << Describe(at(c.where));
  }
}

// A held button is drawn smaller and darker, with what it carries: the
// pixels just inside its edge show the background, its middle a darker blue.
TEST_F(UiDrawing, AHeldButtonIsDrawnSmallerAndDarker) {
  const auto shoot = [&](bool held) {
    return Shoot({540, 960}, [&](engine::Scene&, Object& canvas) {
      Object& button = Box(canvas, "Button", kButtonMin, kButtonMax);
      Fill(button, kBlue);
      button.AddComponent<engine::Button>().SetHeld(held);
    });
  };
  const Picture rest = shoot(false);
  const Picture held = shoot(true);
  const Layout layout({540, 960}, 1);
  const auto at = [&](const Picture& p, Vec2 u) {
    const IVec2 pixel = layout.At(u);
    return p.At(pixel.x, pixel.y);
  };
  const Vec2 edge{kButtonMin.x + 6.0f, 0.5f * (kButtonMin.y + kButtonMax.y)};
  const Vec2 middle = 0.5f * (kButtonMin + kButtonMax);
  EXPECT_TRUE(Near(at(rest, edge), ToRgb(kBlue))) << Describe(at(rest, edge));
  EXPECT_TRUE(Near(at(held, edge), ToRgb(kBackground)))
      << "the press shrinks it: " << Describe(at(held, edge));
  EXPECT_TRUE(Near(at(rest, middle), ToRgb(kBlue)));
  const Rgb darker = at(held, middle);
  EXPECT_LT(darker.b, ToRgb(kBlue).b - 10) << "and darkens it: " << Describe(darker);
}

}  // namespace

TEST_F(UiDrawing, ACoverOverEverythingLooksTheSameHoweverItIsDrawn) {
  // A scene change's black cover over the whole frame is drawn by darkening
  // everything under it; every other cover is blended on top. Either way a
  // covered pixel is the cover's colour mixed into what is under it.
  const struct {
    Vec4 colour;
    Vec2 anchorMin;
    const char* what;
  } cases[] = {
      {{0.0f, 0.0f, 0.0f, 0.5f}, {0.0f, 0.0f}, "black, half, over the whole frame"},
      {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f}, "black, whole, over the whole frame"},
      {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, "black, clear, over the whole frame"},
      {{0.1f, 0.2f, 0.6f, 0.5f}, {0.0f, 0.0f}, "blue, half, over the whole frame"},
      {{0.0f, 0.0f, 0.0f, 0.5f}, {0.0f, 0.5f}, "black, half, over the top half"},
  };
  for (const auto& c : cases) {
    const Picture p = Shoot({540, 960}, [&](engine::Scene&, Object& canvas) {
      Fill(Box(canvas, "Red", {100, 100}, {500, 500}), kRed);
      Object& cover = Box(canvas, "Cover", {0, 0}, {0, 0});
      auto* rect = cover.GetComponent<engine::RectTransform>();
      rect->anchorMin = c.anchorMin;
      rect->anchorMax = Vec2{1.0f};
      Fill(cover, c.colour);
    });
    const Layout layout({540, 960}, 1);
    const auto expect = [&](Vec2 u, const Vec4& under, bool covered, const char* where) {
      const Vec4 seen = covered ? Vec4{glm::mix(Vec3{under}, Vec3{c.colour}, c.colour.a), 1.0f} : under;
      const IVec2 pixel = layout.At(u);
      EXPECT_TRUE(Near(p.At(pixel.x, pixel.y), ToRgb(seen)))
          << c.what << ", " << where << ": " << Describe(p.At(pixel.x, pixel.y));
    };
    expect({300, 300}, kRed, c.anchorMin.y == 0.0f, "the red box");
    expect({800, 1700}, kBackground, true, "the background");
  }
}
