// A small kit for the game's procedural meshes: boxes and slanted blocks,
// bevelled and rounded slabs from a height profile, discs, rings and arcs,
// and extruded flat outlines (the symbols on the fields). Every face is
// wound so that it faces the side it is meant to face; texture coordinates
// come from a function of the position (by default the top view: u = x,
// v = z), so a texture can be laid over a whole shape, or a fixed
// coordinate can pick one colour out of a small palette texture.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.hpp"
#include "engine/render.hpp"

namespace tilepath {

// A point of a slab's height profile: how far the outline is drawn in from
// the full footprint, at which height.
struct ProfilePoint {
  float inset;
  float y;
};

class MeshKit {
 public:
  using UvFunction = std::function<engine::Vec2(const engine::Vec3&)>;

  // Texture coordinates for the vertices added from now on.
  void SetUv(UvFunction uv) { uv_ = std::move(uv); }
  // One coordinate for every vertex added from now on.
  void SetFixedUv(engine::Vec2 uv);
  // The top view again, shifted by `origin`.
  void SetTopUv(engine::Vec2 origin = engine::Vec2{0.0f}, float scale = 1.0f);

  // A flat convex (or centre-visible) polygon facing along `normal`; the
  // corners may run either way round.
  void Polygon(const std::vector<engine::Vec3>& corners, const engine::Vec3& normal);
  // A quad with its own normal (from its corners, turned to face `outward`).
  void Quad(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c, const engine::Vec3& d,
            const engine::Vec3& outward);
  // The same with a texture coordinate given for each corner.
  void Quad(const std::array<engine::Vec3, 4>& corners, const std::array<engine::Vec2, 4>& uvs,
            const engine::Vec3& outward);
  // A six-sided solid from its corners: bottom four, then top four, each
  // going round the same way. Faces are flat and turned away from the
  // centre.
  void Hexahedron(const std::array<engine::Vec3, 8>& corners);
  // An axis-aligned box.
  void Box(const engine::Vec3& centre, const engine::Vec3& size);
  // An upright cylinder standing on `base`.
  void Cylinder(const engine::Vec3& base, float radius, float height, int segments = 20);
  // A flat ring (or disc, when `inner` is 0) between the angles `from` and
  // `to` (radians, counted from +x towards +z), from y `base` up by
  // `height`, with its side walls.
  void Ring(const engine::Vec3& centre, float inner, float outer, float height, float from, float to,
            int segments);
  // A flat outline in the x-z plane (centre-visible: every corner seen from
  // `centre`), raised from y `bottom` to `top`.
  void Prism(const std::vector<engine::Vec2>& outline, engine::Vec2 centre, float bottom, float top);
  // A rounded rectangle of half size `half` and corner radius `radius`
  // (corner segments: 1 cuts the corners off straight), drawn up through the
  // profile's points; the top is closed, and the bottom too when
  // `closeBottom`.
  void Slab(const engine::Vec3& centre, engine::Vec2 half, float radius, int cornerSegments,
            const std::vector<ProfilePoint>& profile, bool closeBottom = false);
  // A flat band round a rounded rectangle: `width` wide inwards from the
  // outline of half size `half`, from y `bottom` up to `top`.
  void Frame(const engine::Vec3& centre, engine::Vec2 half, float radius, int cornerSegments, float width,
             float bottom, float top);
  // Another mesh, moved by `transform`.
  void Append(const engine::Mesh& mesh, const engine::Mat4& transform);

  std::shared_ptr<const engine::Mesh> Build();
  bool Empty() const { return vertices_.empty(); }

 private:
  std::uint32_t Add(const engine::Vec3& position, const engine::Vec3& normal);
  // Adds the triangle turned so that it faces along `outward`.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const engine::Vec3& outward);

  std::vector<engine::Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  UvFunction uv_;
};

// The outline of a rounded rectangle, corners going round anticlockwise seen
// from above (from +x towards +z), with the outward direction at each point.
struct OutlinePoint {
  engine::Vec2 at;
  engine::Vec2 out;
};
std::vector<OutlinePoint> RoundedRectangle(engine::Vec2 half, float radius, int cornerSegments);

// A regular polygon of `corners` corners and radius `radius`, the first at
// angle `start` (radians).
std::vector<engine::Vec2> RegularPolygon(int corners, float radius, float start = 0.0f);
// A star of `points` points between the radii `outer` and `inner`.
std::vector<engine::Vec2> Star(int points, float outer, float inner, float start = 0.0f);

// A picture of `width` by `height` pixels; `colourAt` takes a column and a
// row counted from the bottom (v's direction).
std::shared_ptr<const engine::Texture> Picture(int width, int height,
                                               const std::function<engine::Vec4(int, int)>& colourAt);

}  // namespace tilepath
