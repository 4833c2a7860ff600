#include "engine/sdl/driver_preload.hpp"

// GL's types and names; epoxy must be included before any SDL header.
#include "engine/gl/gl.hpp"
//
#include <SDL.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace engine {

// Under X the driver is loaded by the first window with GL, on the main
// thread. A connection of its own to the display, asked for its GLX
// extensions, loads the same driver here ahead of it (whichever it is: GLX
// picks it), and the window then finds it loaded: under Xvfb with Mesa's
// llvmpipe that load was 24 to 29 ms of the window's 40 to 48 (the LLVM
// library alone about 23 ms); the first menu frame came 17 ms sooner.
//
// A context of its own then compiles one small program: Mesa's shader
// compiler sets up its built-in functions once in a process, at its first
// compile, and keeps them while a context lives (the interface's first
// program took 6.7 to 8.7 ms to compile on the main thread without, 1.6 ms
// for the next one). The context has no surface and draws nothing.
//
// Xlib and GLX are reached through SDL's library loader with the names SDL
// itself loads, so that nothing links against them.
namespace {

constexpr int kGlxRenderType = 0x8011;
constexpr int kGlxRgbaBit = 0x1;
constexpr int kGlxContextMajorVersion = 0x2091;
constexpr int kGlxContextMinorVersion = 0x2092;
constexpr int kGlxContextProfileMask = 0x9126;
constexpr int kGlxContextEsProfileBit = 0x4;

constexpr const char* kWarmVertex =
    "#version 300 es\nprecision highp float;\nlayout(location = 0) in vec4 p;\nout vec2 uv;\n"
    "void main() { uv = p.zw; gl_Position = vec4(p.xy, 0.0, 1.0); }\n";
constexpr const char* kWarmFragment =
    "#version 300 es\nprecision highp float;\nin vec2 uv;\nuniform sampler2D t;\nout vec4 c;\n"
    "void main() { c = texture(t, uv) * clamp(length(uv), 0.0, 1.0); }\n";

template <class Fn>
Fn Find(void* library, const char* name) {
  return reinterpret_cast<Fn>(SDL_LoadFunction(library, name));
}

bool WillUseX11() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return display && *display && (!driver || std::string_view(driver) == "x11");
}

}  // namespace

void DriverPreload::Start() {
  if (thread_.joinable() || !WillUseX11()) return;
  thread_ = std::thread([this] { Run(); });
}

void DriverPreload::Finish() {
  if (thread_.joinable()) thread_.join();
  if (context_ && destroyContext_) destroyContext_(display_, context_);
  if (display_ && closeDisplay_) closeDisplay_(display_);
  context_ = display_ = nullptr;
  if (gl_) SDL_UnloadObject(gl_);
  if (x11_) SDL_UnloadObject(x11_);
  gl_ = x11_ = nullptr;
}

void DriverPreload::Run() {
  using OpenDisplay = void* (*)(const char*);
  using DefaultScreen = int (*)(void*);
  using Free = int (*)(void*);
  using QueryExtensions = const char* (*)(void*, int);
  using GetProcAddress = void* (*)(const GLubyte*);
  using ChooseConfig = void** (*)(void*, int, const int*, int*);
  using CreateContext = void* (*)(void*, void*, void*, int, const int*);
  using MakeCurrent = int (*)(void*, unsigned long, unsigned long, void*);
  x11_ = SDL_LoadObject("libX11.so.6");
  gl_ = SDL_LoadObject("libGL.so.1");
  if (!x11_ || !gl_) return;
  const auto open = Find<OpenDisplay>(x11_, "XOpenDisplay");
  const auto defaultScreen = Find<DefaultScreen>(x11_, "XDefaultScreen");
  const auto xFree = Find<Free>(x11_, "XFree");
  const auto query = Find<QueryExtensions>(gl_, "glXQueryExtensionsString");
  const auto getProc = Find<GetProcAddress>(gl_, "glXGetProcAddressARB");
  const auto chooseConfig = Find<ChooseConfig>(gl_, "glXChooseFBConfig");
  const auto makeCurrent = Find<MakeCurrent>(gl_, "glXMakeContextCurrent");
  closeDisplay_ = Find<int (*)(void*)>(x11_, "XCloseDisplay");
  destroyContext_ = Find<void (*)(void*, void*)>(gl_, "glXDestroyContext");
  if (!open || !defaultScreen || !xFree || !query || !getProc || !chooseConfig || !makeCurrent ||
      !closeDisplay_ || !destroyContext_) {
    return;
  }
  display_ = open(nullptr);
  if (!display_) return;
  const int screen = defaultScreen(display_);
  query(display_, screen);  // loads the driver

  const auto createContext = reinterpret_cast<CreateContext>(
      getProc(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
  if (!createContext) return;
  const int configAttributes[] = {kGlxRenderType, kGlxRgbaBit, 0};
  int count = 0;
  void** configs = chooseConfig(display_, screen, configAttributes, &count);
  if (!configs) return;
  const int contextAttributes[] = {
      kGlxContextMajorVersion, 3, kGlxContextMinorVersion, 0, kGlxContextProfileMask,
      kGlxContextEsProfileBit, 0};
  if (count > 0) context_ = createContext(display_, configs[0], nullptr, 1, contextAttributes);
  xFree(static_cast<void*>(configs));
  if (!context_ || !makeCurrent(display_, 0, 0, context_)) return;

  const auto proc = [&](const char* name) { return getProc(reinterpret_cast<const GLubyte*>(name)); };
  const auto createShader = reinterpret_cast<GLuint (*)(GLenum)>(proc("glCreateShader"));
  const auto shaderSource =
      reinterpret_cast<void (*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>(proc("glShaderSource"));
  const auto compileShader = reinterpret_cast<void (*)(GLuint)>(proc("glCompileShader"));
  const auto deleteShader = reinterpret_cast<void (*)(GLuint)>(proc("glDeleteShader"));
  const auto createProgram = reinterpret_cast<GLuint (*)()>(proc("glCreateProgram"));
  const auto attachShader = reinterpret_cast<void (*)(GLuint, GLuint)>(proc("glAttachShader"));
  const auto linkProgram = reinterpret_cast<void (*)(GLuint)>(proc("glLinkProgram"));
  const auto deleteProgram = reinterpret_cast<void (*)(GLuint)>(proc("glDeleteProgram"));
  if (createShader && shaderSource && compileShader && deleteShader && createProgram && attachShader &&
      linkProgram && deleteProgram) {
    const GLuint program = createProgram();
    for (const auto& [type, source] :
         {std::pair{GL_VERTEX_SHADER, kWarmVertex}, std::pair{GL_FRAGMENT_SHADER, kWarmFragment}}) {
      const GLuint shader = createShader(type);
      shaderSource(shader, 1, &source, nullptr);
      compileShader(shader);
      attachShader(program, shader);
      deleteShader(shader);
    }
    linkProgram(program);
    deleteProgram(program);
  }
  makeCurrent(display_, 0, 0, nullptr);
}

}  // namespace engine
