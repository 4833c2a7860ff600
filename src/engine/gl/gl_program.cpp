/*
 * Turns shader text into linked GL programs and sets up vertex arrays over their own buffers.
 * StartProgram issues the compiles and the link without querying them, ProgramDone can be polled
 * meanwhile, and FinishProgram reads the result; LinkProgram runs both halves back to back. A
 * PendingProgram owns its program and two shaders until FinishProgram or DropProgram resets it.
 * The program FinishProgram returns is the caller's to delete. Everything here needs a current GL
 * context.
 */
#include "engine/gl/gl_program.hpp"

#include <utility>

namespace engine {
namespace {

// GLSL wants #version before anything else, so this goes first and shader bodies must not carry
// their own.
constexpr const char* kShaderPrefix = "#version 300 es\nprecision highp float;\n";
// KHR_parallel_shader_compile's query (not in OpenGL ES 3.0's own header).
constexpr GLenum kCompletionStatus = 0x91B1;

// What the driver says of a shader or a program whose compile or link failed
// (`getLog` is glGetShaderInfoLog or glGetProgramInfoLog).
template <class GetLog>
std::string InfoLog(GLuint object, GetLog getLog) {
  // A longer log is cut to 1023 characters; the zero fill gives an empty string if nothing is
  // written.
  char log[1024] = {};
  getLog(object, sizeof log, nullptr, log);
  return log;
}

// GL joins the three strings with nothing between them, so `defines` must bring its own line ends.
// The compile status is not read here, since asking could make the caller wait.
GLuint StartShader(GLenum type, const char* defines, const char* body) {
  const GLuint shader = glCreateShader(type);
  const char* sources[] = {kShaderPrefix, defines, body};
  glShaderSource(shader, 3, sources, nullptr);
  glCompileShader(shader);
  return shader;
}

// Why `pending`'s program did not link: the first shader that did not
// compile, or the linker's log.
std::string LinkFailure(const PendingProgram& pending) {
  // The vertex shader is asked first: if both failed, only its log is reported.
  for (const auto& [shader, kind] :
       {std::pair{pending.vertex, " vertex"}, std::pair{pending.fragment, " fragment"}}) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      return std::string(pending.what) + kind +
             " shader did not compile: " + InfoLog(shader, glGetShaderInfoLog);
    }
  }
  return std::string(pending.what) +
         " shaders did not link: " + InfoLog(pending.program, glGetProgramInfoLog);
}

}  // namespace

PendingProgram StartProgram(const char* what, const char* vertexBody, const char* fragmentBody,
                            const char* fragmentDefines) {
  PendingProgram pending;
  pending.what = what;
  pending.vertex = StartShader(GL_VERTEX_SHADER, "", vertexBody);
  pending.fragment = StartShader(GL_FRAGMENT_SHADER, fragmentDefines, fragmentBody);
  pending.program = glCreateProgram();
  glAttachShader(pending.program, pending.vertex);
  glAttachShader(pending.program, pending.fragment);
  glLinkProgram(pending.program);
  return pending;
}

// May wait for the driver. A finished `pending` is reset, so finishing it again takes the "never
// started" path and returns 0.
GLuint FinishProgram(PendingProgram& pending, std::string& error) {
  if (!pending.program) {
    error = std::string(pending.what) + " shaders were never started";
    return 0;
  }
  // The link's status is the one question asked: a shader that did not
  // compile fails the link too, and is looked for only then.
  GLint ok = GL_FALSE;
  glGetProgramiv(pending.program, GL_LINK_STATUS, &ok);
  GLuint program = pending.program;
  if (ok != GL_TRUE) {
    // The logs have to be read before the program and shaders are deleted.
    error = LinkFailure(pending);
    glDeleteProgram(program);
    program = 0;
  }
  // A linked program keeps its executable; shaders still attached are freed along with it.
  glDeleteShader(pending.vertex);
  glDeleteShader(pending.fragment);
  pending = PendingProgram{};
  return program;
}

bool ProgramDone(const PendingProgram& pending, bool parallel) {
  if (!parallel || !pending.program) return true;
  // Starts as true so that a query that fails, and leaves it untouched, does not keep a caller
  // polling forever.
  GLint done = GL_TRUE;
  glGetProgramiv(pending.program, kCompletionStatus, &done);
  return done != GL_FALSE;
}

void DropProgram(PendingProgram& pending) {
  if (pending.program) {
    glDeleteProgram(pending.program);
    glDeleteShader(pending.vertex);
    glDeleteShader(pending.fragment);
  }
  pending = PendingProgram{};
}

GLuint LinkProgram(const char* what, const char* vertexBody, const char* fragmentBody, std::string& error,
                   const char* fragmentDefines) {
  PendingProgram pending = StartProgram(what, vertexBody, fragmentBody, fragmentDefines);
  return FinishProgram(pending, error);
}

// GL ignores glUniform calls at -1, so callers can set a uniform that a variant lacks, such as
// uBackdropDepth without AMID.
void FindUniforms(GLuint program, std::initializer_list<std::pair<const char*, GLint*>> uniforms) {
  for (const auto& [name, location] : uniforms) *location = glGetUniformLocation(program, name);
}

void VertexLayout::Create(GLsizei stride, std::initializer_list<VertexAttribute> attributes) {
  glGenVertexArrays(1, &vertexArray);
  glGenBuffers(1, &buffer);
  glBindVertexArray(vertexArray);
  // Must be bound before the loop: glVertexAttribPointer records the buffer bound at that moment
  // in the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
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
  // Zeroed so that a second Delete finds nothing to do.
  buffer = 0;
  vertexArray = 0;
}

}  // namespace engine
