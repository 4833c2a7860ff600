// What the renderer draws: meshes, textures, materials, mesh renderers, the
// main camera and the one directional light. These are plain data and
// components; the platform's renderer (OpenGL ES 3.0 / WebGL 2) reads them.
// The headless platform draws nothing, but the camera's conversions work there
// too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/object.hpp"

namespace engine {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

// Triangle mesh, immutable once made. `Id` is unique per mesh for caches.
class Mesh {
 public:
  Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

  const std::vector<Vertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  std::uint64_t Id() const { return id_; }

  // Procedural shapes, centred on the origin.
  static std::shared_ptr<const Mesh> Box(const Vec3& size);
  // A flat rectangle in the x-z plane facing up (+y).
  static std::shared_ptr<const Mesh> Plane(const Vec2& size);
  // Upright (along y) cylinder.
  static std::shared_ptr<const Mesh> Cylinder(float radius, float height, int segments = 24);
  static std::shared_ptr<const Mesh> Sphere(float radius, int rings = 12, int segments = 24);

 private:
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::uint64_t id_;
};

// RGBA8 picture, rows from the top. `Id` is unique per texture for caches.
class Texture {
 public:
  Texture(int width, int height, std::vector<std::uint8_t> rgba);
  // A picture whose pixels `draw` makes the first time they are asked for
  // (by the renderer, when something shows it): a picture drawn by code
  // costs nothing at start, nor ever when nothing shows it. `draw` returns
  // the pixels as the constructor takes them.
  static std::shared_ptr<const Texture> DrawnOnFirstUse(int width, int height,
                                                        std::function<std::vector<std::uint8_t>()> draw);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& Pixels() const;
  // False while a picture drawn on first use has not been drawn yet.
  bool PixelsMade() const { return !draw_; }
  std::uint64_t Id() const { return id_; }

  // Loads a PNG (or any format stb_image reads); nullptr and `error` on failure.
  static std::shared_ptr<const Texture> Load(const std::string& path, std::string& error);

 private:
  int width_;
  int height_;
  // Made on first use when `draw_` is set (the engine runs on one thread).
  mutable std::function<std::vector<std::uint8_t>()> draw_;
  mutable std::vector<std::uint8_t> rgba_;
  std::uint64_t id_;
};

// The next level of a mipmap chain for an RGBA8 picture of `width` x
// `height` (rows in either order): max(1, width / 2) x max(1, height / 2)
// pixels, each the mean of the 2 x 2 it covers (at an odd last row or column
// the pixels beyond the edge repeat the edge).
std::vector<std::uint8_t> HalveRgba(const std::vector<std::uint8_t>& rgba, int width, int height);

struct Material {
  Vec4 colour{1.0f};
  std::shared_ptr<const Texture> texture;  // none: plain colour
  bool lit = true;
  // Opaque things are drawn in rising order, in the order found within one:
  // a backdrop drawn after what stands in front of it (order 1 and more)
  // costs nothing where it is hidden, which a software rasteriser pays for.
  int order = 0;
  // Named texture offsets, in texture units; the renderer applies "_BaseMap"
  // to the main texture's coordinates.
  std::map<std::string, Vec2> textureOffsets;

  void SetTextureOffset(const std::string& name, const Vec2& offset) { textureOffsets[name] = offset; }
  Vec2 GetTextureOffset(const std::string& name) const {
    auto it = textureOffsets.find(name);
    return it == textureOffsets.end() ? Vec2{0.0f} : it->second;
  }
};

class MeshRenderer : public ComponentOf<MeshRenderer> {
 public:
  std::shared_ptr<const Mesh> mesh;
  Material material;
  // The renderer moves by itself, slowly: its material's texture offsets (a
  // belt's scroll) and its place (a windmill's sails, a bobbing boat). When
  // nothing else on the screen changes, that motion is drawn at a lower rate
  // (Engine, kAmbientFramesPerSecond).
  bool ambientMotion = false;
  // Part of the backdrop, which stands behind everything else the scene
  // draws (a sky, the land round a stage): the backdrop's still renderers
  // are drawn into a picture of the screen, kept while the view, the light,
  // the screen's size and those renderers stay as they are, and every frame
  // shows that picture where nothing else was drawn. Those with ambient
  // motion (turning sails, drifting water) move amid it: drawn every frame,
  // hidden where the picture's renderers stand in front of them. The rest of
  // the scene stands in front of the whole backdrop; its renderers are drawn
  // as opaque ones.
  bool backdrop = false;
};

// Looks along its object's +z, with its object's +y up. The scene is
// left-handed (x right, y up, z forward), so the view uses left-handed
// matrices.
class Camera : public ComponentOf<Camera> {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 200.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in scene units
  Vec4 background{0.1f, 0.1f, 0.12f, 1.0f};

  // The first enabled camera of the running scenes, or nullptr.
  static Camera* Main();

  Mat4 View() const;
  Mat4 Projection(float aspect) const;
  // Screen point (pixels, y up; z = distance in front of the camera) to a
  // scene position, for the current screen size.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // Scene position to a screen point (pixels, y up; z = distance in front).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
};

class Light : public ComponentOf<Light> {
 public:
  Vec3 colour{1.0f};
  float intensity = 1.0f;
  float ambient = 0.35f;
  // Direction the light travels in: its object's +z.
  Vec3 Direction() const;
  static Light* Main();
};

}  // namespace engine
