// Shader programs for the three drawers (scene, particles, interface): every
// shader is GLSL ES 3.00 (also WebGL 2) with high float precision.
#pragma once

#include <string>

#include "engine/gl/gl.hpp"

namespace engine {

// Compiles a vertex and a fragment shader and links them. `what` names the
// program in the error ("UI shaders did not link: ..."); `fragmentDefines`
// is put in front of the fragment shader (one "#define NAME\n" per variant).
// Returns 0 and sets `error` when a step fails.
GLuint LinkProgram(const char* what, const char* vertexBody, const char* fragmentBody, std::string& error,
                   const char* fragmentDefines = "");

}  // namespace engine
