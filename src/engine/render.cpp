/*
 * Builds the geometry and pixels that a renderer reads, and converts points between the screen and
 * the scene. The shape functions collect vertices and triangles in a builder, which hands both
 * arrays to a mesh as its last step. A texture either gets its pixels when made or holds a
 * function that the first request for pixels runs; both ways end with exactly width x height x 4
 * bytes. The camera works from its object's position and rotation, and its point conversions also
 * ask the current engine for the screen size, so they need a running engine, while the two Main
 * lookups return nullptr without one.
 */
#include "engine/render.hpp"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "engine/engine.hpp"

namespace engine {

namespace {

// Meshes and textures share this one counter, so an id given to a mesh is not given to a texture
// either. Counting starts at 1, which leaves 0 unused. Relaxed order is enough because only the
// uniqueness of the number matters; no other data is published through it.
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Builds meshes whose triangles run clockwise when seen from outside (front
// faces in the left-handed scene): for a triangle a, b, c the cross product
// (b - a) x (c - a) points along the outward normal.
class MeshBuilder {
 public:
  // The returned index is what Triangle and Quad expect. Equal vertices are not merged, so faces
  // that meet at an edge can keep their own normals and uv.
  std::uint32_t Add(const Vec3& position, const Vec3& normal, const Vec2& uv) {
    vertices_.push_back({position, normal, uv});
    return static_cast<std::uint32_t>(vertices_.size() - 1);
  }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices_.insert(indices_.end(), {a, b, c});
  }
  // A quad from its corners as seen from outside: bottom left, bottom right,
  // top right, top left.
  void Quad(std::uint32_t bl, std::uint32_t br, std::uint32_t tr, std::uint32_t tl) {
    // Both halves share the diagonal from bl to tr and keep the clockwise order. For a front face
    // with up +y and right +x, up x (right + up) gives -z, the outward normal.
    Triangle(bl, tl, tr);
    Triangle(bl, tr, br);
  }
  // A flat rectangle facing `normal`, centred on `centre`, spanning
  // `halfRight` and `halfUp` (seen from outside, right and up).
  void Face(const Vec3& centre, const Vec3& normal, const Vec3& halfRight, const Vec3& halfUp) {
    const std::uint32_t bl = Add(centre - halfRight - halfUp, normal, {0.0f, 0.0f});
    const std::uint32_t br = Add(centre + halfRight - halfUp, normal, {1.0f, 0.0f});
    const std::uint32_t tr = Add(centre + halfRight + halfUp, normal, {1.0f, 1.0f});
    const std::uint32_t tl = Add(centre - halfRight + halfUp, normal, {0.0f, 1.0f});
    Quad(bl, br, tr, tl);
  }
  // Moves both arrays out, so it has to be the last call on a builder.
  std::shared_ptr<const Mesh> Build() {
    return std::make_shared<Mesh>(std::move(vertices_), std::move(indices_));
  }

 private:
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

// Seen from outside a face with `normal` and with `up` pointing up, this is
// the direction to the right (x right, y up, z forward).
Vec3 RightOf(const Vec3& normal, const Vec3& up) { return glm::cross(normal, up); }

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

}  // namespace

// --- Mesh ---

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)), id_(NextId()) {}

std::shared_ptr<const Mesh> Mesh::Box(const Vec3& size) {
  const Vec3 h = size * 0.5f;
  MeshBuilder b;
  struct FaceAxes {
    Vec3 normal;
    Vec3 up;
  };
  const FaceAxes faces[] = {
      {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},   // front, back
      {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},   // left, right
      {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}},  // top, bottom
  };
  for (const FaceAxes& f : faces) {
    const Vec3 right = RightOf(f.normal, f.up);
    // The products are per component, which works because each axis has a single non-zero entry.
    // With size (2, 4, 6), h is (1, 2, 3): the front face gets centre (0, 0, -3), half right (1,
    // 0, 0) and half up (0, 2, 0).
    b.Face(f.normal * h, f.normal, right * h, f.up * h);
  }
  return b.Build();
}

std::shared_ptr<const Mesh> Mesh::Plane(const Vec2& size) {
  MeshBuilder b;
  b.Face(Vec3{0.0f}, {0, 1, 0}, {size.x * 0.5f, 0, 0}, {0, 0, size.y * 0.5f});
  return b.Build();
}

