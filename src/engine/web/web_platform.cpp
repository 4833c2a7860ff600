#include "engine/gl/gl.hpp"
//
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/engine.hpp"
#include "engine/gl/gl_screen.hpp"
#include "engine/log.hpp"
#include "engine/openal/openal_audio.hpp"
#include "engine/prefs.hpp"
#include "engine/web/web_input.hpp"
#include "engine/web/web_platform.hpp"

// --- the page's side (the functions below run in the browser) ---

// 0: no sound context, 1: suspended (waiting for a gesture), 2: running.
EM_JS(int, tilepath_web_audio_state, (), {
  if (typeof AL == 'undefined' || !AL.currentCtx) return 0;
  return AL.currentCtx.audioCtx.state == 'running' ? 2 : 1;
});

EM_JS(void, tilepath_web_audio_resume, (), {
  if (typeof AL == 'undefined' || !AL.currentCtx) return;
  var context = AL.currentCtx.audioCtx;
  if (context.state == 'suspended') context.resume();
});

// What the player pastes into the page's prompt; "" when they cancel.
EM_JS(char*, tilepath_web_paste, (int maxBytes), {
  var text = window.prompt('Paste a level code or link') || '';
  return allocateUTF8(text.slice(0, maxBytes));
});

EM_JS(char*, tilepath_web_page_fragment, (), { return allocateUTF8(location.hash.substring(1, 16385)); });

EM_JS(char*, tilepath_web_page_address, (), { return allocateUTF8(location.href.split('#')[0]); });

// Stores the data folder's changed files in IndexedDB (web_boot.js).
EM_JS(void, tilepath_web_sync_data, (), { tilepathData.sync(); });
EM_JS(int, tilepath_web_storing, (), { return tilepathData.busy() ? 1 : 0; });
// Merges what tabs that went away left unmerged; the game's first frame waits
// until it is done.
EM_JS(void, tilepath_web_storage_start, (), { tilepathData.start(); });
EM_JS(int, tilepath_web_storage_ready, (), { return tilepathData.ready ? 1 : 0; });

EM_JS(void, tilepath_web_page_running, (), {
  if (Module['tilepathRunning']) Module['tilepathRunning']();
});

// The game has quit: the page shows its closing screen.
EM_JS(void, tilepath_web_page_closed, (), {
  if (Module['tilepathClosed']) Module['tilepathClosed']();
});

EM_JS(void, tilepath_web_page_message, (const char* text), {
  var message = UTF8ToString(text);
  if (Module['tilepathShowMessage']) Module['tilepathShowMessage'](message);
});

// The WebGL context's attributes, one list of them: the page's
// (Module.tilepathContextAttributes, web/index.html), which makes its context
// with them while the program downloads; the program asks for the same.
// 1 or 0 when the page gives `name` as true or false, -1 otherwise.
EM_JS(int, tilepath_web_context_flag, (const char* name), {
  var value = (Module['tilepathContextAttributes'] || {})[UTF8ToString(name)];
  return typeof value == 'boolean' ? (value ? 1 : 0) : -1;
});

// 1 when the page gives `name` as the text `text`.
EM_JS(int, tilepath_web_context_text_is, (const char* name, const char* text), {
  var value = (Module['tilepathContextAttributes'] || {})[UTF8ToString(name)];
  return typeof value == 'string' && value == UTF8ToString(text) ? 1 : 0;
});

// 0: the share sheet opens, 1: copied to the clipboard, 2: neither is there.
// A link goes to the sheet as its address, any other text as text. Both
// finish later (the player may close the sheet, the browser may refuse
// the copy): Module.tilepathLastShare says how it ended.
EM_JS(int, tilepath_web_share_text, (const char* line), {
  var text = UTF8ToString(line);
  var record = {text : text, via : '', done : false, error : ''};
  Module['tilepathLastShare'] = record;
  var ended = function(error) {
    record.done = true;
    if (error) record.error = String(error && error.name ? error.name : error);
  };
  try {
    var link = (text.indexOf('https://') == 0 || text.indexOf('http://') == 0) && text.indexOf(' ') < 0;
    var data = link ? {url : text} : {text : text};
    if (typeof navigator.share == 'function' && (!navigator.canShare || navigator.canShare(data))) {
      record.via = 'sheet';
      navigator.share(data).then(
          function() { ended(''); }, ended);
      return 0;
    }
    if (navigator.clipboard && typeof navigator.clipboard.writeText == 'function') {
      record.via = 'clipboard';
      navigator.clipboard.writeText(text).then(
          function() { ended(''); }, ended);
      return 1;
    }
  } catch (error) {
    ended(error);
  }
  record.via = 'none';
  record.done = true;
  return 2;
});

