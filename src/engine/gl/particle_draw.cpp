/*
 * Turns the live particles of the scene into camera-facing squares and draws them in one blended
 * call. Each Draw gathers visible particles, sorts them by view depth, expands them to triangles
 * on the CPU and uploads the result. The GL program and vertex layout are made once, by Init or by
 * the first Draw that has something to show.
 */
#include "engine/gl/particle_draw.hpp"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "engine/drawn.hpp"
#include "engine/engine.hpp"
#include "engine/gl/gl_program.hpp"
#include "engine/log.hpp"
#include "engine/particles.hpp"

namespace engine {

namespace {

// Corners arrive already placed in scene space, so only the projection is left; the offset goes
// along for the fragment shader to measure its distance from the centre.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aOffset;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProjection;
out vec2 vOffset;
out vec4 vColour;
void main() {
  vOffset = aOffset;
  vColour = aColour;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A round dot with a soft rim.
constexpr const char* kFragmentShader = R"(
in vec2 vOffset;
in vec4 vColour;
uniform float uFade;
out vec4 fragColour;
void main() {
  float edge = 1.0 - smoothstep(0.75, 1.0, length(vOffset));
  if (edge <= 0.0) discard;
  fragColour = vec4(vColour.rgb * (1.0 - uFade), vColour.a * edge);
}
)";

// One particle's values copied out for sorting; half is half its side and depth its z in view
// space.
struct Sprite {
  Vec3 position;
  float half;
  Vec4 colour;
  float depth;
};

}  // namespace

ParticleDraw::~ParticleDraw() {
  layout_.Delete();
  if (program_) glDeleteProgram(program_);
}

bool ParticleDraw::Init(std::string& error) {
  // Makes repeated calls harmless: the program and the layout are created once.
  if (program_) return true;
  const GLuint program = LinkProgram("particle", kVertexShader, kFragmentShader, error);
  if (!program) return false;
  program_ = program;
  FindUniforms(program_, {{"uViewProjection", &viewProjection_}, {"uFade", &fade_}});
  layout_.Create(
      sizeof(Corner),
      {{3, offsetof(Corner, position)}, {2, offsetof(Corner, offset)}, {4, offsetof(Corner, colour)}});
  return true;
}

void ParticleDraw::Draw(const Engine& engine, const Mat4& view, const Mat4& viewProjection, float fade) {
  // Reset before the early returns, so a frame that draws nothing reports 0.
  lastCount_ = 0;
  std::vector<Sprite> sprites;
  const auto visit = [&](const Object& object) {
    for (const ParticleSystem* system : DrawnComponents<ParticleSystem>(object)) {
      if (!system->Enabled() || !system->IsPlaying()) continue;
      const float half = 0.5f * std::max(0.0f, system->startSize);
      for (const ParticleSystem::Particle& p : system->Particles()) {
        const Vec4 colour = system->ColourOf(p);
        if (colour.a <= 0.0f || half <= 0.0f) continue;
        sprites.push_back({p.position, half, colour, (view * Vec4(p.position, 1.0f)).z});
      }
    }
  };
  ForEachActiveObject(engine, visit);
  if (sprites.empty()) return;
  // failed_ keeps a refused program from being compiled and logged again on every frame.
  if (!program_ && !failed_) {
    std::string error;
    if (!Init(error)) {
      failed_ = true;
      Log("Particles are not drawn: " + error);
    }
  }
  if (!program_) return;

  // Farthest first, so that nearer particles blend over farther ones.
  std::stable_sort(sprites.begin(), sprites.end(),
                   [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
  // The camera's right and up in scene space: rows of the view's rotation.
  const Vec3 right{view[0][0], view[1][0], view[2][0]};
  const Vec3 up{view[0][1], view[1][1], view[2][1]};
  static constexpr Vec2 kSquare[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  // Clearing keeps the capacity, so later frames can reuse the memory.
  corners_.clear();
  corners_.reserve(sprites.size() * 6);
  for (const Sprite& s : sprites) {
    // Two triangles a square. With a start size of 2, half is 1 and the corner (1, -1) lands at
    // position + right - up.
    for (const Vec2& c : kSquare)
      corners_.push_back({s.position + (right * c.x + up * c.y) * s.half, c, s.colour});
  }

  glUseProgram(program_);
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1f(fade_, fade);
  glBindVertexArray(layout_.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, layout_.buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners_.size() * sizeof(Corner)), corners_.data(),
               GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Depth is tested but not written: solid things in front still hide particles, while overlapping
  // particles all blend.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners_.size()));
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  // Depth writes must come back on, since the mask also stops glClear from clearing the depth
  // buffer.
  glDepthMask(GL_TRUE);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  lastCount_ = sprites.size();
}

}  // namespace engine
