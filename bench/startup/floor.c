// The floor under the game's start: an SDL program that opens the window the
// game opens (the same GL context asked for), clears it and shows it. What it
// takes is what any SDL game pays on this machine before drawing anything.
//   floor [--size WxH] [other arguments, ignored]
#include <SDL.h>
#include <stdio.h>
#include <string.h>

typedef void (*ClearColorFn)(float, float, float, float);
typedef void (*ClearFn)(unsigned);

int main(int argc, char** argv) {
  int width = 1080, height = 1920;
  for (int i = 1; i + 1 < argc; ++i) {
    if (strcmp(argv[i], "--size") == 0 && sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_Window* window =
      SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 1;
  ClearColorFn clearColor = (ClearColorFn)SDL_GL_GetProcAddress("glClearColor");
  ClearFn clear = (ClearFn)SDL_GL_GetProcAddress("glClear");
  if (!clearColor || !clear) return 1;
  clearColor(0.2f, 0.4f, 0.3f, 1.0f);
  clear(0x00004000u | 0x00000100u);  // colour and depth
  SDL_GL_SwapWindow(window);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