EM_JS(void, tilepath_web_mark, (const char* what), {
  if (typeof performance == 'object' && performance.mark) performance.mark('tilepath: ' + UTF8ToString(what));
});

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";
// With a target frame rate below the display's, a refresh is skipped when it
// comes sooner than this share of the target's frame time.
constexpr double kFrameSlack = 0.75;

// Event coordinates come as whole CSS pixels.
float CssPixel(long v) { return static_cast<float>(v); }

// The context's attributes the page lists, under the browser's names.
struct ContextFlag {
  const char* name;
  EM_BOOL EmscriptenWebGLContextAttributes::*field;
};
constexpr ContextFlag kContextFlags[] = {
    {"alpha", &EmscriptenWebGLContextAttributes::alpha},
    {"depth", &EmscriptenWebGLContextAttributes::depth},
    {"stencil", &EmscriptenWebGLContextAttributes::stencil},
    {"antialias", &EmscriptenWebGLContextAttributes::antialias},
    {"premultipliedAlpha", &EmscriptenWebGLContextAttributes::premultipliedAlpha},
    {"preserveDrawingBuffer", &EmscriptenWebGLContextAttributes::preserveDrawingBuffer},
    {"failIfMajorPerformanceCaveat", &EmscriptenWebGLContextAttributes::failIfMajorPerformanceCaveat},
};
constexpr const char* kPowerPreference = "powerPreference";
// The browser's names of EM_WEBGL_POWER_PREFERENCE_DEFAULT, _LOW_POWER and
// _HIGH_PERFORMANCE (0, 1, 2).
constexpr const char* kPowerPreferences[] = {"default", "low-power", "high-performance"};
static_assert(EM_WEBGL_POWER_PREFERENCE_DEFAULT == 0 && EM_WEBGL_POWER_PREFERENCE_LOW_POWER == 1 &&
              EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE == 2);

// Fills `attributes` from the page's list, and `named` with what it took
// (the browser's names, and "majorVersion"); false, with `error`, when the
// page lacks one of them.
bool ReadContextAttributes(EmscriptenWebGLContextAttributes& attributes, nlohmann::json& named,
                           std::string& error) {
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  named = {{"majorVersion", attributes.majorVersion}};
  for (const ContextFlag& flag : kContextFlags) {
    const int value = tilepath_web_context_flag(flag.name);
    if (value < 0) {
      error = std::string("the page does not say whether the WebGL context has ") + flag.name;
      return false;
    }
    attributes.*flag.field = value == 1 ? EM_TRUE : EM_FALSE;
    named[flag.name] = value == 1;
  }
  for (std::size_t i = 0; i < std::size(kPowerPreferences); ++i) {
    if (tilepath_web_context_text_is(kPowerPreference, kPowerPreferences[i]) == 1) {
      attributes.powerPreference = static_cast<EM_WEBGL_POWER_PREFERENCE>(i);
      named[kPowerPreference] = kPowerPreferences[i];
      return true;
    }
  }
  error = "the page gives the WebGL context no powerPreference the program knows";
  return false;
}

}  // namespace