std::shared_ptr<const Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  // Fewer than three sides enclose no volume, and 0 would divide by zero below.
  if (segments < 3) segments = 3;
  MeshBuilder b;
  const float half = height * 0.5f;
  // Side: a seam at +x, angles growing towards +z, which is to the right when
  // seen from outside.
  std::vector<std::uint32_t> bottom, top;
  // Runs one step past the last side: the vertices at the seam exist twice, with u = 0 and u = 1.
  // Sharing them would squeeze the whole texture backwards into the last side. 24 segments give 25
  // columns.
  for (int i = 0; i <= segments; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    const float a = u * kTau;
    const Vec3 n{std::cos(a), 0.0f, std::sin(a)};
    bottom.push_back(b.Add(n * radius + Vec3{0, -half, 0}, n, {u, 0.0f}));
    top.push_back(b.Add(n * radius + Vec3{0, half, 0}, n, {u, 1.0f}));
  }
  for (int i = 0; i < segments; ++i) {
    const auto s = static_cast<std::size_t>(i);
    b.Quad(bottom[s], bottom[s + 1], top[s + 1], top[s]);
  }
  // Caps. Seen from above the angles grow anticlockwise, seen from below
  // clockwise.
  for (const float side : {1.0f, -1.0f}) {
    const Vec3 n{0.0f, side, 0.0f};
    // The caps need vertices of their own, since the side's normals point outwards and these point
    // along y.
    const std::uint32_t centre = b.Add({0.0f, half * side, 0.0f}, n, {0.5f, 0.5f});
    std::vector<std::uint32_t> ring;
    for (int i = 0; i <= segments; ++i) {
      const float a = static_cast<float>(i) / static_cast<float>(segments) * kTau;
      const float c = std::cos(a);
      const float s = std::sin(a);
      // Multiplying by side mirrors u on the bottom cap, where +x lies to the left for someone
      // looking up at it with +z upwards. The picture therefore reads the same way round on both
      // caps.
      ring.push_back(
          b.Add({c * radius, half * side, s * radius}, n, {0.5f + 0.5f * c * side, 0.5f + 0.5f * s}));
    }
    for (int i = 0; i < segments; ++i) {
      const auto s = static_cast<std::size_t>(i);
      if (side > 0.0f) {
        b.Triangle(centre, ring[s + 1], ring[s]);
      } else {
        b.Triangle(centre, ring[s], ring[s + 1]);
      }
    }
  }
  return b.Build();
}

std::shared_ptr<const Mesh> Mesh::Sphere(float radius, int rings, int segments) {
  // With a single ring both pole tests below would drop their triangle, leaving a mesh with no
  // triangles.
  if (rings < 2) rings = 2;
  if (segments < 3) segments = 3;
  MeshBuilder b;
  const auto columns = static_cast<std::size_t>(segments + 1);
  // Ring 0 is the top pole, ring `rings` the bottom one.
  for (int j = 0; j <= rings; ++j) {
    const float v = static_cast<float>(j) / static_cast<float>(rings);
    const float polar = v * std::numbers::pi_v<float>;
    for (int i = 0; i <= segments; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      const float a = u * kTau;
      const Vec3 n{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
      // The index returned here is ignored: the lookup below recomputes it as row * columns +
      // column, so this must stay the only Add, row by row. With 24 segments a row has 25
      // vertices, and row 1 starts at index 25.
      b.Add(n * radius, n, {u, 1.0f - v});
    }
  }
  for (int j = 0; j < rings; ++j) {
    for (int i = 0; i < segments; ++i) {
      const auto at = [&](int row, int column) {
        return static_cast<std::uint32_t>(static_cast<std::size_t>(row) * columns +
                                          static_cast<std::size_t>(column));
      };
      const std::uint32_t tl = at(j, i), tr = at(j, i + 1), bl = at(j + 1, i), br = at(j + 1, i + 1);
      // The triangles that touch a pole would have no area: leave them out.
      if (j > 0) b.Triangle(bl, tl, tr);
      // The top row keeps only this triangle and the bottom row only the other one. 12 rings and
      // 24 segments make 24 * (1 + 10 * 2 + 1) = 528 triangles.
      if (j < rings - 1) b.Triangle(bl, tr, br);
    }
  }
  return b.Build();
}

// --- Texture ---

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rgba_(std::move(rgba)), id_(NextId()) {
  // Short input is padded with transparent black and long input is cut. The clamped members are
  // used, as a negative parameter would turn into a huge size_t.
  rgba_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u, 0);
}

std::shared_ptr<const Texture> Texture::DrawnOnFirstUse(int width, int height,
                                                        std::function<std::vector<std::uint8_t>()> draw) {
  // Made empty, then given its size: the constructor would fill in pixels
  // that the drawing replaces.
  auto texture = std::make_shared<Texture>(0, 0, std::vector<std::uint8_t>());
  // Width and height are right from the start, so they can be read without causing the drawing.
  texture->width_ = std::max(width, 0);
  texture->height_ = std::max(height, 0);
  texture->draw_ = std::move(draw);
  return texture;
}

// Const to callers, yet the first call fills the mutable members. Later calls return the same
// vector unchanged, and the reference lasts as long as the texture.
const std::vector<std::uint8_t>& Texture::Pixels() const {
  if (draw_) {
    // Moved out and cleared: a moved-from function is not sure to be empty.
    const auto draw = std::move(draw_);
    // Cleared before the drawing runs, so a nested call does not start it again; it would see the
    // pixels still empty, though PixelsMade() already says true.
    draw_ = nullptr;
    rgba_ = draw();
    rgba_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u, 0);
  }
  return rgba_;
}

