// Draws the particles of every playing particle system as round, soft-edged
// squares that face the camera, each in its own colour and alpha. They are
// blended over the scene and hidden behind nearer solid things, but write no
// depth, so particles never hide one another or what is drawn after them.
// Needs the renderer's GL context for its whole life.
#pragma once

#include <string>
#include <vector>

#include "engine/gl/gl.hpp"
#include "engine/gl/gl_program.hpp"
#include "engine/math.hpp"

namespace engine {

class Engine;

class ParticleDraw {
 public:
  ParticleDraw() = default;
  ParticleDraw(const ParticleDraw&) = delete;
  ParticleDraw& operator=(const ParticleDraw&) = delete;
  ~ParticleDraw();

  // Compiles the shaders; false, with `error`, when the driver refuses them.
  // Draw calls it when it has not been called.
  bool Init(std::string& error);

  // Draws after the scene's meshes, with the depth buffer of that frame.
  // `fade` darkens them (0 none, 1 black), as the rest of the frame.
  void Draw(const Engine& engine, const Mat4& view, const Mat4& viewProjection, float fade = 0.0f);

  // Particles drawn by the last Draw.
  std::size_t LastCount() const { return lastCount_; }

 private:
  struct Corner {
    Vec3 position;
    Vec2 offset;  // -1 to 1 across the square
    Vec4 colour;
  };

  GLuint program_ = 0;
  GLint viewProjection_ = -1;
  GLint fade_ = -1;
  VertexLayout layout_;
  bool failed_ = false;
  std::vector<Corner> corners_;
  std::size_t lastCount_ = 0;
};

}  // namespace engine
