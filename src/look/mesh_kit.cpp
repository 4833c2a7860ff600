/*
 * Builds triangle meshes piece by piece, and small textures from a colour function. Shapes such as
 * boxes, rings and slabs break down into a few low-level steps that append vertices and then
 * indices to two shared lists, and Build hands both over as one mesh. Callers give corners in
 * whatever turn suits them: an outward direction passed down with each face decides its winding.
 * Texture coordinates come from the mapping in force when a vertex is added, so a mapping must be
 * set before the shapes it is meant for.
 */
#include "look/mesh_kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_inverse.hpp>
#include <numbers>

namespace tilepath {

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

// Lays an outline on the ground plane: its second coordinate becomes z, not y.
Vec3 Flat(Vec2 p, float y) { return {p.x, y, p.y}; }

Vec3 Mean(const std::vector<Vec3>& points) {
  Vec3 sum{0.0f};
  for (const Vec3& p : points) sum += p;
  return points.empty() ? sum : sum / static_cast<float>(points.size());
}

}  // namespace

// Walks the outline by growing angle and gives cornerSegments + 1 points per corner, so 2 segments
// make 12 points. The count doesn't depend on size or radius, which lets Slab and Frame join two
// outlines index by index. With radius 0 a corner's points coincide but keep their different `out`
// directions. Neither half may be negative, or the clamp's bounds would cross.
std::vector<OutlinePoint> RoundedRectangle(Vec2 half, float radius, int cornerSegments) {
  cornerSegments = std::max(cornerSegments, 1);
  radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  std::vector<OutlinePoint> points;
  // The corners (+, +), (-, +), (-, -), (+, -), each over its quarter turn.
  for (int corner = 0; corner < 4; ++corner) {
    const float start = static_cast<float>(corner) * kPi * 0.5f;
    const float middle = start + kPi * 0.25f;
    // The angle halfway through the quarter turn is never on an axis, so its cosine and sine give
    // the corner's signs without rounding trouble near zero.
    const Vec2 centre{std::copysign(half.x - radius, std::cos(middle)),
                      std::copysign(half.y - radius, std::sin(middle))};
    for (int s = 0; s <= cornerSegments; ++s) {
      const float angle = start + kPi * 0.5f * static_cast<float>(s) / static_cast<float>(cornerSegments);
      const Vec2 out{std::cos(angle), std::sin(angle)};
      points.push_back({centre + out * radius, out});
    }
  }
  return points;
}

// `start` turns the whole shape: 4 corners starting at a quarter of pi stand at 45, 135, 225 and
// 315 degrees, so the square's sides run along the axes.
std::vector<Vec2> RegularPolygon(int corners, float radius, float start) {
  std::vector<Vec2> points;
  for (int i = 0; i < corners; ++i) {
    const float angle = start + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(corners);
    points.push_back(Vec2{std::cos(angle), std::sin(angle)} * radius);
  }
  return points;
}

// Outer and inner corners alternate, beginning with an outer one at `start`. Five points give ten
// corners, 36 degrees apart.
std::vector<Vec2> Star(int points, float outer, float inner, float start) {
  std::vector<Vec2> outline;
  for (int i = 0; i < points * 2; ++i) {
    const float angle = start + kPi * static_cast<float>(i) / static_cast<float>(points);
    outline.push_back(Vec2{std::cos(angle), std::sin(angle)} * (i % 2 == 0 ? outer : inner));
  }
  return outline;
}

void MeshKit::SetFixedUv(Vec2 uv) {
  uv_ = [uv](const Vec3&) { return uv; };
}

// Looks straight down and ignores height, so a wall repeats the picture's colour at its edge. With
// origin 0.5 and scale 0.5 / 0.34, x from -0.34 to 0.34 covers u from 0 to 1.
void MeshKit::SetTopUv(Vec2 origin, float scale) {
  uv_ = [origin, scale](const Vec3& p) { return Vec2{p.x, p.z} * scale + origin; };
}

// Doesn't look for an equal vertex already there: faces that meet at an edge need their own copies
// to have different normals. Without a mapping, x and z serve as the texture coordinates.
std::uint32_t MeshKit::Add(const Vec3& position, const Vec3& normal) {
  const Vec2 uv = uv_ ? uv_(position) : Vec2{position.x, position.z};
  vertices_.push_back({position, normal, uv});
  return static_cast<std::uint32_t>(vertices_.size() - 1);
}

