// An LD_PRELOAD library that writes, when the first SDL_GL_SwapWindow of the
// process returns, how long that was after the exec (TILEPATH_EXEC_NS, set
// by launch.c) to the file TILEPATH_STARTUP_OUT:
//   first swap 97.3 ms
// With TILEPATH_STARTUP_STEPS=1 it also writes when the libraries were
// loaded and when SDL_Init, SDL_CreateWindow, SDL_GL_CreateContext and the
// first swap began and ended, one line each.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

static long long exec_ns = -1;
static int steps = 0;
static int swapped = 0;

static double MillisecondsSinceExec(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
  return (double)(ns - exec_ns) / 1e6;
}

static void Write(const char* what, double ms) {
  const char* path = getenv("TILEPATH_STARTUP_OUT");
  FILE* out = path ? fopen(path, "a") : stderr;
  if (!out) return;
  fprintf(out, "%s %.1f ms\n", what, ms);
  if (path) fclose(out);
}

static void Step(const char* what) {
  if (steps && exec_ns >= 0 && !swapped) Write(what, MillisecondsSinceExec());
}

typedef int (*InitFn)(unsigned);
typedef SDL_Window* (*CreateWindowFn)(const char*, int, int, int, int, unsigned);
typedef void* (*CreateContextFn)(SDL_Window*);
typedef void (*SwapFn)(SDL_Window*);

static InitFn next_init;
static CreateWindowFn next_create_window;
static CreateContextFn next_create_context;
static SwapFn next_swap;

// Looked up before main: a lookup takes the dynamic loader's lock, which a
// thread loading a library holds, and would delay the step it times.
static void Resolve(void) {
  next_init = (InitFn)dlsym(RTLD_NEXT, "SDL_Init");
  next_create_window = (CreateWindowFn)dlsym(RTLD_NEXT, "SDL_CreateWindow");
  next_create_context = (CreateContextFn)dlsym(RTLD_NEXT, "SDL_GL_CreateContext");
  next_swap = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
}

__attribute__((constructor)) static void Loaded(void) {
  const char* value = getenv("TILEPATH_EXEC_NS");
  if (value) exec_ns = atoll(value);
  const char* s = getenv("TILEPATH_STARTUP_STEPS");
  steps = s && *s == '1';
  Resolve();
  Step("libraries loaded");
}

int SDL_Init(unsigned flags) {
  Step("SDL_Init begins");
  const int result = next_init(flags);
  Step("SDL_Init ends");
  return result;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags) {
  Step("SDL_CreateWindow begins");
  SDL_Window* window = next_create_window(title, x, y, w, h, flags);
  Step("SDL_CreateWindow ends");
  return window;
}

void* SDL_GL_CreateContext(SDL_Window* window) {
  Step("SDL_GL_CreateContext begins");
  void* context = next_create_context(window);
  Step("SDL_GL_CreateContext ends");
  return context;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  Step("first swap begins");
  next_swap(window);
  if (!swapped && exec_ns >= 0) Write("first swap", MillisecondsSinceExec());
  swapped = 1;
}
