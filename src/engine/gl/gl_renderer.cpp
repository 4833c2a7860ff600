#include "engine/gl/gl_renderer.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <utility>

#include "engine/drawn.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/gl/gl_program.hpp"
#include "engine/log.hpp"
#include "engine/render.hpp"
#include "engine/timeline.hpp"

namespace engine {

namespace {

// Light is worked out per corner, not per pixel: the meshes are made of flat
// faces and gentle bevels, where the two look the same, and a software
// rasteriser (a phone browser without a GPU, the tests' virtual display)
// shades every pixel itself.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uUvOffset;
uniform bool uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform float uAmbient;
out vec3 vLight;
out vec2 vUv;
void main() {
  vLight = vec3(1.0);
  if (uLit) {
    float diffuse = max(dot(normalize(uNormalMatrix * aNormal), -uLightDirection), 0.0);
    vLight = vec3(uAmbient) + uLightColour * diffuse;
  }
  vUv = aUv + uUvOffset;
  gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// Untextured materials are drawn by a variant compiled with PLAIN, which
// samples nothing (a software rasteriser pays for every texture fetch), and
// what moves amid the backdrop by variants compiled with AMID.
constexpr const char* kFragmentShader = R"(
in vec3 vLight;
in vec2 vUv;
uniform vec4 uColour;
uniform sampler2D uTexture;
uniform float uFade;
#ifdef AMID
uniform highp sampler2D uBackdropDepth;
#endif
out vec4 fragColour;
void main() {
#ifdef AMID
  // Amid the backdrop: hidden where its picture stands in front.
  // (The picture is upside down.)
  ivec2 at = ivec2(gl_FragCoord.x, float(textureSize(uBackdropDepth, 0).y) - gl_FragCoord.y);
  if (gl_FragCoord.z > texelFetch(uBackdropDepth, at, 0).r) discard;
#endif
  vec4 base = uColour;
#ifndef PLAIN
  base *= texture(uTexture, vUv);
#endif
  fragColour = vec4(base.rgb * vLight * (1.0 - uFade), base.a);
}
)";

// Captures larger than this are capped (their pixels are held in memory).
constexpr int kMaxCaptureSide = 8192;
// Exactly the RGBA bytes of an 8192 x 8192 image: 8192 * 8192 * 4 = 268435456.
constexpr std::uint64_t kMaxCaptureBytes = 256ull * 1024ull * 1024ull;

const Vec4 kNoCameraBackground{0.0f, 0.0f, 0.0f, 1.0f};

// The PNG writer's callback: `context` is the string that gathers the encoded bytes.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Reads the bound framebuffer's pixels into a top-down, opaque RGBA image and
// writes it as a PNG file.
bool ReadAndWritePng(IVec2 size, const std::string& path, std::string& error) {
  const auto width = static_cast<std::size_t>(size.x);
  const auto height = static_cast<std::size_t>(size.y);
  const std::size_t row = width * 4u;
  std::vector<std::uint8_t> bottomUp(row * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  if (glGetError() != GL_NO_ERROR) {
    error = "the frame could not be read back";
    return false;
  }
  std::vector<std::uint8_t> topDown(row * height);
  for (std::size_t y = 0; y < height; ++y) {
    std::copy_n(bottomUp.data() + (height - 1 - y) * row, row, topDown.data() + y * row);
  }
  bottomUp = {};
  for (std::size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
  std::string png;
  if (!stbi_write_png_to_func(AppendBytes, &png, size.x, size.y, 4, topDown.data(), static_cast<int>(row))) {
    error = "the PNG could not be encoded";
    return false;
  }
  const FileResult<void> written = WriteFileAtomic(path, png);
  if (!written) error = written.error().message;
  return written.ok();
}

}  // namespace

// The cached GL names are plain numbers that nothing else frees, so they are deleted here, whether
// or not their sources are still alive. The particle and interface drawers are members and are
// destroyed after this body, still needing the context.
GlRenderer::~GlRenderer() {
  for (auto& [id, mesh] : meshes_) {
    mesh.vertices.Delete();
    glDeleteBuffers(1, &mesh.indexBuffer);
  }
  for (auto& [id, texture] : textures_) glDeleteTextures(1, &texture.name);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  for (const SceneProgram& program : programs_) {
    if (program.id) glDeleteProgram(program.id);
  }
}

bool GlRenderer::Open(std::string& error) {
  Start();
  return ui_.Init(error);
}

void GlRenderer::Start() {
  if (!whiteTexture_) {
    // The picture of the interface's plain rectangles and glyphs.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  ui_.Start();
}

bool GlRenderer::Init(std::string& error) {
  if (!Open(error)) return false;
  ui_.PrepareAll(warmUp_);
  return LinkScenePrograms(error) && particles_.Init(error);
}

bool GlRenderer::LinkScenePrograms(std::string& error) {
  if (programs_[0].id) return true;
  const char* defines[] = {"", "#define PLAIN\n", "#define AMID\n", "#define PLAIN\n#define AMID\n"};
  for (int i = 0; i < kScenePrograms; ++i) {
    SceneProgram& program = programs_[i];
    program.id = LinkProgram("scene", kVertexShader, kFragmentShader, error, defines[i]);
    if (!program.id) {
      for (SceneProgram& made : programs_) {
        if (made.id) glDeleteProgram(made.id);
        made.id = 0;
      }
      return false;
    }
    Uniforms& u = program.uniforms;
    FindUniforms(program.id, {{"uModel", &u.model},
                              {"uViewProjection", &u.viewProjection},
                              {"uNormalMatrix", &u.normalMatrix},
                              {"uUvOffset", &u.uvOffset},
                              {"uColour", &u.colour},
                              {"uTexture", &u.texture},
                              {"uFade", &u.fade},
                              {"uLit", &u.lit},
                              {"uLightDirection", &u.lightDirection},
                              {"uLightColour", &u.lightColour},
                              {"uAmbient", &u.ambient},
                              {"uBackdropDepth", &u.backdropDepth}});
  }
  return true;
}

// Finds a mesh's buffers or uploads them at first use. The data is sent once per Id, so other
// vertices under the same Id would not reach the GPU. The returned pointer stays valid while other
// meshes are added, as the map does not move its elements, but not after ForgetExpired erases the
// entry.
const GlRenderer::GpuMesh* GlRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
  auto found = meshes_.find(mesh->Id());
  if (found != meshes_.end()) return &found->second;
  // An empty mesh gets no GL objects and no cache entry; DrawItems skips it on null.
  if (mesh->Indices().empty() || mesh->Vertices().empty()) return nullptr;

  GpuMesh gpu;
  gpu.source = mesh;
  gpu.indexCount = static_cast<GLsizei>(mesh->Indices().size());
  gpu.vertices.Create(
      sizeof(Vertex),
      {{3, offsetof(Vertex, position)}, {3, offsetof(Vertex, normal)}, {2, offsetof(Vertex, uv)}});
  glGenBuffers(1, &gpu.indexBuffer);
  // The index buffer's binding is stored in the vertex array, so the vertex array must be bound
  // before it, and unbound before other code binds an index buffer. The vertex buffer's binding is
  // not stored that way and is needed here only for the upload.
  glBindVertexArray(gpu.vertices.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Vertices().size() * sizeof(Vertex)),
               mesh->Vertices().data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->Indices().size() * sizeof(std::uint32_t)),
               mesh->Indices().data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return &meshes_.emplace(mesh->Id(), gpu).first->second;
}

GLuint GlRenderer::TextureFor(const std::shared_ptr<const Texture>& texture, bool mipmapped, Vec2* uvScale) {
  if (uvScale) *uvScale = Vec2{1.0f};
  if (!texture || texture->Width() == 0 || texture->Height() == 0) return whiteTexture_;
  auto found = textures_.find(texture->Id());
  if (found != textures_.end() && (found->second.mipmapped || !mipmapped)) {
    if (uvScale) *uvScale = found->second.uvScale;
    return found->second.name;
  }
  if (found != textures_.end()) {
    // A picture of the interface that the scene now shows as well.
    glDeleteTextures(1, &found->second.name);
    textures_.erase(found);
  }

  // The picture's rows run from the top; GL's from the bottom. Uploading the
  // rows reversed puts uv (0, 0) at the picture's bottom left.
  GpuTexture gpu;
  gpu.source = texture;
  gpu.mipmapped = mipmapped;
  int width = texture->Width();
  int height = texture->Height();
  const auto row = static_cast<std::size_t>(width) * 4u;
  const auto rows = static_cast<std::size_t>(height);
  glGenTextures(1, &gpu.name);
  glBindTexture(GL_TEXTURE_2D, gpu.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!mipmapped) {
    const IVec2 padded = PaddedSize(width, height);
    const std::unique_ptr<std::uint8_t[]> rgba =
        FlippedAndPadded(texture->Pixels().data(), width, height, padded);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, padded.x, padded.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());
    gpu.uvScale = Vec2{static_cast<float>(width) / static_cast<float>(padded.x),
                       static_cast<float>(height) / static_cast<float>(padded.y)};
  } else {
    std::vector<std::uint8_t> flipped(texture->Pixels().size());
    for (std::size_t y = 0; y < rows; ++y) {
      std::copy_n(texture->Pixels().data() + (rows - 1 - y) * row, row, flipped.data() + y * row);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // The scene's small textures get their smaller levels made here, which
    // costs less than the driver's generator (a software driver compiles a
    // shader for it); the interface draws its pictures 1:1 and needs none.
    for (int level = 1; width > 1 || height > 1; ++level) {
      flipped = HalveRgba(flipped, width, height);
      width = std::max(1, width / 2);
      height = std::max(1, height / 2);
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   flipped.data());
    }
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  textures_.emplace(texture->Id(), gpu);
  if (uvScale) *uvScale = gpu.uvScale;
  return gpu.name;
}

// An interface's picture whose sides are not both powers of two is kept in
// a texture whose sides are, the picture at its bottom left and its last
// column and row repeated over the rest (so that its right and top edges
// are filtered as the sampler's clamp would). A driver that makes a shader's
// machine code for each kind of texture it samples (llvmpipe tells apart
// sides that are powers of two) then makes one for every picture of the
// interface: the menu's first frame made a second one for its world's look
// (360x767), 20 ms more under Xvfb.
IVec2 GlRenderer::PaddedSize(int width, int height) {
  if (!maxTextureSide_) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSide_);
  const IVec2 padded{static_cast<int>(std::bit_ceil(static_cast<unsigned>(width))),
                     static_cast<int>(std::bit_ceil(static_cast<unsigned>(height)))};
  if (padded.x > maxTextureSide_ || padded.y > maxTextureSide_) return IVec2{width, height};
  return padded;
}

// The picture's rows reversed and padded in one pass, into memory that is
// not cleared first: the menu's world look (360x767 in 512x1024) went up
// in 2.1 to 2.7 ms instead of 2.9 to 3.8 (flipped, then padded, each into
// a cleared buffer).
std::unique_ptr<std::uint8_t[]> GlRenderer::FlippedAndPadded(const std::uint8_t* pixels, int width,
                                                             int height, IVec2 padded) {
  const auto row = static_cast<std::size_t>(width) * 4u;
  const auto rows = static_cast<std::size_t>(height);
  const auto paddedRow = static_cast<std::size_t>(padded.x) * 4u;
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[paddedRow * static_cast<std::size_t>(padded.y)]);
  for (std::size_t y = 0; y < static_cast<std::size_t>(padded.y); ++y) {
    std::uint8_t* to = out.get() + y * paddedRow;
    if (y >= rows) {
      std::copy_n(to - paddedRow, paddedRow, to);
      continue;
    }
    std::copy_n(pixels + (rows - 1 - y) * row, row, to);
    for (std::size_t x = row; x < paddedRow; x += 4u) std::copy_n(to + row - 4u, 4u, to + x);
  }
  return out;
}