// Makes the triangle run counterclockwise seen from the side `outward` points to, by swapping two
// corners if their cross product points the other way. Only the sign of the dot product counts, so
// `outward` may have any length and be rough.
void MeshKit::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
  const Vec3& pa = vertices_[a].position;
  const Vec3 facing = glm::cross(vertices_[b].position - pa, vertices_[c].position - pa);
  if (glm::dot(facing, outward) < 0.0f) std::swap(b, c);
  indices_.insert(indices_.end(), {a, b, c});
}

// Fans out from the mean of the corners, so the outline may be hollow, like a star, as long as the
// mean sees each edge from inside. Seven corners give 8 vertices and 7 triangles.
void MeshKit::Polygon(const std::vector<Vec3>& corners, const Vec3& normal) {
  if (corners.size() < 3) return;
  const Vec3 n = glm::normalize(normal);
  const std::uint32_t centre = Add(Mean(corners), n);
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  for (const Vec3& corner : corners) Add(corner, n);
  const auto count = static_cast<std::uint32_t>(corners.size());
  for (std::uint32_t i = 0; i < count; ++i) Triangle(centre, first + i, first + (i + 1) % count, n);
}

void MeshKit::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
  // The cross product of the diagonals still gives a normal when two neighbouring corners coincide
  // and the quad is really a triangle. Its sign depends on the corners' order, so `outward`
  // settles it below.
  Vec3 n = glm::cross(c - a, d - b);
  if (glm::length(n) < 1e-9f) return;  // no area
  n = glm::normalize(n);
  if (glm::dot(n, outward) < 0.0f) n = -n;
  const std::uint32_t ia = Add(a, n);
  const std::uint32_t ib = Add(b, n);
  const std::uint32_t ic = Add(c, n);
  const std::uint32_t id = Add(d, n);
  Triangle(ia, ib, ic, n);
  Triangle(ia, ic, id, n);
}

void MeshKit::Quad(const std::array<Vec3, 4>& p, const std::array<Vec2, 4>& uvs, const Vec3& outward) {
  Vec3 n = glm::cross(p[2] - p[0], p[3] - p[1]);
  if (glm::length(n) < 1e-9f) return;
  n = glm::normalize(n);
  if (glm::dot(n, outward) < 0.0f) n = -n;
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  // These vertices bypass Add, so the given coordinates are used whatever mapping is set.
  for (std::size_t i = 0; i < 4; ++i) vertices_.push_back({p[i], n, uvs[i]});
  Triangle(first, first + 1, first + 2, n);
  Triangle(first, first + 2, first + 3, n);
}

// Corners 0 to 3 go round one face, and 4 to 7 round the opposite one, with k + 4 joined to k.
// Outward is taken from the centre to each face's middle, which suits convex solids.
void MeshKit::Hexahedron(const std::array<Vec3, 8>& p) {
  Vec3 centre{0.0f};
  for (const Vec3& corner : p) centre += corner * 0.125f;
  const auto face = [&](int a, int b, int c, int d) {
    const auto i = [&](int k) { return p[static_cast<std::size_t>(k)]; };
    const Vec3 middle = (i(a) + i(b) + i(c) + i(d)) * 0.25f;
    Quad(i(a), i(b), i(c), i(d), middle - centre);
  };
  face(0, 1, 2, 3);
  face(4, 5, 6, 7);
  for (int k = 0; k < 4; ++k) face(k, (k + 1) % 4, 4 + (k + 1) % 4, 4 + k);
}

void MeshKit::Box(const Vec3& centre, const Vec3& size) {
  const Vec3 h = size * 0.5f;
  Hexahedron({centre + Vec3{-h.x, -h.y, -h.z}, centre + Vec3{h.x, -h.y, -h.z}, centre + Vec3{h.x, -h.y, h.z},
              centre + Vec3{-h.x, -h.y, h.z}, centre + Vec3{-h.x, h.y, -h.z}, centre + Vec3{h.x, h.y, -h.z},
              centre + Vec3{h.x, h.y, h.z}, centre + Vec3{-h.x, h.y, h.z}});
}

void MeshKit::Cylinder(const Vec3& base, float radius, float height, int segments) {
  Ring(base, 0.0f, radius, height, 0.0f, 2.0f * kPi, segments);
}

