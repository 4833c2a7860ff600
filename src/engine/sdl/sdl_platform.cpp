// GL comes first: epoxy must be included before any SDL header.
#include "engine/gl/gl.hpp"
//
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

#include "engine/gl/gl_screen.hpp"
#include "engine/log.hpp"
#include "engine/openal/openal_audio.hpp"
#include "engine/prefs.hpp"
#include "engine/sdl/driver_preload.hpp"
#include "engine/sdl/sdl_input.hpp"
#include "engine/sdl/sdl_platform.hpp"
#include "engine/timeline.hpp"
#include "engine/window_placement.hpp"

namespace engine {

namespace {
// Vsync that lets this many frames in a row through far faster than the
// display refreshes does not work (a virtual display): pace by sleeping.
constexpr int kFastFramesBeforeSleeping = 30;

// The kinds of context asked for, in turn. The shaders are written for
// OpenGL ES 3.0 ("#version 300 es", as WebGL 2 takes them): a desktop OpenGL
// 3.3 core context compiles them only with ARB_ES3_compatibility (part of the
// core from OpenGL 4.3 on), which Create checks for and reports when missing.
struct ContextKind {
  int profile;
  int major;
  int minor;
  const char* name;
};
constexpr ContextKind kContextKinds[] = {
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"},
};

// Whether the current desktop context compiles "#version 300 es" shaders.
bool CompilesEsShaders() {
  return epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_ES3_compatibility");
}

// The driver made ready while SDL starts, for the one window.
DriverPreload& Preload() {
  static DriverPreload preload;
  return preload;
}
}  // namespace

struct SdlPlatform::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlScreen screen;
  FrameClock clock;
  OpenAlAudio audio;
  SdlInput input;
  IVec2 windowSize{0};
  IVec2 drawableSize{0};
  bool closeRequested = false;
  bool redraw = false;      // the window lost its picture
  bool restOpened = false;  // sound and game controllers
  bool rememberWindow = false;
  // The last size and place of the window while it was neither full screen
  // nor maximised; x and y are unknown until the window is placed.
  SDL_Rect windowed{0, 0, 0, 0};
  bool placed = false;

  Uint64 frequency = 1;
  Uint64 deadline = 0;
  int targetFrameRate = 60;
  bool vsync = false;
  bool vsyncWorks = true;
  int refreshRate = 60;
  int fastFrames = 0;
  Uint64 lastSwap = 0;
  double lastPacingWait = 0.0;
  // Open game controllers by joystick instance id.
  std::map<SDL_JoystickID, SDL_GameController*> controllers;

  // While the context is on the warm-up thread, current nowhere else (see
  // StartWarmUp).
  std::thread warmUp;

  ~Impl() {
    TakeContext();
    Preload().Finish();
    for (const auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
    controllers.clear();
    audio.Close();
    if (context) {
      SDL_GL_MakeCurrent(window, context);
      screen.Close();
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  const ContextKind* OpenWindow(const SdlConfig& config, std::string& lastError);
  // A hidden window of `kind` with `samples` per pixel and its context, made
  // current; false, with `lastError`, and neither kept when one fails.
  bool MakeWindow(const SdlConfig& config, const ContextKind& kind, int samples, std::string& lastError);
  void CloseWindow();
  // Sound and game controllers, opened once the first frame is shown.
  void OpenTheRest();

  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  void NoteWindowed() {
    const Uint32 flags = SDL_GetWindowFlags(window);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                  SDL_WINDOW_MINIMIZED)) != 0) {
      return;
    }
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    placed = true;
  }

  void UpdateSizes() {
    SDL_GetWindowSize(window, &windowSize.x, &windowSize.y);
    SDL_GL_GetDrawableSize(window, &drawableSize.x, &drawableSize.y);
    input.SetSizes(windowSize, drawableSize);
  }

  // The first frame's interface draw makes the driver's machine code for
  // the interface's program (Mesa's llvmpipe: 35 to 40 ms on the thread
  // that draws, for the state of the draw). A thread draws nothing with it
  // in this context while this one goes on with the first scene, which needs
  // no GL until it is drawn: under Xvfb at 1080x1920 the first menu frame
  // came 6.5 to 10 ms sooner (medians of 15 interleaved rounds, 122.4 to
  // 115.9 and 130.5 to 120.7 ms, beside a floor of 82 ms), with the same
  // pixels.
  void StartWarmUp() {
    if (SDL_GL_MakeCurrent(window, nullptr) != 0) return;
    warmUp = std::thread([this] {
      if (SDL_GL_MakeCurrent(window, context) != 0) return;
      screen.WarmUpInterface();
      SDL_GL_MakeCurrent(window, nullptr);
    });
  }
  // Makes the context current here again, once the warm-up is done: before
  // anything that calls GL.
  void TakeContext() {
    if (!warmUp.joinable()) return;
    warmUp.join();
    SDL_GL_MakeCurrent(window, context);
    Mark("interface warmed up");
  }

