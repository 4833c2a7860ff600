#include "engine/gl/ui_draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/drawn.hpp"
#include "engine/engine.hpp"
#include "engine/gl/gl_program.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/timeline.hpp"
#include "engine/ui.hpp"
#include "engine/utf8.hpp"

namespace engine {

namespace {

// Packed in four inputs and three outputs (the half size is the same at
// every corner, so it goes flat with the radius): a driver that makes
// machine code for each vertex layout (Mesa's llvmpipe) makes it for the
// first frame in 12.5 to 13 ms, against 15.3 with five inputs and four
// outputs (under Xvfb), with the same pixels.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec4 aPositionUv;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec4 aShape;
layout(location = 3) in float aRadius;
uniform vec2 uViewport;
out vec4 vUvOffset;
flat out vec4 vColour;
flat out vec3 vBox;
void main() {
  vUvOffset = vec4(aPositionUv.zw, aShape.xy);
  vColour = aColour;
  vBox = vec3(aShape.zw, aRadius);
  gl_Position = vec4(aPositionUv.xy / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Everything is coloured by its picture: a glyph's is the atlas, white with
// the glyph's coverage as alpha. One picture a pixel, not one for glyphs and
// one for the rest, is one texture fetch less for every pixel (llvmpipe runs
// both sides of a branch) and 7 ms less making the program before the
// first frame (41 against 48 ms, under Xvfb). Plain rectangles (no picture) are drawn by a variant compiled
// with PLAIN, which samples nothing: a software rasteriser pays for every
// texture fetch of every pixel, and plain rectangles (panels, buttons, the
// scene change's full-screen cover) are most of the interface's pixels (the
// menu at 1080x1920 under llvmpipe on 2 threads: 9 ms a frame with the
// variant, 17 to 19 ms with every rectangle drawn by the main program).
// Rounded corners cut the rectangle by its distance field, a pixel wide edge
// smoothed.
constexpr const char* kFragmentShader = R"(
in vec4 vUvOffset;
flat in vec4 vColour;
flat in vec3 vBox;
uniform sampler2D uPicture;
uniform float uFade;
out vec4 fragColour;
void main() {
  vec4 colour = vColour;
#ifndef PLAIN
  colour *= texture(uPicture, vUvOffset.xy);
#endif
  float radius = vBox.z;
  if (radius > 0.0) {
    vec2 q = abs(vUvOffset.zw) - vBox.xy + radius;
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    colour.a *= clamp(0.5 - outside, 0.0, 1.0);
  }
  fragColour = vec4(colour.rgb * (1.0 - uFade), colour.a);
}
)";

// Text larger than this on the screen is baked at this size and magnified:
// it keeps a handful of huge glyphs (in a large capture) from filling the
// atlas.
constexpr int kMaxBakedPixelSize = 384;
constexpr int kAtlasInitialSide = 256;
constexpr int kAtlasLargestSide = 2048;

}  // namespace

// One graphic to draw, in framebuffer pixels.
struct UiDraw::Item {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  Rect rect;
  Vec4 colour{1.0f};

  // Images.
  std::shared_ptr<const Texture> picture;
  Image::Fill fill = Image::Fill::None;
  float fillAmount = 1.0f;
  float radius = 0.0f;

