// Shader programs and vertex layouts for the three drawers (scene, particles,
// interface): every shader is GLSL ES 3.00 (also WebGL 2) with high float
// precision, every vertex attribute a run of floats.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/gl/gl.hpp"

namespace engine {

// Compiles a vertex and a fragment shader and links them. `what` names the
// program in the error ("UI shaders did not link: ..."); `fragmentDefines`
// is put in front of the fragment shader (one "#define NAME\n" per variant).
// Returns 0 and sets `error` when a step fails.
GLuint LinkProgram(const char* what, const char* vertexBody, const char* fragmentBody, std::string& error,
                   const char* fragmentDefines = "");

// LinkProgram in two halves: StartProgram hands the shaders to the driver and
// asks it to link them without asking how that went, so that a driver that
// works apart from the caller (a browser's GPU process; in parallel where it
// offers KHR_parallel_shader_compile) goes on while the caller does other
// work; FinishProgram reads the verdict, once, and gives the program or 0
// with `error`.
struct PendingProgram {
  const char* what = "";
  GLuint program = 0;
  GLuint vertex = 0;
  GLuint fragment = 0;
};
PendingProgram StartProgram(const char* what, const char* vertexBody, const char* fragmentBody,
                            const char* fragmentDefines = "");
GLuint FinishProgram(PendingProgram& pending, std::string& error);
// Whether FinishProgram would give its verdict on `pending` without waiting:
// asked of a driver that compiles in parallel (`parallel`: it offers
// KHR_parallel_shader_compile, whose completion status is read without
// waiting); any other is taken to be done.
bool ProgramDone(const PendingProgram& pending, bool parallel);
// Lets go of a program that was started and never finished.
void DropProgram(PendingProgram& pending);

// Looks up where each named uniform of `program` is (-1 when the shader does
// not use it).
void FindUniforms(GLuint program, std::initializer_list<std::pair<const char*, GLint*>> uniforms);

// One vertex attribute: `components` floats at `offset` bytes into a vertex.
struct VertexAttribute {
  GLint components;
  std::size_t offset;
};

// A vertex array over a buffer of its own, with attribute i (in the shaders'
// `layout(location = i)`) read as `attributes[i]` from vertices `stride`
// bytes apart. Both are left unbound.
struct VertexLayout {
  GLuint vertexArray = 0;
  GLuint buffer = 0;

  void Create(GLsizei stride, std::initializer_list<VertexAttribute> attributes);
  void Delete();
};

}  // namespace engine