  void ApplySwapInterval() {
    vsync = targetFrameRate > 0 && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);
    fastFrames = 0;
    deadline = 0;
  }

  // Sleeps when vsync does not already hold the frame rate to the target.
  bool NeedsSleep() const {
    if (targetFrameRate <= 0) return false;
    if (!vsync || !vsyncWorks) return true;
    return targetFrameRate < refreshRate - 1;
  }

  void OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
      Log(std::string("Game controller not opened: ") + SDL_GetError());
      return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers.count(id) != 0) {
      SDL_GameControllerClose(controller);  // already open: SDL counts the opens
      return;
    }
    controllers[id] = controller;
  }

  void CloseController(SDL_JoystickID id) {
    const auto found = controllers.find(id);
    if (found == controllers.end()) return;
    SDL_GameControllerClose(found->second);
    controllers.erase(found);
  }

  // Keeps to the target frame rate after a frame that was presented
  // (`swapped`) or not drawn at all; vsync holds back only the former.
  void Pace(bool swapped) {
    lastPacingWait = 0.0;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (swapped) {
      if (vsync && vsyncWorks && lastSwap != 0) {
        const double seconds = static_cast<double>(now - lastSwap) / static_cast<double>(frequency);
        fastFrames = seconds < 0.5 / refreshRate ? fastFrames + 1 : 0;
        if (fastFrames >= kFastFramesBeforeSleeping) vsyncWorks = false;
      }
      lastSwap = now;
      if (!NeedsSleep()) {
        deadline = 0;
        return;
      }
    }
    if (targetFrameRate <= 0) return;
    const Uint64 period = frequency / static_cast<Uint64>(targetFrameRate);
    // The deadline is when this frame should end. A late frame does not wait
    // (the next ones catch up); one far behind (a stall) starts the count
    // again from now.
    if (deadline == 0) deadline = now;
    deadline += period;
    if (now >= deadline) {
      if (now > deadline + period) deadline = now;
      return;
    }
    Uint64 t = SDL_GetPerformanceCounter();
    for (; t < deadline; t = SDL_GetPerformanceCounter()) {
      const Uint64 ms = (deadline - t) * 1000u / frequency;
      SDL_Delay(static_cast<Uint32>(ms > 1 ? ms - 1 : 0));
    }
    lastPacingWait = static_cast<double>(t - now) / static_cast<double>(frequency);
  }
};

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlPlatform::~SdlPlatform() = default;