  // Text: the characters and the glyphs found for them, each with the atlas
  // generation it was found in (a glyph from an older one has moved).
  std::u32string chars;
  Text::Align align = Text::Align::Centre;
  int bakedSize = 0;
  float magnify = 1.0f;  // drawn size / baked size
  float stretch = 1.0f;  // horizontal / vertical scale of the object
  std::vector<GlyphAtlas::Glyph> glyphs;
  std::vector<std::uint64_t> generations;
};

UiDraw::UiDraw() = default;

UiDraw::~UiDraw() {
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
  if (sampler_) glDeleteSamplers(1, &sampler_);
  vertexLayout_.Delete();
  if (program_) glDeleteProgram(program_);
  if (plainProgram_) glDeleteProgram(plainProgram_);
  DropProgram(pending_);
  DropProgram(pendingPlain_);
}

void UiDraw::Start() {
  if (program_ || pending_.program) return;
  pending_ = StartProgram("UI", kVertexShader, kFragmentShader);
  Mark("interface shaders handed to the driver");
}

bool UiDraw::Init(std::string& error) {
  if (program_) return true;
  Start();
  const GLuint program = FinishProgram(pending_, error);
  Mark("interface shaders linked");
  if (!program) return false;
  program_ = program;
  FindUniforms(program_, {{"uViewport", &viewport_}, {"uFade", &fade_}, {"uPicture", &picture_}});
  vertexLayout_.Create(sizeof(Vertex), {{4, offsetof(Vertex, positionUv)},
                                        {4, offsetof(Vertex, colour)},
                                        {4, offsetof(Vertex, shape)},
                                        {1, offsetof(Vertex, radius)}});

  // Pictures on the UI are stretched, not tiled: their edges must not pick
  // up the opposite edge. They are drawn about 1:1 and have no smaller
  // levels.
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  atlas_ = std::make_unique<GlyphAtlas>(
      kAtlasInitialSide, std::max(kAtlasInitialSide, std::min<int>(kAtlasLargestSide, maxTexture)));
  glGenTextures(1, &atlasTexture_);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  atlasTextureSize_ = IVec2{0};
  return true;
}

bool UiDraw::PrepareLater(bool parallel, bool warmUp) {
  if (plainSettled_) return false;
  // The main program comes first: the first frame makes it.
  if (!program_) return !failed_;
  if (!pendingPlain_.program) {
    pendingPlain_ = StartProgram("UI", kVertexShader, kFragmentShader, "#define PLAIN\n");
    return true;
  }
  if (!ProgramDone(pendingPlain_, parallel)) return true;
  std::string error;
  const GLuint plain = FinishProgram(pendingPlain_, error);
  plainSettled_ = true;
  if (!plain) {
    Log("Plain rectangles are drawn by the interface's main shaders: " + error);
    return false;
  }
  FindUniforms(plain, {{"uViewport", &plainViewport_}, {"uFade", &plainFade_}});
  if (warmUp) WarmUp(plain, plainViewport_, 0);
  plainProgram_ = plain;
  Mark("interface shaders for plain rectangles made");
  return false;
}

void UiDraw::WarmUpMain(GLuint picture) {
  if (program_) WarmUp(program_, viewport_, picture);
}

void UiDraw::PrepareAll(bool warmUp) {
  std::string error;
  if (!program_ && !failed_ && !Init(error)) {
    failed_ = true;
    failure_ = error;
    Log("The user interface is not drawn: " + error);
  }
  while (PrepareLater(false, warmUp)) {
  }
}

void UiDraw::BeginState() {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void UiDraw::EndState() {
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

// One triangle of no area, drawn in the interface's state. A driver that
// makes a program's machine code at its first draw, for the state of that
// draw (Mesa's llvmpipe), makes it here, between frames, instead of in the
// first frame that needs it: the menu's first frame after the first one drew
// its interface in 43 to 46 ms without, 5 to 16 ms with (under Xvfb at
// 1080x1920, the frame finished). It covers no pixel.
// A `picture` is bound with the interface's sampler, as the frames bind
// theirs.
void UiDraw::WarmUp(GLuint program, GLint viewport, GLuint picture) {
  const Vertex nothing[3] = {};
  glUseProgram(program);
  glUniform2f(viewport, 1.0f, 1.0f);
  if (picture) {
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(picture_, 0);
    glBindTexture(GL_TEXTURE_2D, picture);
    glBindSampler(0, sampler_);
  }
  glBindVertexArray(vertexLayout_.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, vertexLayout_.buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof nothing, nothing, GL_STREAM_DRAW);
  BeginState();
  glDrawArrays(GL_TRIANGLES, 0, 3);
  EndState();
  if (picture) {
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

namespace {

// The tint of the nearest enabled button at or above an object: its disabled
// tint when it refuses clicks; a pressed button is darker too.
Vec4 TintOf(const Object& object, const Vec4& inherited) {
  const Button* button = DrawnComponent<Button>(object);
  if (!button || !button->Enabled()) return inherited;
  const Vec4 tint = button->interactable ? Vec4{1.0f} : button->disabledTint;
  const float shade = button->Shade();
  return Vec4{tint.r * shade, tint.g * shade, tint.b * shade, tint.a};
}

// Where a pressed button and what it holds are drawn: screen points scaled
// by `k` and moved by `offset` (a press shrinks them about the button's
// centre; pressed buttons inside pressed buttons compose).
struct PressTransform {
  float k = 1.0f;
  Vec2 offset{0.0f};
  Vec2 Apply(Vec2 p) const { return p * k + offset; }
  Rect Apply(const Rect& r) const { return Rect{Apply(r.min), Apply(r.max)}; }
};

PressTransform PressOf(const Object& object, const RectTransform* rect, const PressTransform& inherited) {
  const Button* button = DrawnComponent<Button>(object);
  if (!rect || !button || !button->Enabled()) return inherited;
  const float s = button->VisualScale();
  if (s == 1.0f) return inherited;
  const Vec2 centre = rect->ScreenRect().Centre();
  return PressTransform{inherited.k * s, inherited.k * centre * (1.0f - s) + inherited.offset};
}

Rect ToFramebuffer(const Rect& screen, Vec2 scale) { return Rect{screen.min * scale, screen.max * scale}; }

// The part of `box` a picture of `aspect` (width / height) fills, centred.
Rect FitAspect(const Rect& box, float aspect) {
  const Vec2 size = box.Size();
  if (size.x <= 0.0f || size.y <= 0.0f || aspect <= 0.0f) return box;
  Vec2 fitted = size;
  if (size.x / size.y > aspect) {
    fitted.x = size.y * aspect;
  } else {
    fitted.y = size.x / aspect;
  }
  const Vec2 centre = box.Centre();
  return Rect{centre - fitted * 0.5f, centre + fitted * 0.5f};
}

}  // namespace

void UiDraw::Collect(const Engine& engine, float framebufferScale, std::vector<Item>& items) const {
  const Vec2 toFramebuffer{framebufferScale};
  // The draw-order query only reads the engine.
  for (Canvas* canvas : CanvasesInDrawOrder(engine)) {
    const float canvasScale = canvas->Scale();
    const Object& root = canvas->GetObject();
    // Pre-order: parents below their children, later siblings on top.
    struct Visit {
      const Object* object;
      Vec2 scale;
      Vec4 tint;
      PressTransform press;
    };
    std::vector<Visit> stack{{&root, Vec2{1.0f}, Vec4{1.0f}, PressTransform{}}};
    while (!stack.empty()) {
      const Visit visit = stack.back();
      stack.pop_back();
      const Object& object = *visit.object;
      if (!object.ActiveSelf()) continue;
      // A canvas inside a canvas draws as a canvas of its own.
      if (&object != &root && DrawnComponent<Canvas>(object)) continue;
      const auto* rect = DrawnComponent<RectTransform>(object);
      const PressTransform press = PressOf(object, rect, visit.press);
      const Vec2 scale =
          rect ? visit.scale * Vec2{object.LocalScale().x, object.LocalScale().y} * (press.k / visit.press.k)
               : visit.scale;
      const Vec4 tint = TintOf(object, visit.tint);
      for (std::size_t i = object.ChildCount(); i-- > 0;)
        stack.push_back({&object.Child(i), scale, tint, press});
      if (!rect) continue;

      const Rect screenRect = press.Apply(rect->ScreenRect());
      for (const auto& component : object.Components()) {
        const auto* graphic = AsDrawn<Graphic>(component.get());
        if (!graphic || !graphic->Enabled()) continue;
        Item item;
        item.rect = ToFramebuffer(screenRect, toFramebuffer);
        item.colour = graphic->colour * tint;
        if (item.colour.a <= 0.0f) continue;
        if (const auto* image = AsDrawn<Image>(graphic)) {
          item.kind = Item::Kind::Image;
          item.picture = image->picture;
          item.fill = image->fill;
          item.fillAmount = std::clamp(image->fillAmount, 0.0f, 1.0f);
          const float objectScale = std::min(std::fabs(scale.x), std::fabs(scale.y));
          item.radius = item.picture ? 0.0f
                                     : std::max(0.0f, image->cornerRadius) * canvasScale * objectScale *
                                           framebufferScale;
          if (item.picture && image->preserveAspect && item.picture->Width() > 0 &&
              item.picture->Height() > 0) {
            item.rect = FitAspect(item.rect, static_cast<float>(item.picture->Width()) /
                                                 static_cast<float>(item.picture->Height()));
          }
          items.push_back(std::move(item));
        } else if (const auto* text = AsDrawn<Text>(graphic)) {
          const float sy = std::fabs(scale.y);
          const float pixels = text->fontSize * canvasScale * sy * framebufferScale;
          if (text->text.empty() || !(pixels >= 0.5f) || !std::isfinite(pixels)) continue;
          item.kind = Item::Kind::Text;
          item.chars = DecodeUtf8(text->text);
          item.align = text->alignment;
          item.bakedSize = std::clamp(static_cast<int>(std::lround(pixels)), 1, kMaxBakedPixelSize);
          item.magnify = pixels > static_cast<float>(kMaxBakedPixelSize) ? pixels / kMaxBakedPixelSize : 1.0f;
          item.stretch = std::fabs(scale.x) / sy;
          items.push_back(std::move(item));
        }
      }
    }
  }
}

// Finds every glyph the frame's text needs. When the atlas had to be emptied
// on the way, glyphs found before then have moved: look them all up again,
// once (a frame that needs more than a whole atlas loses the glyphs that
// were found before it was emptied the second time).
void UiDraw::PrepareText(std::vector<Item>& items) {
  const Font* font = Font::Default();
  if (!font) return;
  for (int pass = 0; pass < 2; ++pass) {
    for (Item& item : items) {
      if (item.kind != Item::Kind::Text) continue;
      item.glyphs.clear();
      item.generations.clear();
      for (const char32_t c : item.chars) {
        const GlyphAtlas::Glyph* glyph = atlas_->Find(*font, c, item.bakedSize);
        item.glyphs.push_back(glyph ? *glyph : GlyphAtlas::Glyph{});
        // A glyph that does not fit is left out.
        item.generations.push_back(glyph ? atlas_->Generation() : ~std::uint64_t{0});
      }
    }
    bool moved = false;
    for (const Item& item : items) {
      for (const std::uint64_t generation : item.generations) {
        moved = moved || (generation != atlas_->Generation() && generation != ~std::uint64_t{0});
      }
    }
    if (!moved) break;
  }
}

void UiDraw::AddQuad(GLuint texture, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Vec4& colour,
                     Vec2 centre, Vec2 half, float radius, bool glyph) {
  const bool plain = texture == whiteTexture_;
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().plain != plain)
    batches_.push_back({texture, vertices_.size(), 0, plain});
  const auto corner = [&](float x, float y, float u, float v) {
    vertices_.push_back({Vec4{x, y, u, v}, colour, Vec4{Vec2{x, y} - centre, half}, radius});
  };
  corner(min.x, min.y, uvMin.x, uvMin.y);
  corner(max.x, min.y, uvMax.x, uvMin.y);
  corner(max.x, max.y, uvMax.x, uvMax.y);
  corner(min.x, min.y, uvMin.x, uvMin.y);
  corner(max.x, max.y, uvMax.x, uvMax.y);
  corner(min.x, max.y, uvMin.x, uvMax.y);
  batches_.back().count += 6;
  ++stats_.quads;
  if (glyph) ++stats_.glyphs;
}

void UiDraw::Build(const std::vector<Item>& items, const TextureLookup& textureFor) {
  const GLuint white = textureFor(nullptr).name;
  whiteTexture_ = white;
  const Font* font = Font::Default();
  const float atlasWidth = static_cast<float>(atlas_->Width());
  const float atlasHeight = static_cast<float>(atlas_->Height());
  for (const Item& item : items) {
    const Rect& r = item.rect;
    if (item.kind == Item::Kind::Image) {
      if (!(r.max.x > r.min.x) || !(r.max.y > r.min.y) || item.fillAmount <= 0.0f) continue;
      // Filling from the left or the bottom: the quad and its picture are cut
      // short; rounded corners stay those of the whole rectangle.
      Vec2 max = r.max;
      Vec2 uvMax{1.0f};
      if (item.fill == Image::Fill::Horizontal) {
        max.x = r.min.x + (r.max.x - r.min.x) * item.fillAmount;
        uvMax.x = item.fillAmount;
      } else if (item.fill == Image::Fill::Vertical) {
        max.y = r.min.y + (r.max.y - r.min.y) * item.fillAmount;
        uvMax.y = item.fillAmount;
      }
      const Vec2 half = r.Size() * 0.5f;
      const float radius = std::min({item.radius, half.x, half.y});
      const PictureTexture texture = item.picture ? textureFor(item.picture) : PictureTexture{white};
      if (!texture.name) continue;  // held back for a later frame
      AddQuad(texture.name, r.min, max, Vec2{0.0f}, uvMax * texture.uvScale, item.colour, r.Centre(), half,
              radius, false);
      continue;
    }
    if (!font || item.glyphs.empty()) continue;
    const float scaleY = item.magnify;
    const float scaleX = item.magnify * item.stretch;
    const auto size = static_cast<float>(item.bakedSize);
    std::vector<float> kerning(item.chars.size(), 0.0f);
    float width = 0.0f;
    for (std::size_t i = 0; i < item.chars.size(); ++i) {
      if (i + 1 < item.chars.size()) kerning[i] = font->Kerning(item.chars[i], item.chars[i + 1], size);
      width += (item.glyphs[i].advance + kerning[i]) * scaleX;
    }
    float pen = r.Centre().x - width * 0.5f;
    if (item.align == Text::Align::Left) pen = r.min.x;
    if (item.align == Text::Align::Right) pen = r.max.x - width;
    // The line's ascent-to-descent box centred in the rectangle, the
    // baseline on a whole pixel so that the glyphs' texels meet the pixels.
    const FontMetrics metrics = font->Metrics(size);
    const float baseline = std::round(r.Centre().y - (metrics.ascent + metrics.descent) * 0.5f * scaleY);
    pen = std::round(pen);
    for (std::size_t i = 0; i < item.glyphs.size(); ++i) {
      const GlyphAtlas::Glyph& g = item.glyphs[i];
      if (g.width > 0 && item.generations[i] == atlas_->Generation()) {
        const float x0 = std::round(pen + static_cast<float>(g.left) * scaleX);
        const float top = baseline + static_cast<float>(g.top) * scaleY;
        const Vec2 min{x0, top - static_cast<float>(g.height) * scaleY};
        const Vec2 max{x0 + static_cast<float>(g.width) * scaleX, top};
        // Atlas rows run from the top, as uploaded: its first row is t = 0.
        const Vec2 uvMin{static_cast<float>(g.x) / atlasWidth,
                         static_cast<float>(g.y + g.height) / atlasHeight};
        const Vec2 uvMax{static_cast<float>(g.x + g.width) / atlasWidth,
                         static_cast<float>(g.y) / atlasHeight};
        AddQuad(atlasTexture_, min, max, uvMin, uvMax, item.colour, (min + max) * 0.5f, (max - min) * 0.5f,
                0.0f, true);
      }
      pen += (g.advance + kerning[i]) * scaleX;
    }
  }
}

void UiDraw::UploadAtlas() {
  const GlyphAtlas::Rows rows = atlas_->TakeDirtyRows();
  const IVec2 size{atlas_->Width(), atlas_->Height()};
  const bool whole = rows.resized || size != atlasTextureSize_;
  const int first = whole ? 0 : rows.first;
  const int end = whole ? size.y : rows.end;
  if (end <= first) return;
  // White, with the coverage as alpha: sampled as the pictures are.
  const auto width = static_cast<std::size_t>(size.x);
  const std::uint8_t* coverage = atlas_->Pixels().data() + static_cast<std::size_t>(first) * width;
  atlasRgba_.resize(static_cast<std::size_t>(end - first) * width * 4u);
  for (std::size_t i = 0; i < atlasRgba_.size() / 4u; ++i) {
    atlasRgba_[i * 4u] = atlasRgba_[i * 4u + 1u] = atlasRgba_[i * 4u + 2u] = 255;
    atlasRgba_[i * 4u + 3u] = coverage[i];
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (whole) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlasRgba_.data());
    atlasTextureSize_ = size;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size.x, end - first, GL_RGBA, GL_UNSIGNED_BYTE,
                    atlasRgba_.data());
  }
}

void UiDraw::FindGlyphsAhead() {
  if (!atlas_) return;
  PrepareText(items_);
  glyphsFound_ = true;
}

float UiDraw::Prepare(const Engine& engine, IVec2 size) {
  items_.clear();
  glyphsFound_ = false;
  const IVec2 screen = engine.ScreenSize();
  if (screen.x <= 0 || screen.y <= 0 || size.x <= 0 || size.y <= 0) return 0.0f;
  // A capture is a whole multiple of the screen in each direction.
  Collect(engine, static_cast<float>(size.x) / static_cast<float>(screen.x), items_);
  if (items_.empty()) return 0.0f;
  const Item& top = items_.back();
  const bool black = top.colour.r <= 0.0f && top.colour.g <= 0.0f && top.colour.b <= 0.0f;
  const bool whole = top.rect.min.x <= 0.0f && top.rect.min.y <= 0.0f &&
                     top.rect.max.x >= static_cast<float>(size.x) &&
                     top.rect.max.y >= static_cast<float>(size.y);
  if (top.kind != Item::Kind::Image || top.picture || top.radius > 0.0f ||
      (top.fill != Image::Fill::None && top.fillAmount < 1.0f) || !black || !whole) {
    return 0.0f;
  }
  const float fade = std::clamp(top.colour.a, 0.0f, 1.0f);
  items_.pop_back();
  return fade;
}

void UiDraw::Draw(IVec2 size, float fade, const TextureLookup& textureFor) {
  stats_ = {};
  std::vector<Item>& items = items_;
  if (items.empty() || size.x <= 0 || size.y <= 0 || fade >= 1.0f) return;
  if (!program_ && !failed_) {
    std::string error;
    if (!Init(error)) {
      failed_ = true;
      failure_ = error;
      Log("The user interface is not drawn: " + error);
    }
  }
  if (!program_) return;

  if (!std::exchange(glyphsFound_, false)) PrepareText(items);
  vertices_.clear();
  batches_.clear();
  glActiveTexture(GL_TEXTURE0);
  Build(items, textureFor);
  if (vertices_.empty()) return;

  if (plainProgram_) {
    glUseProgram(plainProgram_);
    glUniform2f(plainViewport_, static_cast<float>(size.x), static_cast<float>(size.y));
    glUniform1f(plainFade_, fade);
  }
  glUseProgram(program_);
  glUniform2f(viewport_, static_cast<float>(size.x), static_cast<float>(size.y));
  glUniform1f(fade_, fade);
  glUniform1i(picture_, 0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  UploadAtlas();
  glBindSampler(0, sampler_);
  glBindVertexArray(vertexLayout_.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, vertexLayout_.buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);

  BeginState();
  GLuint current = program_;
  for (const Batch& batch : batches_) {
    // A plain batch's picture is the white one: the main program draws it
    // alike while the plain program is not made.
    const GLuint wanted = batch.plain && plainProgram_ ? plainProgram_ : program_;
    if (wanted != current) glUseProgram(current = wanted);
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
  }
  stats_.batches = batches_.size();

  EndState();
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace engine