struct WebPlatform::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  nlohmann::json contextAttributes;  // as asked for
  GlScreen screen;
  WebInput input;
  InputEvents pending;  // events since the last frame
  Vec2 cssSize{1.0f};
  IVec2 bufferSize{1};
  bool contextLost = false;
  bool redraw = false;  // the canvas lost its picture
  bool hidden = false;  // the tab is hidden
  bool failureShown = false;
  bool drewFirst = false;
  bool endedFirst = false;    // a frame after the first drawn one
  bool picturesHeld = false;  // by the first frame

  FrameClock clock;
  double lastStepMs = 0.0;
  int targetFrameRate = 0;

  // Closed until the first gesture; plays nothing until then.
  OpenAlAudio audio;
  bool audioTried = false;
  std::string audioOpenedBy;

  ~Impl() {
    // Nothing reaches this platform any more: the page has the events again.
    emscripten_html5_remove_all_event_listeners();
    audio.Close();
    screen.Close();
    if (context > 0) emscripten_webgl_destroy_context(context);
  }

  // Follows the canvas's size on the page and the device's pixel ratio: the
  // drawing buffer has one pixel per device pixel.
  void UpdateSizes() {
    double width = 0.0;
    double height = 0.0;
    emscripten_get_element_css_size(kCanvas, &width, &height);
    const double ratio = std::max(emscripten_get_device_pixel_ratio(), 0.25);
    cssSize = {static_cast<float>(std::max(width, 1.0)), static_cast<float>(std::max(height, 1.0))};
    const IVec2 wanted{std::max(1L, std::lround(width * ratio)), std::max(1L, std::lround(height * ratio))};
    if (wanted != bufferSize) {
      emscripten_set_canvas_element_size(kCanvas, wanted.x, wanted.y);
      bufferSize = wanted;
      redraw = true;
    }
    input.SetSizes(cssSize, bufferSize);
  }

  // A touch end, a click or a key press: the browser lets sound start now.
  // The context opened on a gesture that does not count for the browser (such
  // as Escape) stays suspended until one that does.
  void OnGesture(const char* event) {
    if (audio.IsOpen()) {
      tilepath_web_audio_resume();
      return;
    }
    if (audioTried) return;  // no device: silent for good (logged once)
    audioTried = true;
    if (audio.Open()) audioOpenedBy = event;
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* data) {
    Impl& p = *static_cast<Impl*>(data);
    p.UpdateSizes();
    for (int i = 0; i < event->numTouches; ++i) {
      const EmscriptenTouchPoint& t = event->touches[i];
      if (!t.isChanged) continue;
      const int id = static_cast<int>(t.identifier);
      switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
          p.input.TouchStart(id, CssPixel(t.targetX), CssPixel(t.targetY), p.pending);
          break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
          p.input.TouchMove(id, CssPixel(t.targetX), CssPixel(t.targetY), p.pending);
          break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
          p.input.TouchEnd(id, CssPixel(t.targetX), CssPixel(t.targetY), p.pending);
          break;
        default:
          p.input.TouchCancel(id, p.pending);
          break;
      }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) p.OnGesture("touchend");
    // Consumed: no scrolling, zooming or made-up mouse events. A cancel
    // cannot be refused (the browser complains when one tries).
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    Impl& p = *static_cast<Impl*>(data);
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && event->button != 0) return EM_FALSE;
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        p.UpdateSizes();
        p.input.MouseDown(CssPixel(event->targetX), CssPixel(event->targetY), p.pending);
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEMOVE:
        p.input.MouseMove(CssPixel(event->targetX), CssPixel(event->targetY), p.pending);
        return EM_FALSE;
      case EMSCRIPTEN_EVENT_MOUSEUP: {
        const bool wasDown = p.input.MouseHeld();
        p.input.MouseUp(p.pending);
        if (wasDown) p.OnGesture("mouseup");
        return EM_FALSE;
      }
      default:
        return EM_FALSE;
    }
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* data) {
    Impl& p = *static_cast<Impl*>(data);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) p.OnGesture("keydown");
    if (!KeyFromCode(event->code)) return EM_FALSE;  // the browser's, not the game's
    if (event->repeat) return EM_TRUE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
      p.input.KeyDown(event->code, p.pending);
    } else {
      p.input.KeyUp(event->code, p.pending);
    }
    // Consumed: Space and the arrows do not scroll the page.
    return EM_TRUE;
  }

  // The wheel over the canvas: lines away from the player (a page's deltas
  // in pixels count about 40 to a line).
  static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* event, void* data) {
    Impl& p = *static_cast<Impl*>(data);
    const double perLine = event->deltaMode == DOM_DELTA_PIXEL  ? 40.0
                           : event->deltaMode == DOM_DELTA_PAGE ? 0.1
                                                                : 1.0;
    p.pending.Scroll(static_cast<float>(-event->deltaY / perLine));
    return EM_TRUE;
  }

  static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* data) {
    Impl& p = *static_cast<Impl*>(data);
    p.input.CancelAll(p.pending);
    return EM_FALSE;
  }

  static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* data) {
    static_cast<Impl*>(data)->UpdateSizes();
    return EM_FALSE;
  }

  static EM_BOOL OnContextLost(int, const void*, void* data) {
    Impl& p = *static_cast<Impl*>(data);
    if (!p.contextLost) {
      p.contextLost = true;
      Log("The WebGL context was lost; nothing is drawn any more");
      tilepath_web_page_message("The graphics stopped working. Reload the page to go on.");
    }
    return EM_FALSE;
  }

  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* data) {
    Impl& p = *static_cast<Impl*>(data);
    const bool hidden = event->hidden != 0;
    if (p.hidden && !hidden) p.redraw = true;
    p.hidden = hidden;
    return EM_FALSE;
  }

  void Listen() {
    void* self = this;
    emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, self, EM_TRUE, OnMouse);
    // Let go anywhere: the drag ends even outside the canvas.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnMouse);
    emscripten_set_wheel_callback(kCanvas, self, EM_TRUE, OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnBlur);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnResize);
    emscripten_set_webglcontextlost_callback(kCanvas, self, EM_FALSE, OnContextLost);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibility);
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
      hidden = visibility.hidden != 0;
    }
  }
};