namespace {

int StartSdl() {
  // A mouse drag is one touch (the mouse's own events), a finger is one touch
  // (the finger events): SDL must not make up the one from the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // (A second start of what is started only counts it.)
  return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

}  // namespace

void SdlPlatform::StartDisplay() {
  Preload().Start();
  StartSdl();
  Mark("SDL started ahead");
}

void SdlPlatform::StopDisplay() { Preload().Finish(); }

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const SdlConfig& config, std::string& error) {
  if (StartSdl() != 0) {
    error = std::string("no display: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  Mark("SDL started");
  auto impl = std::make_unique<Impl>();
  std::string lastError;
  const ContextKind* kind = impl->OpenWindow(config, lastError);
  if (!kind) {
    error = "no OpenGL ES 3.0 or OpenGL 3.3 context: " + lastError;
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  if (kind != &kContextKinds[0]) {
    std::string line = std::string("OpenGL ES 3.0 unavailable; drawing with ") + kind->name;
    if (!CompilesEsShaders()) {
      line += ", which lacks ARB_ES3_compatibility: the game's OpenGL ES 3.0 shaders may not compile";
    }
    Log(line);
  }

  Mark("window and context made");
  ShaderWork work;
  work.parallel = epoxy_has_gl_extension("GL_KHR_parallel_shader_compile");
  work.warmUp = true;
  if (!impl->screen.Open(error, work)) return nullptr;
  Mark("interface shaders ready");

  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(impl->window, &mode) == 0 && mode.refresh_rate > 0) {
    impl->refreshRate = mode.refresh_rate;
  }
  impl->frequency = std::max<Uint64>(SDL_GetPerformanceFrequency(), 1);
  impl->ApplySwapInterval();
  impl->UpdateSizes();
  impl->rememberWindow = config.rememberWindow;
  impl->NoteWindowed();
  impl->StartWarmUp();
  return std::unique_ptr<SdlPlatform>(new SdlPlatform(std::move(impl)));
}

namespace {

// Edges are smoothed by multisampling where the driver offers it (4 samples,
// which every OpenGL ES 3.0 device has); without, the window opens all the
// same. A renderer in software pays for every sample on its processor: there
// it would double the time of a frame of a level (measured with llvmpipe on
// 2 cores at 1080x1920: 58 ms without, 108 ms with), so it draws without.
constexpr int kEdgeSamples = 4;

bool DrawsInSoftware() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  const std::string name(renderer);
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("SwiftShader") != std::string::npos;
}

}  // namespace

bool SdlPlatform::Impl::MakeWindow(const SdlConfig& config, const ContextKind& kind, int samples,
                                   std::string& lastError) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  // Hidden until it is the one kept: a window given up is never seen.
  window = SDL_CreateWindow(
      config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.size.x, config.size.y,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  Mark("window made");
  if (window) context = SDL_GL_CreateContext(window);
  Mark("context made");
  if (context && SDL_GL_MakeCurrent(window, context) == 0) return true;
  lastError = SDL_GetError();
  CloseWindow();
  return false;
}

void SdlPlatform::Impl::CloseWindow() {
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
}

// The window and its context, trying each kind of context in turn; the kind
// it got, or nullptr with `lastError`. The first window has no samples: a
// renderer in software keeps it (asking Mesa's for samples costs about
// 300 ms more at 1080x1920 before the first frame, measured under Xvfb,
// where the window without takes about 100 ms), and only a renderer in
// hardware is asked again for a window with samples (what that second
// window costs there is not measured: no machine here has a GPU).
const ContextKind* SdlPlatform::Impl::OpenWindow(const SdlConfig& config, std::string& lastError) {
  for (const ContextKind& candidate : kContextKinds) {
    if (!MakeWindow(config, candidate, 0, lastError)) continue;
    if (!DrawsInSoftware()) {
      CloseWindow();
      std::string samplesError;
      if (!MakeWindow(config, candidate, kEdgeSamples, samplesError) &&
          !MakeWindow(config, candidate, 0, lastError)) {
        continue;
      }
    }
    SDL_ShowWindow(window);
    return &candidate;
  }
  return nullptr;
}

void SdlPlatform::Impl::OpenTheRest() {
  if (restOpened) return;
  restOpened = true;
  // Controllers are a bonus: without them the game plays on.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log(std::string("No game controller support: ") + SDL_GetError());
  }
  audio.Open();
}

double SdlPlatform::BeginFrame(InputEvents& events) {
  Impl& p = *impl_;
  p.UpdateSizes();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        p.closeRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) p.closeRequested = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) p.UpdateSizes();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_MOVED) {
          p.NoteWindowed();
        }
        switch (event.window.event) {
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            p.redraw = true;
            break;
          default:
            break;
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // Controllers attached at start are announced like this too.
        p.OpenController(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        p.CloseController(event.cdevice.which);
        break;
      case SDL_KEYDOWN: {
        const SDL_Scancode key = event.key.keysym.scancode;
        const bool enter = key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
        if (enter && (event.key.keysym.mod & KMOD_ALT) != 0) {
          // Alt+Enter is the window's, not a press of Enter in the game.
          if (!event.key.repeat) p.ToggleFullScreen();
          continue;
        }
        if (key == SDL_SCANCODE_F11 && !event.key.repeat) p.ToggleFullScreen();
        break;
      }
      default:
        break;
    }
    p.input.Translate(event, events);
  }

  const double now = static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(p.frequency);
  return p.clock.Tick(now, p.targetFrameRate > 0 ? 1.0 / p.targetFrameRate : 1.0 / 60.0);
}

IVec2 SdlPlatform::ScreenSize() const { return impl_->drawableSize; }

void SdlPlatform::Draw(Engine& engine) {
  // While the first frame's program is warmed up, what needs no GL: the
  // interface collected and its glyphs found (1.4 ms of the first menu
  // frame under Xvfb at 1080x1920).
  if (impl_->warmUp.joinable()) impl_->screen.PrepareAhead(engine, impl_->drawableSize);
  impl_->TakeContext();
  impl_->screen.Draw(engine, impl_->drawableSize);
}

