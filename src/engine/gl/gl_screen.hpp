// What the two platforms with a GL screen (the SDL window, the web page's
// canvas) set up alike: the renderer over their context, drawing and captures
// at the drawing buffer's size, shader preparation, and the frame clock.
#pragma once

#include <memory>
#include <string>

#include "engine/math.hpp"
#include "engine/platform.hpp"

namespace engine {

class Engine;
class GlRenderer;

// How the driver makes shaders (see GlRenderer::SetShaderWork).
struct ShaderWork {
  bool parallel = false;
  bool warmUp = false;
};

class GlScreen {
 public:
  GlScreen();
  GlScreen(const GlScreen&) = delete;
  GlScreen& operator=(const GlScreen&) = delete;
  ~GlScreen();

  // Makes the renderer over the current context and compiles the shaders
  // every frame needs; false, with `error`, when the driver refuses them.
  bool Open(std::string& error, const ShaderWork& work = {});
  // Open without waiting for the driver: its verdict on the shaders is read
  // by the first Draw, and a refusal is then told by Failure(). Meanwhile
  // the caller goes on (a browser compiles in its GPU process).
  void Start(const ShaderWork& work = {});
  // Between frames, once the first is shown: one step of the shader work
  // that the first frame goes without.
  void PrepareLater();
  bool LaterShadersSettled() const;
  // See GlRenderer::WarmUpInterface.
  void WarmUpInterface();
  // Why nothing is drawn ("" while nothing went wrong).
  std::string Failure() const;
  // See GlRenderer::HoldUnmadePictures.
  void HoldUnmadePictures(bool hold);
  int PicturesHeld() const;
  // See GlRenderer::BackdropDraws.
  int BackdropDraws() const;
  // Lets go of the renderer while the context is still current.
  void Close();

  void Draw(Engine& engine, IVec2 size);
  // See GlRenderer::PrepareAhead.
  void PrepareAhead(Engine& engine, IVec2 size);
  CaptureResult Capture(Engine& engine, IVec2 size, const std::string& path, int multiplier);
  // Compiles every shader now (logged when the driver refuses one).
  void PrepareShaders();

 private:
  std::unique_ptr<GlRenderer> renderer_;
};

// The duration of each frame from a clock in seconds: the time since the
// last reading, 1/60 s for the first, and never more than 0.1 s, so that after
// a stall (a breakpoint, a dragged window, a page that was hidden) time goes
// on as if the frame had been that long.
class FrameClock {
 public:
  static constexpr double kMaxFrameSeconds = 0.1;

  // The duration of the frame that begins at `now`; `firstFrame` is the
  // duration told for the first one.
  double Tick(double now, double firstFrame = 1.0 / 60.0);

 private:
  double last_ = 0.0;
  bool started_ = false;
};

}  // namespace engine