WebPlatform::WebPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebPlatform::~WebPlatform() = default;

std::unique_ptr<WebPlatform> WebPlatform::Create(std::string& error) {
  auto impl = std::make_unique<Impl>();
  // The page has usually made this context already, while the program
  // downloaded (web/index.html); the attributes are those it made it with.
  EmscriptenWebGLContextAttributes attributes;
  if (!ReadContextAttributes(attributes, impl->contextAttributes, error)) return nullptr;
  impl->context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (impl->context <= 0) {
    error = "this browser has no WebGL 2";
    return nullptr;
  }
  emscripten_webgl_make_context_current(impl->context);
  MarkStart("WebGL context");
  // The page sized the canvas before it made the context (web/index.html):
  // the same size set again would make the drawing buffer anew (33-37 ms).
  int width = 0;
  int height = 0;
  if (emscripten_get_canvas_element_size(kCanvas, &width, &height) == EMSCRIPTEN_RESULT_SUCCESS) {
    impl->bufferSize = {std::max(width, 1), std::max(height, 1)};
  }
  impl->UpdateSizes();
  // Where the browser offers it, shaders compile on threads of their own.
  ShaderWork work;
  work.parallel = emscripten_webgl_enable_extension(impl->context, "KHR_parallel_shader_compile");
  // The shaders compile while the first scene is built: their verdict is
  // read when the first frame is drawn.
  impl->screen.Start(work);
  MarkStart("shaders started");
  impl->Listen();
  return std::unique_ptr<WebPlatform>(new WebPlatform(std::move(impl)));
}

double WebPlatform::BeginFrame(InputEvents& events) {
  Impl& p = *impl_;
  p.UpdateSizes();
  events = std::move(p.pending);
  p.pending.Clear();

  return p.clock.Tick(emscripten_get_now() / 1000.0);
}

IVec2 WebPlatform::ScreenSize() const { return impl_->bufferSize; }

bool WebPlatform::TakeRedrawRequest() { return std::exchange(impl_->redraw, false); }

bool WebPlatform::ScreenHidden() const { return impl_->hidden; }

double WebPlatform::WorkSeconds() { return emscripten_get_now() / 1000.0; }

void WebPlatform::Draw(Engine& engine) {
  Impl& p = *impl_;
  if (p.contextLost || emscripten_is_webgl_context_lost(p.context)) return;
  // The first frame leaves out the pictures drawn by code (their pixels are
  // drawn on the main thread: 20 ms and more on a phone for the menu's):
  // the next frame, drawn whatever it shows, has them.
  const bool first = !p.drewFirst;
  p.screen.HoldUnmadePictures(first);
  p.screen.Draw(engine, p.bufferSize);
  p.drewFirst = true;
  if (first && p.screen.PicturesHeld() > 0) {
    p.picturesHeld = true;
    p.redraw = true;
  } else if (!first && p.picturesHeld) {
    p.picturesHeld = false;
    MarkStart("pictures drawn");
  }
  if (!p.failureShown && !p.screen.Failure().empty()) {
    p.failureShown = true;
    tilepath_web_page_message(("Tilepath cannot run in this browser: " + p.screen.Failure() + ".").c_str());
  }
}