// Frees the GPU copies of meshes and pictures that nobody owns any more. It runs before DrawScene
// looks anything up, so no pointer from MeshFor is in use when entries vanish.
void GlRenderer::ForgetExpired() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      it->second.vertices.Delete();
      glDeleteBuffers(1, &it->second.indexBuffer);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.name);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::Collect(const Engine& engine, const Mat4& view) {
  opaque_.clear();
  transparent_.clear();
  backdropStill_.clear();
  backdropMoving_.clear();
  const auto visit = [&](const Object& object) {
    bool any = false;
    Mat4 model{1.0f};
    for (const MeshRenderer* renderer : DrawnComponents<MeshRenderer>(object)) {
      if (!renderer->Enabled() || !renderer->mesh) continue;
      if (!any) {
        model = object.LocalToWorld();
        any = true;
      }
      const float depth = (view * model[3]).z;
      std::vector<DrawItem>& into = renderer->backdrop
                                        ? (renderer->ambientMotion ? backdropMoving_ : backdropStill_)
                                    : renderer->material.colour.a < 1.0f ? transparent_
                                                                         : opaque_;
      into.push_back({renderer, model, depth});
    }
  };
  ForEachActiveObject(engine, visit);
}

void GlRenderer::DrawItems(const std::vector<DrawItem>& items, bool amid) {
  GLuint current = 0;
  for (const DrawItem& item : items) {
    const GpuMesh* mesh = MeshFor(item.renderer->mesh);
    if (!mesh) continue;
    const glm::mat3 linear{item.model};
    const float determinant = glm::determinant(linear);
    if (std::fabs(determinant) < 1e-12f) continue;  // scaled to nothing
    const glm::mat3 normalMatrix = glm::inverseTranspose(linear);
    const Material& material = item.renderer->material;
    const Vec2 offset = material.GetTextureOffset("_BaseMap");
    const bool textured = material.texture && material.texture->Width() > 0 && material.texture->Height() > 0;
    const SceneProgram& program = programs_[(textured ? 0 : 1) + (amid ? 2 : 0)];
    if (program.id != current) glUseProgram(current = program.id);
    const Uniforms& u = program.uniforms;

    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform2f(u.uvOffset, offset.x, offset.y);
    glUniform4f(u.colour, material.colour.r, material.colour.g, material.colour.b, material.colour.a);
    glUniform1i(u.lit, material.lit ? 1 : 0);
    if (textured) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, TextureFor(material.texture, true));
    }
    // A mirroring scale turns the triangles' winding around.
    glFrontFace((determinant < 0.0f) != upsideDown_ ? GL_CCW : GL_CW);
    glBindVertexArray(mesh->vertices.vertexArray);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
}

