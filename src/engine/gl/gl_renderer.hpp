// Draws the running scenes with OpenGL ES 3.0 (also WebGL 2): every active
// mesh renderer, seen by the main camera and lit by the main light, then the
// user interface over it, and writes screen captures. Needs a current GL
// context for its whole life.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gl/backdrop_picture.hpp"
#include "engine/gl/gl.hpp"
#include "engine/gl/gl_program.hpp"
#include "engine/gl/particle_draw.hpp"
#include "engine/gl/ui_draw.hpp"
#include "engine/math.hpp"
#include "engine/platform.hpp"

namespace engine {

class Engine;
class Mesh;
class MeshRenderer;
class Texture;

class GlRenderer {
 public:
  GlRenderer() = default;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  ~GlRenderer();

  // Makes what every frame needs (the interface's shaders); false, with
  // `error`, when the driver refuses them. The scene's and the particles'
  // shaders are compiled when first needed.
  bool Open(std::string& error);
  // Open without waiting for the driver's verdict on the interface's
  // shaders: the first Draw reads it (Failure() then says what went wrong).
  void Start();
  // Why the interface is not drawn ("" while nothing went wrong).
  const std::string& Failure() const { return ui_.Failure(); }
  // While held, the interface leaves out the pictures whose pixels are not
  // made yet (pictures drawn on first use, not yet uploaded): a first frame
  // comes sooner, and the next one draws them. PicturesHeld() is how many
  // the last Draw left out.
  void HoldUnmadePictures(bool hold) { holdPictures_ = hold; }
  int PicturesHeld() const { return picturesHeld_; }
  // Open, and compiles every shader now.
  bool Init(std::string& error);
  // How shaders are made on this driver: `parallel`, it compiles them on
  // threads of its own and says, without waiting, when one is done
  // (KHR_parallel_shader_compile); `warmUp`, a draw between frames shows
  // nowhere (a window's back buffer, which the next frame clears; not a
  // browser's canvas, which shows a buffer drawn to, cleared).
  void SetShaderWork(bool parallel, bool warmUp) {
    parallel_ = parallel;
    warmUp_ = warmUp;
  }
  // One step of the shader work left out of the first frame (see
  // UiDraw::PrepareLater), between frames; true while steps are left.
  bool PrepareLater() { return ui_.PrepareLater(parallel_, warmUp_); }
  bool LaterShadersSettled() const { return ui_.PlainSettled(); }
  // Draws nothing with the interface's main program, once opened, as the
  // first frame will draw with it (see UiDraw::WarmUp).
  void WarmUpInterface() { ui_.WarmUpMain(whiteTexture_); }

  // Draws the frame into the bound framebuffer, which is `size` pixels: the
  // scene, then the canvases.
  void Draw(const Engine& engine, IVec2 size);
  // The part of the next Draw (with the same engine and size) that calls no
  // GL, done now: while the context is current on another thread.
  void PrepareAhead(const Engine& engine, IVec2 size);

  // Writes the frame that was just drawn on the screen (`screen` pixels) as a
  // PNG; with a multiplier above 1 the frame is drawn again, that many times
  // larger in each direction, into an offscreen buffer.
  CaptureResult Capture(const Engine& engine, IVec2 screen, const std::string& path, int multiplier);

  // The largest multiplier for a capture of a `screen`-sized frame that keeps
  // the image within `maxSide` pixels on a side and `maxBytes` of RGBA.
  static int CapMultiplier(IVec2 screen, int multiplier, int maxSide, std::uint64_t maxBytes);

  // How many times the backdrop's picture was drawn (MeshRenderer::backdrop).
  int BackdropDraws() const { return backdrop_.Draws(); }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    VertexLayout vertices;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const Texture> source;
    GLuint name = 0;
    bool mipmapped = false;
    Vec2 uvScale{1.0f};
  };
  struct DrawItem {
    const MeshRenderer* renderer;
    Mat4 model;
    float depth;  // distance along the camera's forward axis
  };

  const GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
  // The GL texture of a picture, uploaded at its first use; `mipmapped` for
  // the scene's textures (drawn at any size), not for the interface's.
  // `uvScale` is the part of the texture the picture fills (see TextureFor).
  GLuint TextureFor(const std::shared_ptr<const Texture>& texture, bool mipmapped, Vec2* uvScale = nullptr);
  // The size of the texture that holds an interface's picture, and its
  // pixels as uploaded (see TextureFor).
  IVec2 PaddedSize(int width, int height);
  static std::unique_ptr<std::uint8_t[]> FlippedAndPadded(const std::uint8_t* pixels, int width, int height,
                                                          IVec2 padded);
  void ForgetExpired();
  void Collect(const Engine& engine, const Mat4& view);
  // `amid`: hidden where the backdrop's picture stands in front.
  void DrawItems(const std::vector<DrawItem>& items, bool amid = false);
  // Draws the backdrop's picture again unless it holds what would be drawn
  // into it now; false when there can be no picture (its items are then
  // drawn with the rest).
  bool PrepareBackdrop(IVec2 size, const Mat4& viewProjection, const Vec4& background, float fade);
  void SetFade(float fade);
  void DrawScene(const Engine& engine, IVec2 size, float fade);
  bool LinkScenePrograms(std::string& error);

  struct Uniforms {
    GLint model = -1, viewProjection = -1, normalMatrix = -1, uvOffset = -1;
    GLint colour = -1, texture = -1, lit = -1, lightDirection = -1, lightColour = -1, ambient = -1;
    GLint fade = -1, backdropDepth = -1;
  };
  struct SceneProgram {
    GLuint id = 0;
    Uniforms uniforms;
  };
  // Textured materials, then untextured ones; the same amid the backdrop.
  static constexpr int kScenePrograms = 4;
  SceneProgram programs_[kScenePrograms];
  GLuint whiteTexture_ = 0;
  bool sceneFailed_ = false;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> transparent_;
  // The backdrop's still renderers, and those with ambient motion.
  std::vector<DrawItem> backdropStill_;
  std::vector<DrawItem> backdropMoving_;
  BackdropPicture backdrop_;
  std::vector<std::byte> backdropKey_;
  bool backdropFailed_ = false;
  bool upsideDown_ = false;  // while drawing the backdrop's picture
  ParticleDraw particles_;
  UiDraw ui_;
  bool holdPictures_ = false;
  int picturesHeld_ = 0;
  bool drawnOnce_ = false;
  bool preparedAhead_ = false;
  float fadeAhead_ = 0.0f;
  bool parallel_ = false;
  bool warmUp_ = false;
  GLint maxTextureSide_ = 0;  // asked of the driver at the first upload
};

}  // namespace engine