void WebPlatform::EndFrame() {
  // The shaders the first frame went without, one step a frame after it.
  Impl& p = *impl_;
  if (p.endedFirst && !p.contextLost) p.screen.PrepareLater();
  p.endedFirst = p.drewFirst;
}

void WebPlatform::EndUndrawnFrame() { EndFrame(); }

CaptureResult WebPlatform::Capture(Engine& engine, const std::string& path, int multiplier) {
  if (impl_->contextLost) {
    CaptureResult result;
    result.error = "the WebGL context was lost";
    return result;
  }
  return impl_->screen.Capture(engine, impl_->bufferSize, path, multiplier);
}

void WebPlatform::SetTargetFrameRate(int framesPerSecond) { impl_->targetFrameRate = framesPerSecond; }

bool WebPlatform::FrameDue(double nowMs) {
  Impl& p = *impl_;
  if (p.targetFrameRate > 0 && p.lastStepMs > 0.0 &&
      nowMs - p.lastStepMs < kFrameSlack * 1000.0 / p.targetFrameRate) {
    return false;
  }
  p.lastStepMs = nowMs;
  return true;
}

void WebPlatform::PrepareShaders() { impl_->screen.PrepareShaders(); }

void WebPlatform::FileWritten(const std::string& path) {
  const std::string folder = std::string(kWebDataFolder) + "/";
  if (path.compare(0, folder.size(), folder) == 0) tilepath_web_sync_data();
}

bool WebPlatform::StoringFiles() const { return tilepath_web_storing() != 0; }

WebAudioState WebPlatform::AudioState() const {
  switch (tilepath_web_audio_state()) {
    case 1:
      return WebAudioState::Suspended;
    case 2:
      return WebAudioState::Running;
    default:
      return WebAudioState::Closed;
  }
}

const std::string& WebPlatform::AudioOpenedBy() const { return impl_->audioOpenedBy; }

const nlohmann::json& WebPlatform::ContextAttributes() const { return impl_->contextAttributes; }

AudioBackend* WebPlatform::Audio() { return &impl_->audio; }

// In a browser tab there is nothing to quit to, and an app started from the
// home screen is closed by the phone: the page never offers to quit.
bool WebPlatform::OffersQuit() const { return false; }

ShareResult WebPlatform::ShareText(const std::string& text) {
  switch (tilepath_web_share_text(text.c_str())) {
    case 0:
      return ShareResult::Sheet;
    case 1:
      return ShareResult::Clipboard;
    default:
      return ShareResult::Failed;
  }
}

// --- the frame loop ---

namespace {

StoredFileMerge PrefsMerge();

struct WebGame {
  FrameWatcher watcher;
  std::unique_ptr<WebPlatform> platform;
  std::unique_ptr<Engine> engine;
  bool announced = false;
};

void RunFrame(void* data) {
  WebGame& game = *static_cast<WebGame*>(data);
  if (!game.announced && tilepath_web_storage_ready() == 0) return;
  if (!game.platform->FrameDue(emscripten_get_now())) return;
  if (!game.announced) MarkStart("first frame begins");
  game.engine->Step();
  if (game.watcher.frame) game.watcher.frame(*game.engine);
  if (!game.announced) {
    game.announced = true;
    MarkStart("first frame drawn");
    tilepath_web_page_running();
  }
  if (game.engine->QuitRequested()) {
    // As a desktop exit: the engine goes (its objects' last hooks run), then
    // the platform with its sound, input and WebGL context. What the game
    // wrote is already on its way to IndexedDB.
    emscripten_cancel_main_loop();
    game.engine.reset();
    if (game.watcher.attach) game.watcher.attach(nullptr);
    game.platform.reset();
    Log("The game has quit");
    tilepath_web_page_closed();
  }
}

// The game lives as long as the page: the loop goes on after main returns.
WebGame& TheGame() {
  static WebGame game;
  return game;
}

}  // namespace