void GlRenderer::SetFade(float fade) {
  for (const SceneProgram& program : programs_) {
    if (!program.id) continue;
    glUseProgram(program.id);
    glUniform1f(program.uniforms.fade, fade);
  }
}

bool GlRenderer::PrepareBackdrop(IVec2 size, const Mat4& viewProjection, const Vec4& background, float fade) {
  if (backdropStill_.empty() && backdropMoving_.empty()) {
    backdrop_.Drop();
    return false;
  }
  if (backdropFailed_) return false;
  std::string error;
  if (!backdrop_.Link(error)) {
    backdropFailed_ = true;
    Log("The backdrop is drawn every frame: " + error);
    return false;
  }
  GLint framebuffer = 0;
  GLint samples = 0;
  GLint maxSamples = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_SAMPLES, &samples);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::clamp(samples, 0, maxSamples);

  // What the picture shows, written down: it is drawn again when any of it
  // changes. The light, the view and each still renderer's mesh, place and
  // material (what moves amid it is drawn each frame).
  std::vector<std::byte>& key = backdropKey_;
  key.clear();
  const auto put = [&key](const auto& value) {
    const auto* bytes = reinterpret_cast<const std::byte*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof value);
  };
  const Light* light = Light::Main();
  put(size);
  put(samples);
  put(viewProjection);
  put(background);
  put(light ? light->Direction() : Vec3{0.0f});
  put(light ? light->colour * light->intensity : Vec3{0.0f});
  put(light ? light->ambient : 1.0f);
  for (const DrawItem& item : backdropStill_) {
    const Material& material = item.renderer->material;
    put(item.renderer->mesh->Id());
    put(material.texture ? material.texture->Id() : std::uint64_t{0});
    put(material.colour);
    put(material.lit);
    put(material.GetTextureOffset("_BaseMap"));
    put(item.model);
  }
  if (backdrop_.Holds(key)) return true;

  if (!backdrop_.Begin(size, samples, Vec4{Vec3(background), 1.0f})) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(0, 0, size.x, size.y);
    if (!backdropFailed_) Log("The backdrop is drawn every frame: the driver makes no picture of it");
    backdropFailed_ = true;
    return false;
  }
  SetFade(0.0f);
  // Upside down, the view turned over in y (see BackdropPicture::Copy).
  const auto setView = [this](const Mat4& matrix) {
    for (const SceneProgram& program : programs_) {
      if (!program.id) continue;
      glUseProgram(program.id);
      glUniformMatrix4fv(program.uniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(matrix));
    }
  };
  setView(glm::scale(Mat4{1.0f}, Vec3{1.0f, -1.0f, 1.0f}) * viewProjection);
  upsideDown_ = true;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  DrawItems(backdropStill_);
  upsideDown_ = false;
  setView(viewProjection);
  backdrop_.End(key, static_cast<GLuint>(framebuffer));
  SetFade(fade);
  return true;
}

