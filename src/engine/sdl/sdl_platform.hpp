// The desktop platform: an SDL2 window with an OpenGL ES 3.0 context (or,
// where there is none, OpenGL 3.3 core), touch, mouse, keyboard and game
// controller input, the real clock, and the per-user data folder. F11 and
// Alt+Enter switch full screen on and off; the window can be resized.
#pragma once

#include <memory>
#include <string>

#include "engine/platform.hpp"

namespace engine {

struct SdlConfig {
  IVec2 size{540, 960};  // window size
  std::string title = "Tilepath";
  // The window opens with the size and place it had when the game last
  // ended (kept in the preferences), and keeps them for the next time.
  bool rememberWindow = false;
};

class SdlPlatform : public Platform {
 public:
  // Opens the window and its GL context; nullptr, with `error`, when that
  // cannot be done (no display, no GL).
  static std::unique_ptr<SdlPlatform> Create(const SdlConfig& config, std::string& error);
  // Starts SDL's video, events and timers ahead of Create, so that the
  // caller can do other work on another thread meanwhile (about 25 ms under
  // Xvfb). Create starts them when this was not called, and tells when they
  // do not start.
  static void StartDisplay();
  // Waits for what StartDisplay began on a thread and lets it go. A caller
  // that started the display and stops before Create (a bad argument, say)
  // calls this before it exits: the driver cleans up at exit, under a
  // thread still in it otherwise. Create's platform does it when it goes.
  static void StopDisplay();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;
  ~SdlPlatform() override;

  const char* Name() const override { return "sdl"; }
  double BeginFrame(InputEvents& events) override;
  IVec2 ScreenSize() const override;
  void Draw(Engine& engine) override;
  void EndFrame() override;
  // The window keeps its picture: frames that look like the last one are
  // not drawn (an uncovered or resized window is drawn again).
  bool KeepsUndrawnFrames() const override { return true; }
  void EndUndrawnFrame() override;
  bool TakeRedrawRequest() override;
  CaptureResult Capture(Engine& engine, const std::string& path, int multiplier) override;
  std::string DefaultDataFolder() override;
  // At most this many frames per second; 0 or less: as many as it can.
  void SetTargetFrameRate(int framesPerSecond) override;
  void PrepareShaders() override;
  bool CloseRequested() const override;
  // OpenAL on the default device, opened once the first frame is on the
  // screen (silent when there is none).
  AudioBackend* Audio() override;
  // The system's clipboard.
  ShareResult ShareText(const std::string& text) override;
  std::string ClipboardText() override;
  // The window's size and place ("WindowX", "WindowY", "WindowWidth",
  // "WindowHeight"), with SdlConfig::rememberWindow.
  void LoadPrefs(Prefs& prefs) override;
  void SavePrefs(Prefs& prefs) override;

  // The GL version string of the context, for reports.
  std::string GlVersion() const;
  // Seconds the last EndFrame slept to keep to the target frame rate.
  double LastPacingWait() const;
  // Whether the window fills the screen (F11, Alt+Enter).
  bool FullScreen() const;
  // How many times the scene's backdrop was drawn into its picture
  // (MeshRenderer::backdrop).
  int BackdropDraws() const;
  // Game controllers open now (each is opened when it is attached).
  int OpenControllerCount() const;
  // Whether the shaders the first frame went without are made (or refused)
  // by now.
  bool LaterShadersSettled() const;

 private:
  struct Impl;
  explicit SdlPlatform(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