// Makes the top and the walls but no underside. With `inner` 0 it is a solid disc or a slice of
// one. `to` may be less than `from`. Each segment must span less than half a turn, or n0 + n1 no
// longer points out of the wall, so a whole ring needs at least 3.
void MeshKit::Ring(const Vec3& centre, float inner, float outer, float height, float from, float to,
                   int segments) {
  segments = std::max(segments, 1);
  // The small tolerance keeps rounding in a full turn from adding cut ends inside the ring.
  const bool whole = std::abs(to - from) >= 2.0f * kPi - 1e-4f;
  const float top = centre.y + height;
  const auto at = [&](float radius, float angle, float y) {
    return Vec3{centre.x + std::cos(angle) * radius, y, centre.z + std::sin(angle) * radius};
  };
  for (int s = 0; s < segments; ++s) {
    const float a0 = from + (to - from) * static_cast<float>(s) / static_cast<float>(segments);
    const float a1 = from + (to - from) * static_cast<float>(s + 1) / static_cast<float>(segments);
    // Top.
    if (inner > 0.0f) {
      Quad(at(inner, a0, top), at(outer, a0, top), at(outer, a1, top), at(inner, a1, top), kUp);
    } else {
      const std::uint32_t c = Add({centre.x, top, centre.z}, kUp);
      const std::uint32_t p0 = Add(at(outer, a0, top), kUp);
      const std::uint32_t p1 = Add(at(outer, a1, top), kUp);
      Triangle(c, p0, p1, kUp);
    }
    // Walls, with normals smooth around the ring.
    const auto wall = [&](float radius, float sign) {
      const Vec3 n0 = Vec3{std::cos(a0), 0.0f, std::sin(a0)} * sign;
      const Vec3 n1 = Vec3{std::cos(a1), 0.0f, std::sin(a1)} * sign;
      const std::uint32_t b0 = Add(at(radius, a0, centre.y), n0);
      const std::uint32_t b1 = Add(at(radius, a1, centre.y), n1);
      const std::uint32_t t1 = Add(at(radius, a1, top), n1);
      const std::uint32_t t0 = Add(at(radius, a0, top), n0);
      Triangle(b0, b1, t1, n0 + n1);
      Triangle(b0, t1, t0, n0 + n1);
    };
    wall(outer, 1.0f);
    if (inner > 0.0f) wall(inner, -1.0f);
  }
  if (!whole) {
    // The two cut ends.
    for (const float angle : {from, to}) {
      const Vec3 along{-std::sin(angle), 0.0f, std::cos(angle)};
      // Each end faces away from the swept part. From 0 to a quarter turn, `along` at the start is
      // +z, so that end faces -z; a sweep the other way flips both.
      const Vec3 outward =
          angle == from ? -along * std::copysign(1.0f, to - from) : along * std::copysign(1.0f, to - from);
      Quad(at(inner, angle, centre.y), at(outer, angle, centre.y), at(outer, angle, top),
           at(inner, angle, top), outward);
    }
  }
}

// `centre` isn't a corner of the mesh: it only tells which side of each wall is outside, so it
// must lie on the inner side of each edge. There is no bottom face.
void MeshKit::Prism(const std::vector<Vec2>& outline, Vec2 centre, float bottom, float top) {
  std::vector<Vec3> cap;
  for (const Vec2& p : outline) cap.push_back(Flat(p, top));
  Polygon(cap, kUp);
  const std::size_t count = outline.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Vec2 a = outline[i];
    const Vec2 b = outline[(i + 1) % count];
    const Vec2 middle = (a + b) * 0.5f;
    Quad(Flat(a, bottom), Flat(b, bottom), Flat(b, top), Flat(a, top), Flat(middle - centre, 0.0f));
  }
}

// Stacks one outline per profile point and joins neighbours with bands. The profile must run from
// the bottom up, since a falling one would turn the walls' normals inwards.
void MeshKit::Slab(const Vec3& centre, Vec2 half, float radius, int cornerSegments,
                   const std::vector<ProfilePoint>& profile, bool closeBottom) {
  if (profile.empty()) return;
  std::vector<std::vector<OutlinePoint>> rings;
  for (const ProfilePoint& point : profile) {
    const Vec2 inset{point.inset, point.inset};
    // Shrinking the radius by the same inset keeps the corners' centres in place, so the edge
    // stays evenly wide round them. Once the inset passes the radius, the corners are sharp.
    rings.push_back(RoundedRectangle(half - inset, std::max(radius - point.inset, 0.0f), cornerSegments));
  }
  const auto position = [&](std::size_t ring, std::size_t i) {
    return centre + Flat(rings[ring][i].at, profile[ring].y);
  };
  const std::size_t count = rings[0].size();
  for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
    const float dInset = profile[r + 1].inset - profile[r].inset;
    const float dY = profile[r + 1].y - profile[r].y;
    // A repeated profile point has no slope, and normalising its zero normal would give NaN.
    if (std::abs(dInset) < 1e-6f && std::abs(dY) < 1e-6f) continue;
    // Each band is flat across the profile and smooth around the outline.
    const auto normal = [&](std::size_t i) {
      // The slope turned a quarter: a rise of 0.02 with an inset of 0.02 gives a normal halfway
      // between out and up, a plain rise points straight out and a level step straight up.
      return glm::normalize(Flat(rings[r][i].out, 0.0f) * dY + kUp * dInset);
    };
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t j = (i + 1) % count;
      const Vec3 ni = normal(i);
      const Vec3 nj = normal(j);
      const std::uint32_t b0 = Add(position(r, i), ni);
      const std::uint32_t b1 = Add(position(r, j), nj);
      const std::uint32_t t1 = Add(position(r + 1, j), nj);
      const std::uint32_t t0 = Add(position(r + 1, i), ni);
      const Vec3 outward = ni + nj;
      Triangle(b0, b1, t1, outward);
      Triangle(b0, t1, t0, outward);
    }
  }
  std::vector<Vec3> cap;
  for (std::size_t i = 0; i < count; ++i) cap.push_back(position(rings.size() - 1, i));
  Polygon(cap, kUp);
  if (closeBottom) {
    std::vector<Vec3> bottom;
    for (std::size_t i = 0; i < count; ++i) bottom.push_back(position(0, i));
    Polygon(bottom, -kUp);
  }
}