void GlRenderer::DrawScene(const Engine& engine, IVec2 size, float fade) {
  ForgetExpired();
  glViewport(0, 0, size.x, size.y);
  const Camera* camera = Camera::Main();
  const Vec4 background = camera ? camera->background : kNoCameraBackground;
  const float keep = 1.0f - fade;
  const auto clear = [&](GLbitfield buffers) {
    glClearColor(background.r * keep, background.g * keep, background.b * keep, background.a);
    glDepthMask(GL_TRUE);
    glClear(buffers);
  };
  if (!camera || size.x <= 0 || size.y <= 0 || fade >= 1.0f) {
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }

  const Mat4 view = camera->View();
  const Mat4 viewProjection =
      camera->Projection(static_cast<float>(size.x) / static_cast<float>(size.y)) * view;
  Collect(engine, view);
  const auto byOrder = [](const DrawItem& a, const DrawItem& b) {
    return a.renderer->material.order < b.renderer->material.order;
  };
  std::stable_sort(opaque_.begin(), opaque_.end(), byOrder);
  std::stable_sort(backdropStill_.begin(), backdropStill_.end(), byOrder);
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
  // The scene's programs are made when there is first something to draw with
  // them (a menu of only an interface never needs them).
  const bool anything =
      !opaque_.empty() || !transparent_.empty() || !backdropStill_.empty() || !backdropMoving_.empty();
  if (anything && !programs_[0].id && !sceneFailed_) {
    std::string error;
    if (!LinkScenePrograms(error)) {
      sceneFailed_ = true;
      Log("The scene is not drawn: " + error);
    }
    Mark("scene shaders linked");
  }
  if (!programs_[0].id) {
    opaque_.clear();
    transparent_.clear();
    backdropStill_.clear();
    backdropMoving_.clear();
  }

  // No light: lit materials show their plain colour.
  Vec3 direction{0.0f, -1.0f, 0.0f};
  Vec3 colour{0.0f};
  float ambient = 1.0f;
  if (const Light* light = Light::Main()) {
    direction = light->Direction();
    colour = light->colour * light->intensity;
    ambient = light->ambient;
  }
  for (const SceneProgram& program : programs_) {
    if (!program.id) continue;
    const Uniforms& u = program.uniforms;
    glUseProgram(program.id);
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(u.texture, 0);
    glUniform3f(u.lightDirection, direction.x, direction.y, direction.z);
    glUniform3f(u.lightColour, colour.r, colour.g, colour.b);
    glUniform1f(u.ambient, ambient);
    glUniform1i(u.backdropDepth, 1);
  }
  const bool pictured = PrepareBackdrop(size, viewProjection, background, fade);
  SetFade(fade);
  // The backdrop's picture covers every pixel.
  clear(pictured ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // The backdrop first, everything else over it. (A blit costs a software
  // rasteriser less than a drawn copy: with llvmpipe at 1080x1920 the
  // attract mode took about 2.5 ms less processor time a frame.)
  if (pictured && !backdrop_.Copy(fade)) backdrop_.Show(fade);
  DrawItems(opaque_);
  if (pictured) {
    if (!backdropMoving_.empty()) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, backdrop_.DepthTexture());
      glActiveTexture(GL_TEXTURE0);
      DrawItems(backdropMoving_, true);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
    }
  } else {
    DrawItems(backdropMoving_);
    DrawItems(backdropStill_);
  }
  if (!transparent_.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawItems(transparent_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  particles_.Draw(engine, view, viewProjection, fade);
  glFrontFace(GL_CW);
  glUseProgram(0);
}

void GlRenderer::PrepareAhead(const Engine& engine, IVec2 size) {
  fadeAhead_ = ui_.Prepare(engine, size);
  ui_.FindGlyphsAhead();
  preparedAhead_ = true;
}

void GlRenderer::Draw(const Engine& engine, IVec2 size) {
  // A black cover over the whole frame (a scene change) darkens everything
  // instead of being drawn over it.
  const float fade = std::exchange(preparedAhead_, false) ? fadeAhead_ : ui_.Prepare(engine, size);
  DrawScene(engine, size, fade);
  if (!drawnOnce_) {
    // A driver that draws on threads of its own (llvmpipe) starts on the
    // scene, the first writes to the new window's buffers among it, while
    // this thread makes the interface's program for the state of its first
    // draw, where that was not made ahead: under Xvfb at 1080x1920 the first menu frame came 0 to 8 ms
    // sooner (six runs of 15 side by side, median 3 ms; the same on 2
    // cores). Later frames are sent whole, at the swap.
    glFlush();
    Mark("scene drawn");
  }
  picturesHeld_ = 0;
  ui_.Draw(size, fade, [this](const std::shared_ptr<const Texture>& texture) -> UiDraw::PictureTexture {
    if (holdPictures_ && texture && !texture->PixelsMade() && !textures_.contains(texture->Id())) {
      ++picturesHeld_;
      return {};
    }
    UiDraw::PictureTexture found;
    found.name = TextureFor(texture, false, &found.uvScale);
    return found;
  });
  if (!drawnOnce_) Mark("interface drawn");
  drawnOnce_ = true;
}

// Counts down from the wanted multiplier to the first that fits. For 1920 x 1080 with 8 wanted,
// 8192 a side and 256 MB, 5 fails at 9600 pixels wide, and 4 fits at 7680 x 4320 with 132710400
// bytes. The result is at least 1, even when the screen itself is over the limits or the
// multiplier is 0 or less.
int GlRenderer::CapMultiplier(IVec2 screen, int multiplier, int maxSide, std::uint64_t maxBytes) {
  int m = std::max(1, multiplier);
  const auto fits = [&](int k) {
    // Worked out in 64 bits because the pixel and byte counts of a large image can pass the range
    // of an int.
    const auto w = static_cast<std::uint64_t>(screen.x) * static_cast<std::uint64_t>(k);
    const auto h = static_cast<std::uint64_t>(screen.y) * static_cast<std::uint64_t>(k);
    return w <= static_cast<std::uint64_t>(maxSide) && h <= static_cast<std::uint64_t>(maxSide) &&
           w * h * 4u <= maxBytes;
  };
  while (m > 1 && !fits(m)) --m;
  return m;
}

CaptureResult GlRenderer::Capture(const Engine& engine, IVec2 screen, const std::string& path,
                                  int multiplier) {
  CaptureResult result;
  if (screen.x <= 0 || screen.y <= 0) {
    result.error = "the screen has no size";
    return result;
  }
  GLint maxRenderbuffer = 0;
  GLint maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  const int maxSide = std::min({kMaxCaptureSide, static_cast<int>(maxRenderbuffer),
                                static_cast<int>(maxViewport[0]), static_cast<int>(maxViewport[1])});
  const int m = CapMultiplier(screen, multiplier, maxSide, kMaxCaptureBytes);
  result.multiplier = m;
  if (m < multiplier) {
    result.capped = "the image may be at most " + std::to_string(maxSide) + " px on a side and 256 MB";
  }
  if (m == 1) {
    result.written = ReadAndWritePng(screen, path, result.error);
    return result;
  }

  const IVec2 size = screen * m;
  GLuint framebuffer = 0;
  GLuint buffers[2] = {0, 0};
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(2, buffers);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    Draw(engine, size);
    result.written = ReadAndWritePng(size, path, result.error);
  } else {
    result.error =
        "no offscreen buffer of " + std::to_string(size.x) + "x" + std::to_string(size.y) + " pixels";
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(2, buffers);
  glViewport(0, 0, screen.x, screen.y);
  return result;
}

}  // namespace engine
