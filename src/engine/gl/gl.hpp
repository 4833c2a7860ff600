// The one place that includes OpenGL. Everything above it speaks OpenGL ES
// 3.0, which is also WebGL 2. Include this before any SDL header.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