void ShowPageMessage(const std::string& text) { tilepath_web_page_message(text.c_str()); }

void MarkStart(const char* what) { tilepath_web_mark(what); }

void WatchFrames(FrameWatcher watcher) { TheGame().watcher = watcher; }

int RunInBrowser(EngineConfig config, const std::function<void(Engine&)>& setup) {
  WebGame& game = TheGame();
  std::string error;
  game.platform = WebPlatform::Create(error);
  if (!game.platform) {
    std::fprintf(stderr, "tilepath: cannot start: %s\n", error.c_str());
    tilepath_web_page_message(("Tilepath cannot run in this browser: " + error + ".").c_str());
    return 1;
  }
  if (game.watcher.attach) game.watcher.attach(game.platform.get());
  MergeStoredFile(Prefs::kFileName, PrefsMerge());
  game.engine = std::make_unique<Engine>(*game.platform, std::move(config));
  setup(*game.engine);
  MarkStart("first scene built");
  tilepath_web_storage_start();
  // 0: once per display refresh (requestAnimationFrame).
  emscripten_set_main_loop_arg(RunFrame, &game, 0, EM_FALSE);
  return 0;
}

std::string WebPlatform::ClipboardText() {
  char* text = tilepath_web_paste(static_cast<int>(kMaxClipboardBytes));
  std::string copy = text ? text : "";
  free(text);
  return copy;
}

std::string PageFragment() {
  char* text = tilepath_web_page_fragment();
  std::string copy = text ? text : "";
  free(text);
  return copy;
}

std::string WebPlatform::PageAddress() const {
  char* text = tilepath_web_page_address();
  std::string copy = text ? text : "";
  free(text);
  return copy;
}

// --- the files that every tab writes (web_boot.js calls these) ---

namespace {

struct StoredFiles {
  std::map<std::string, StoredFileMerge, std::less<>> merges;
  // mine, theirs, base; then the result.
  std::string buffers[3];
  std::string result;
};

StoredFiles& Stored() {
  static StoredFiles stored;
  return stored;
}

// The preferences: this tab's changes since `base` over `theirs`.
StoredFileMerge PrefsMerge() {
  StoredFileMerge merge;
  merge.merge = [](std::string_view mine, std::string_view theirs, std::string_view base) {
    return Prefs::Merged(mine, theirs, base);
  };
  merge.takeIn = [](std::string_view stored) {
    if (Engine::HasCurrent()) Engine::Current().GetPrefs().TakeIn(stored);
  };
  return merge;
}

}  // namespace

void MergeStoredFile(const std::string& fileName, StoredFileMerge merge) {
  Stored().merges[fileName] = std::move(merge);
}

}  // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE int tilepath_web_merges(const char* name) {
  return name != nullptr && engine::Stored().merges.count(std::string_view(name)) != 0 ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE char* tilepath_web_buffer(int which, int size) {
  std::string& buffer = engine::Stored().buffers[std::clamp(which, 0, 2)];
  buffer.assign(static_cast<std::size_t>(std::max(size, 0)), '\0');
  return buffer.data();
}

// 1: the merge is in tilepath_web_result; 0: the stored file is no such file.
EMSCRIPTEN_KEEPALIVE int tilepath_web_merge(const char* name) {
  engine::StoredFiles& stored = engine::Stored();
  if (tilepath_web_merges(name) == 0) return 0;
  const auto& merge = stored.merges.find(std::string_view(name))->second;
  if (!merge.merge) return 0;
  std::optional<std::string> result = merge.merge(stored.buffers[0], stored.buffers[1], stored.buffers[2]);
  if (!result) return 0;
  stored.result = std::move(*result);
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* tilepath_web_result() { return engine::Stored().result.data(); }
EMSCRIPTEN_KEEPALIVE int tilepath_web_result_size() {
  return static_cast<int>(engine::Stored().result.size());
}

// Buffer 0 holds the file as stored now.
EMSCRIPTEN_KEEPALIVE void tilepath_web_take_in(const char* name) {
  engine::StoredFiles& stored = engine::Stored();
  if (tilepath_web_merges(name) == 0) return;
  const auto& merge = stored.merges.find(std::string_view(name))->second;
  if (merge.takeIn) merge.takeIn(stored.buffers[0]);
}

}  // extern "C"
