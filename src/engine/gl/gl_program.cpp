/*
 * Turns shader text into linked GL programs and describes vertex buffers to GL. LinkProgram
 * compiles both stages through Compile, which hands back 0 with the driver's log in `error`, so a
 * failure at either stage or at the link leaves no GL object behind. FindUniforms is run on a
 * linked program, and VertexLayout pairs a vertex array with the buffer it reads.
 */
#include "engine/gl/gl_program.hpp"

namespace engine {
namespace {

// GLSL takes `#version` only at the very start of the source, so this goes in front of the defines
// and the body.
constexpr const char* kShaderPrefix = "#version 300 es\nprecision highp float;\n";

// What the driver says of a shader or a program whose compile or link failed
// (`getLog` is glGetShaderInfoLog or glGetProgramInfoLog).
template <class GetLog>
std::string InfoLog(GLuint object, GetLog getLog) {
  // Zeroed so that the text is empty when the driver writes nothing; a longer log is cut to 1023
  // characters.
  char log[1024] = {};
  getLog(object, sizeof log, nullptr, log);
  return log;
}

GLuint Compile(const char* what, GLenum type, const char* defines, const char* body, std::string& error) {
  const GLuint shader = glCreateShader(type);
  const char* sources[] = {kShaderPrefix, defines, body};
  glShaderSource(shader, 3, sources, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = std::string(what) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader did not compile: " + InfoLog(shader, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint LinkProgram(const char* what, const char* vertexBody, const char* fragmentBody, std::string& error,
                   const char* fragmentDefines) {
  const GLuint vertex = Compile(what, GL_VERTEX_SHADER, "", vertexBody, error);
  if (!vertex) return 0;
  const GLuint fragment = Compile(what, GL_FRAGMENT_SHADER, fragmentDefines, fragmentBody, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // An attached shader is only marked for deletion here and goes away with the program, so the
  // failed link below has just the program to delete.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = std::string(what) + " shaders did not link: " + InfoLog(program, glGetProgramInfoLog);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

void FindUniforms(GLuint program, std::initializer_list<std::pair<const char*, GLint*>> uniforms) {
  for (const auto& [name, location] : uniforms) *location = glGetUniformLocation(program, name);
}

void VertexLayout::Create(GLsizei stride, std::initializer_list<VertexAttribute> attributes) {
  glGenVertexArrays(1, &vertexArray);
  glGenBuffers(1, &buffer);
  glBindVertexArray(vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Attributes get locations 0, 1, 2 in list order, so the list must follow the shader's
  // `layout(location)` numbers.
  GLuint index = 0;
  for (const VertexAttribute& attribute : attributes) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, attribute.components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(attribute.offset));
    ++index;
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VertexLayout::Delete() {
  if (buffer) glDeleteBuffers(1, &buffer);
  if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
  buffer = 0;
  vertexArray = 0;
}

}  // namespace engine