// An open border with a top and two walls but no underside. Sharp corners give quads with
// coinciding points; Quad drops those without area.
void MeshKit::Frame(const Vec3& centre, Vec2 half, float radius, int cornerSegments, float width,
                    float bottom, float top) {
  const std::vector<OutlinePoint> outer = RoundedRectangle(half, radius, cornerSegments);
  const std::vector<OutlinePoint> inner =
      RoundedRectangle(half - Vec2{width, width}, std::max(radius - width, 0.0f), cornerSegments);
  const std::size_t count = outer.size();
  const auto at = [&](const OutlinePoint& p, float y) { return centre + Flat(p.at, y); };
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t j = (i + 1) % count;
    Quad(at(inner[i], top), at(outer[i], top), at(outer[j], top), at(inner[j], top), kUp);
    const Vec3 out = Flat(outer[i].out + outer[j].out, 0.0f);
    Quad(at(outer[i], bottom), at(outer[j], bottom), at(outer[j], top), at(outer[i], top), out);
    Quad(at(inner[i], bottom), at(inner[j], bottom), at(inner[j], top), at(inner[i], top), -out);
  }
}

void MeshKit::Append(const engine::Mesh& mesh, const engine::Mat4& transform) {
  // The inverse transpose keeps normals square to their surfaces under uneven scaling; the
  // transform must be invertible.
  const glm::mat3 normals = glm::inverseTranspose(glm::mat3(transform));
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  for (const engine::Vertex& vertex : mesh.Vertices()) {
    const Vec3 p = Vec3(transform * engine::Vec4(vertex.position, 1.0f));
    // The mesh's own texture coordinates are dropped, and the kit's mapping is applied to the
    // moved position.
    Add(p, glm::normalize(normals * vertex.normal));
  }
  // Windings are copied as they are, so a mirroring transform would turn the faces inside out.
  for (std::uint32_t index : mesh.Indices()) indices_.push_back(base + index);
}

std::shared_ptr<const engine::Mesh> MeshKit::Build() {
  auto mesh = std::make_shared<engine::Mesh>(std::move(vertices_), std::move(indices_));
  // A moved-from vector's contents are unspecified; clearing makes the kit ready for another mesh.
  // The mapping stays set.
  vertices_.clear();
  indices_.clear();
  return mesh;
}

std::shared_ptr<const engine::Texture> Picture(int width, int height,
                                               const std::function<engine::Vec4(int, int)>& colourAt) {
  std::vector<std::uint8_t> pixels;
  // Rows of a picture run from the top, v from the bottom: colourAt takes v's
  // row.
  for (int top = 0; top < height; ++top) {
    for (int column = 0; column < width; ++column) {
      // Clamping first keeps the byte conversion in range, and adding 0.5 rounds to nearest: 0.5
      // becomes 127.5, then 128, while 1.0 stays 255.
      const engine::Vec4 c =
          glm::clamp(colourAt(column, height - 1 - top), engine::Vec4{0.0f}, engine::Vec4{1.0f}) * 255.0f;
      pixels.insert(pixels.end(),
                    {static_cast<std::uint8_t>(c.r + 0.5f), static_cast<std::uint8_t>(c.g + 0.5f),
                     static_cast<std::uint8_t>(c.b + 0.5f), static_cast<std::uint8_t>(c.a + 0.5f)});
    }
  }
  return std::make_shared<const engine::Texture>(width, height, std::move(pixels));
}

}  // namespace tilepath