void SdlPlatform::EndFrame() {
  impl_->TakeContext();
  SDL_GL_SwapWindow(impl_->window);
  // What the first frame does not need waits until it is on the screen:
  // sound and controllers after the first frame, shaders after the next.
  if (impl_->restOpened) {
    impl_->screen.PrepareLater();
  } else {
    Mark("first frame shown");
    PrintTimeline();
    Preload().Finish();
    impl_->OpenTheRest();
  }
  impl_->Pace(true);
}

void SdlPlatform::EndUndrawnFrame() {
  impl_->TakeContext();
  impl_->screen.PrepareLater();
  impl_->Pace(false);
}

bool SdlPlatform::TakeRedrawRequest() { return std::exchange(impl_->redraw, false); }

CaptureResult SdlPlatform::Capture(Engine& engine, const std::string& path, int multiplier) {
  impl_->TakeContext();
  return impl_->screen.Capture(engine, impl_->drawableSize, path, multiplier);
}

std::string SdlPlatform::DefaultDataFolder() {
  char* path = SDL_GetPrefPath("tilepath", "tilepath");
  if (!path) return {};
  std::string folder = path;
  SDL_free(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void SdlPlatform::SetTargetFrameRate(int framesPerSecond) {
  // Every scene asks again for the rate it wants: only a change restarts the
  // pacing (a restart waits a whole frame).
  if (framesPerSecond == impl_->targetFrameRate) return;
  impl_->targetFrameRate = framesPerSecond;
  impl_->TakeContext();
  impl_->ApplySwapInterval();
}

int SdlPlatform::BackdropDraws() const { return impl_->screen.BackdropDraws(); }

void SdlPlatform::PrepareShaders() {
  impl_->TakeContext();
  impl_->screen.PrepareShaders();
}

bool SdlPlatform::CloseRequested() const { return impl_->closeRequested; }

namespace {
constexpr const char* kWindowKeys[] = {"WindowX", "WindowY", "WindowWidth", "WindowHeight"};
}  // namespace

void SdlPlatform::LoadPrefs(Prefs& prefs) {
  Impl& p = *impl_;
  if (!p.rememberWindow) return;
  for (const char* key : kWindowKeys) {
    if (!prefs.HasKey(key)) return;
  }
  const PixelRect kept{prefs.GetInt("WindowX", 0), prefs.GetInt("WindowY", 0), prefs.GetInt("WindowWidth", 0),
                       prefs.GetInt("WindowHeight", 0)};
  if (!UsableWindowSize(kept.w, kept.h)) return;
  SDL_SetWindowSize(p.window, kept.w, kept.h);
  // Put back where it was only if that is still on a screen (a second
  // monitor may be gone): its centre on one of the displays.
  std::vector<PixelRect> displays;
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0)
      displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
  }
  if (CentreOnADisplay(kept, displays)) SDL_SetWindowPosition(p.window, kept.x, kept.y);
  p.UpdateSizes();
  p.NoteWindowed();
}

void SdlPlatform::SavePrefs(Prefs& prefs) {
  const Impl& p = *impl_;
  if (!p.rememberWindow || !p.placed) return;
  const int values[] = {p.windowed.x, p.windowed.y, p.windowed.w, p.windowed.h};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    // Every change is a write to the disk: only what changed.
    if (!prefs.HasKey(kWindowKeys[i]) || prefs.GetInt(kWindowKeys[i], 0) != values[i])
      prefs.SetInt(kWindowKeys[i], values[i]);
  }
}

AudioBackend* SdlPlatform::Audio() { return &impl_->audio; }

ShareResult SdlPlatform::ShareText(const std::string& text) {
  return SDL_SetClipboardText(text.c_str()) == 0 ? ShareResult::Clipboard : ShareResult::Failed;
}

double SdlPlatform::LastPacingWait() const { return impl_->lastPacingWait; }

bool SdlPlatform::FullScreen() const {
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

int SdlPlatform::OpenControllerCount() const { return static_cast<int>(impl_->controllers.size()); }

bool SdlPlatform::LaterShadersSettled() const { return impl_->screen.LaterShadersSettled(); }

std::string SdlPlatform::GlVersion() const {
  impl_->TakeContext();
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version ? version : "unknown";
}

std::string SdlPlatform::ClipboardText() {
  if (!SDL_HasClipboardText()) return "";
  char* text = SDL_GetClipboardText();
  if (!text) return "";
  std::string copy(text, strnlen(text, kMaxClipboardBytes));
  SDL_free(text);
  return copy;
}

}  // namespace engine
