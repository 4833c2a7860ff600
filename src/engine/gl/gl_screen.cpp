/*
 * Owns the renderer and passes drawing, captures and shader preparation on to it; a separate clock
 * measures frames. Open or Start creates the renderer and Close destroys it. Outside that span the
 * forwarded calls do nothing or return a fallback value, so callers need no check of their own.
 */
#include "engine/gl/gl_screen.hpp"

#include <algorithm>

#include "engine/gl/gl_renderer.hpp"
#include "engine/log.hpp"

namespace engine {

GlScreen::GlScreen() = default;
// Defined here because destroying the unique_ptr needs the complete GlRenderer, which the header
// only declares.
GlScreen::~GlScreen() = default;

bool GlScreen::Open(std::string& error, const ShaderWork& work) {
  auto renderer = std::make_unique<GlRenderer>();
  renderer->SetShaderWork(work.parallel, work.warmUp);
  // The new renderer stays local until it has opened, so a failure leaves any earlier one in
  // place.
  if (!renderer->Open(error)) return false;
  renderer_ = std::move(renderer);
  return true;
}

void GlScreen::Start(const ShaderWork& work) {
  if (!renderer_) renderer_ = std::make_unique<GlRenderer>();
  renderer_->SetShaderWork(work.parallel, work.warmUp);
  renderer_->Start();
}

void GlScreen::PrepareLater() {
  if (renderer_) renderer_->PrepareLater();
}

void GlScreen::WarmUpInterface() {
  if (renderer_) renderer_->WarmUpInterface();
}

bool GlScreen::LaterShadersSettled() const { return renderer_ && renderer_->LaterShadersSettled(); }

std::string GlScreen::Failure() const { return renderer_ ? renderer_->Failure() : "nothing is drawn"; }

void GlScreen::HoldUnmadePictures(bool hold) {
  if (renderer_) renderer_->HoldUnmadePictures(hold);
}

int GlScreen::PicturesHeld() const { return renderer_ ? renderer_->PicturesHeld() : 0; }

int GlScreen::BackdropDraws() const { return renderer_ ? renderer_->BackdropDraws() : 0; }

void GlScreen::Close() { renderer_.reset(); }

void GlScreen::PrepareAhead(Engine& engine, IVec2 size) {
  if (renderer_) renderer_->PrepareAhead(engine, size);
}

void GlScreen::Draw(Engine& engine, IVec2 size) {
  if (renderer_) renderer_->Draw(engine, size);
}

CaptureResult GlScreen::Capture(Engine& engine, IVec2 size, const std::string& path, int multiplier) {
  if (!renderer_) {
    CaptureResult result;
    result.error = "nothing is drawn";
    return result;
  }
  return renderer_->Capture(engine, size, path, multiplier);
}

void GlScreen::PrepareShaders() {
  std::string error;
  if (renderer_ && !renderer_->Init(error)) Log("Shaders not prepared: " + error);
}

double FrameClock::Tick(double now, double firstFrame) {
  // Readings of 500, 500.02 and 503 give 1/60, 0.02 and 0.1. last_ takes the unclamped reading, so
  // time cut off is never made up later; a clock that steps back gives 0.
  const double seconds = started_ ? now - last_ : firstFrame;
  started_ = true;
  last_ = now;
  return std::clamp(seconds, 0.0, kMaxFrameSeconds);
}

}  // namespace engine