std::shared_ptr<const Texture> Texture::Load(const std::string& path, std::string& error) {
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 makes stb_image deliver RGBA whatever the file holds; `channels` receives the
  // file's own count and is not used further.
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    error = "cannot read image " + path + ": " + (reason ? reason : "unknown error");
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
  // Copied because stb_image's buffer has to go back through stbi_image_free, which a vector would
  // not call.
  std::vector<std::uint8_t> rgba(pixels, pixels + bytes);
  stbi_image_free(pixels);
  return std::make_shared<Texture>(width, height, std::move(rgba));
}

// Needs both sides to be at least 1 and `rgba` to hold width * height * 4 bytes. Channels are
// averaged separately as stored, without weighting colour by alpha.
std::vector<std::uint8_t> HalveRgba(const std::vector<std::uint8_t>& rgba, int width, int height) {
  const int w = std::max(1, width / 2);
  const int h = std::max(1, height / 2);
  std::vector<std::uint8_t> half(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  const auto at = [&](int x, int y, int channel) {
    // The clamp takes effect only where a side is 1 pixel long: a 1 x 4 picture becomes 1 x 2, and
    // column 1 reads column 0 again.
    const auto index = (static_cast<std::size_t>(std::min(y, height - 1)) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(std::min(x, width - 1))) *
                           4u +
                       static_cast<std::size_t>(channel);
    return static_cast<unsigned>(rgba[index]);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        const unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                             at(2 * x + 1, 2 * y + 1, c);
        // Adding 2 rounds to nearest: 0, 0, 1, 1 sums to 2 and gives 1 rather than 0. The largest
        // sum, 1020, gives 255, so the cast loses nothing.
        half[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4u +
             static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2u) / 4u);
      }
    }
  }
  return half;
}

// --- Camera ---

namespace {
// A screen without height counts as square, which avoids a division by zero.
float AspectOf(IVec2 size) {
  return size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
}
}  // namespace

// Searches anew on each call, so enabling or disabling a camera shows at the next call. With
// several enabled, the order of FindComponents decides.
Camera* Camera::Main() {
  if (!Engine::HasCurrent()) return nullptr;
  for (Camera* camera : Engine::Current().FindComponents<Camera>()) {
    if (camera->Enabled()) return camera;
  }
  return nullptr;
}

Mat4 Camera::View() const {
  const Object& object = GetObject();
  const Vec3 eye = object.Position();
  const Quat rotation = object.Rotation();
  return glm::lookAtLH(eye, eye + rotation * Vec3{0, 0, 1}, rotation * Vec3{0, 1, 0});
}

// Both forms map depth to -1..1, OpenGL's clip range. The vertical extent is fixed and the aspect
// sets the width: an orthographic size of 5 at aspect 1.6 shows 16 x 10 units.
Mat4 Camera::Projection(float aspect) const {
  if (orthographic) {
    const float h = orthographicSize;
    return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const IVec2 size = Engine::Current().ScreenSize();
  const float aspect = AspectOf(size);
  // Maps pixels to -1..1 across the screen: x = 600 of 800 gives 0.5. A screen without extent
  // yields the centre.
  const float nx = size.x > 0 ? screen.x / static_cast<float>(size.x) * 2.0f - 1.0f : 0.0f;
  const float ny = size.y > 0 ? screen.y / static_cast<float>(size.y) * 2.0f - 1.0f : 0.0f;
  // The point in the camera's own frame (x right, y up, z forward).
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect, ny * orthographicSize, screen.z};
  } else {
    // Half the visible height at depth z: 60 degrees and z = 10 give about 5.77. At z = 0 it is 0,
    // so every pixel maps to the camera's own position.
    const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f) * screen.z;
    local = {nx * halfHeight * aspect, ny * halfHeight, screen.z};
  }
  const Object& object = GetObject();
  return object.Position() + object.Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const IVec2 size = Engine::Current().ScreenSize();
  const Vec4 view = View() * Vec4{world, 1.0f};
  const Vec4 clip = Projection(AspectOf(size)) * view;
  // In perspective w equals the depth in front of the camera, so a point level with it would
  // divide by zero. Behind the camera w is negative and x and y come out mirrored; callers have to
  // check the returned z.
  const float w = clip.w != 0.0f ? clip.w : 1e-6f;
  const float nx = clip.x / w;
  const float ny = clip.y / w;
  // Returns the view depth, not the clip depth, so that the result can be passed back to
  // ScreenToWorldPoint.
  return {(nx * 0.5f + 0.5f) * static_cast<float>(size.x), (ny * 0.5f + 0.5f) * static_cast<float>(size.y),
          view.z};
}

// --- Light ---

Vec3 Light::Direction() const { return glm::normalize(GetObject().Rotation() * Vec3{0, 0, 1}); }

// Follows the same rule as Camera::Main: the first enabled one found, and callers must handle
// nullptr.
Light* Light::Main() {
  if (!Engine::HasCurrent()) return nullptr;
  for (Light* light : Engine::Current().FindComponents<Light>()) {
    if (light->Enabled()) return light;
  }
  return nullptr;
}

}  // namespace engine
