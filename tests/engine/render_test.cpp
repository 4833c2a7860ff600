/*
 * Checks the parts of rendering that need no graphics device: generated meshes, texture pixels,
 * and the geometry of cameras and lights. Meshes are built from a table of shapes and tested for
 * winding, normals and extent. Textures come from raw bytes, image files or a drawing function,
 * and are compared byte by byte. Camera and light tests open small scenes on a headless platform
 * with a 540 x 960 screen and compare positions with values worked out by hand.
 */
#include "engine/render.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"

namespace engine {
namespace {

constexpr float kTolerance = 1e-3f;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// --- meshes ---

struct MeshCase {
  const char* name;
  // A function, so that the mesh is built inside the test and not while the suite is being
  // registered.
  std::function<std::shared_ptr<const Mesh>()> make;
  // The opposite corners of the box that the vertices must just fill.
  Vec3 min;
  Vec3 max;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const MeshCase& c, std::ostream* out) { *out << c.name; }

class MeshShapes : public ::testing::TestWithParam<MeshCase> {};

// Front faces are clockwise seen from outside in the left-handed scene, which
// is what the renderer culls by: (b - a) x (c - a) must point outwards, along
// the vertex normals. A wrong winding shows the inside of every shape.
TEST_P(MeshShapes, TrianglesFaceOutwardsWithUnitNormalsAndTheExpectedExtent) {
  const MeshCase& c = GetParam();
  const std::shared_ptr<const Mesh> mesh = c.make();
  const auto& v = mesh->Vertices();
  const auto& idx = mesh->Indices();
  // Without this an empty mesh would pass, as the loop below would check nothing.
  ASSERT_FALSE(idx.empty());
  ASSERT_EQ(idx.size() % 3, 0u);
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    // Indexing a vector is unchecked, so all three indices are tested before they are used.
    ASSERT_LT(idx[t], v.size());
    ASSERT_LT(idx[t + 1], v.size());
    ASSERT_LT(idx[t + 2], v.size());
    const Vertex& a = v[idx[t]];
    const Vertex& b = v[idx[t + 1]];
    const Vertex& d = v[idx[t + 2]];
    const Vec3 cross = glm::cross(b.position - a.position, d.position - a.position);
    // The cross product is twice the triangle's area long; near zero, its direction would mean
    // nothing.
    ASSERT_GT(glm::length(cross), 1e-7f) << c.name << ": triangle " << t / 3 << " has no area";
    // The sum is not scaled to unit length, since the sign of the dot product is all that counts.
    const Vec3 normal = a.normal + b.normal + d.normal;
    ASSERT_GT(glm::dot(cross, normal), 0.0f) << c.name << ": triangle " << t / 3 << " faces inwards";
  }
  // Starts inside out, so that the first vertex replaces both corners.
  Vec3 lo{1e9f}, hi{-1e9f};
  for (const Vertex& vertex : v) {
    ASSERT_NEAR(glm::length(vertex.normal), 1.0f, kTolerance) << c.name;
    ASSERT_GE(vertex.uv.x, 0.0f);
    ASSERT_LE(vertex.uv.x, 1.0f);
    ASSERT_GE(vertex.uv.y, 0.0f);
    ASSERT_LE(vertex.uv.y, 1.0f);
    lo = glm::min(lo, vertex.position);
    hi = glm::max(hi, vertex.position);
  }
  ExpectNear(lo, c.min, kTolerance, std::string(c.name) + " min");
  ExpectNear(hi, c.max, kTolerance, std::string(c.name) + " max");
}

// Shapes are centred on the origin, so a box of 2 x 4 x 6 reaches from -1, -2, -3 to 1, 2, 3. The
// three-sided cylinder has corners at 0, 120 and 240 degrees: x runs from cos 120 = -0.5 to 1, and
// z to sin 120 = 0.866 either way. Such coarse shapes show the extent that few segments really
// give.
INSTANTIATE_TEST_SUITE_P(
    Render, MeshShapes,
    ::testing::Values(
        MeshCase{"box",
                 [] {
                   return Mesh::Box({2.0f, 4.0f, 6.0f});
                 },
                 {-1, -2, -3},
                 {1, 2, 3}},
        MeshCase{"plane",
                 [] {
                   return Mesh::Plane({4.0f, 2.0f});
                 },
                 {-2, 0, -1},
                 {2, 0, 1}},
        MeshCase{
            "cylinder", [] { return Mesh::Cylinder(0.5f, 2.0f, 16); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        MeshCase{"thin cylinder",
                 [] { return Mesh::Cylinder(1.0f, 0.1f, 3); },
                 {-0.5f, -0.05f, -0.866f},
                 {1.0f, 0.05f, 0.866f}},
        MeshCase{
            "sphere", [] { return Mesh::Sphere(1.5f, 12, 24); }, {-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}},
        MeshCase{"coarse sphere", [] { return Mesh::Sphere(1.0f, 2, 4); }, {-1, -1, -1}, {1, 1, 1}}),
    [](const ::testing::TestParamInfo<MeshCase>& info) {
      // GoogleTest does not accept spaces in parameter names, so "thin cylinder" becomes
      // "thin_cylinder".
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

// An id stands for the instance and not its content: equal boxes and equal textures still differ,
// and a texture does not share an id with a mesh.
TEST(Render, MeshesAndTexturesHaveDistinctIds) {
  const auto a = Mesh::Box(Vec3{1.0f});
  const auto b = Mesh::Box(Vec3{1.0f});
  EXPECT_NE(a->Id(), b->Id());
  const Texture t1(1, 1, {1, 2, 3, 4});
  const Texture t2(1, 1, {1, 2, 3, 4});
  EXPECT_NE(t1.Id(), t2.Id());
  EXPECT_NE(t1.Id(), a->Id());
}

// --- textures ---

class TextureFiles : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side from using each other's files.
  std::string Path(const std::string& name) const {
    return ::testing::TempDir() + "render_test_" + std::to_string(::getpid()) + "_" + name;
  }
  // Runs after a failed assertion too. A path whose file was not made does no harm, as the result
  // of remove is ignored.
  void TearDown() override {
    for (const std::string& path : made_) std::remove(path.c_str());
  }
  // Binary mode and an explicit length put the bytes on disk unchanged, with no newline
  // translation.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Path(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    made_.push_back(path);
    return path;
  }
  // Files to delete after the test. One written by other means than Write has to be added by hand.
  std::vector<std::string> made_;
};

TEST_F(TextureFiles, LoadsAPngAsRgbaRowsFromTheTop) {
  // 2x2 RGB: red, green / blue, white.
  const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const std::string path = Path("tiny.png");
  // Recorded before the write, so that the file is removed even if the assertion below ends the
  // test.
  made_.push_back(path);
  // Three channels, and a stride of 6 bytes: two pixels of 3 bytes with no padding.
  ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 3, rgb, 6));
  std::string error;
  const auto texture = Texture::Load(path, error);
  ASSERT_TRUE(texture) << error;
  EXPECT_EQ(texture->Width(), 2);
  EXPECT_EQ(texture->Height(), 2);
  // The file has no alpha, so loading fills it with 255.
  const std::vector<std::uint8_t> expected = {255, 0, 0,   255, 0,   255, 0,   255,
                                              0,   0, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(texture->Pixels(), expected);
}

TEST_F(TextureFiles, UnreadableImagesGiveAnErrorNamingTheFile) {
  // One file that does not exist, one with a PNG signature and nonsense after it, and one with no
  // bytes at all.
  const std::string cases[] = {Path("missing.png"), Write("broken.png", "\x89PNG\r\n\x1a\n not really"),
                               Write("empty.png", "")};
  for (const std::string& path : cases) {
    std::string error;
    EXPECT_EQ(Texture::Load(path, error), nullptr) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

// A mipmap level is half the size (at least 1) and each texel the rounded
// mean of the 2 x 2 it covers; at an odd edge the last row or column counts
// twice instead of reading past the picture.
TEST(Render, HalvingAPictureAveragesEachTwoByTwo) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<std::uint8_t> red;  // one channel; green, blue and alpha follow it
    int halfWidth, halfHeight;
    std::vector<std::uint8_t> halfRed;
  };
  // Worked by hand: 0 + 100 + 200 + 255 = 555, a quarter of which is 138.75, rounded to 139. In
  // the single column both samples count twice, so 10 and 20 give 15. A width of 3 halves to 1,
  // and that texel covers 10 and 30 but not 250.
  const std::vector<Case> cases = {
      {"2x2 to 1x1", 2, 2, {0, 100, 200, 255}, 1, 1, {139}},
      {"4x2 to 2x1", 4, 2, {0, 0, 10, 20, 0, 0, 30, 40}, 2, 1, {0, 25}},
      {"1x4 to 1x2, the column repeated", 1, 4, {10, 20, 200, 100}, 1, 2, {15, 150}},
      {"3x1 to 1x1, the odd column left to coarser levels", 3, 1, {10, 30, 250}, 1, 1, {20}},
      {"1x1 stays 1x1", 1, 1, {77}, 1, 1, {77}},
  };
  for (const Case& c : cases) {
    // Green runs opposite to red and alpha is constant, so mixed-up channels would show.
    std::vector<std::uint8_t> rgba;
    for (const std::uint8_t v : c.red)
      rgba.insert(rgba.end(), {v, static_cast<std::uint8_t>(255 - v), v, 255});
    const std::vector<std::uint8_t> half = HalveRgba(rgba, c.width, c.height);
    ASSERT_EQ(half.size(), static_cast<std::size_t>(c.halfWidth * c.halfHeight * 4)) << c.name;
    for (std::size_t i = 0; i < c.halfRed.size(); ++i) {
      EXPECT_EQ(half[i * 4], c.halfRed[i]) << c.name << ", texel " << i;
      // One step of slack: a mean of 2.5 may round up to 3 in red while its counterpart 252.5
      // rounds up to 253, not 252.
      EXPECT_NEAR(half[i * 4 + 1], 255 - c.halfRed[i], 1) << c.name << ", texel " << i;
      EXPECT_EQ(half[i * 4 + 3], 255) << c.name;
    }
  }
}

TEST(Render, TextureWithTooFewBytesIsPaddedToWholeRows) {
  // A 3 x 2 picture takes 24 bytes; the 21 not given become zero.
  const Texture texture(3, 2, {9, 9, 9});
  EXPECT_EQ(texture.Pixels().size(), 3u * 2u * 4u);
  EXPECT_EQ(texture.Pixels()[0], 9);
  EXPECT_EQ(texture.Pixels().back(), 0);
}

TEST(Render, ATextureDrawnByCodeIsDrawnOnceWhenItsPixelsAreFirstAskedFor) {
  int draws = 0;
  const auto made = Texture::DrawnOnFirstUse(2, 1, [&draws] {
    ++draws;
    return std::vector<std::uint8_t>{1, 2, 3, 4, 5};  // short: padded like any other
  });
  const Texture& texture = *made;
  EXPECT_EQ(texture.Width(), 2);
  EXPECT_EQ(texture.Height(), 1);
  EXPECT_EQ(draws, 0) << "nothing drawn before something asks";
  // The first call draws and pads five bytes to the eight that 2 x 1 needs. The next call must
  // reuse them, which leaves the count at one.
  EXPECT_EQ(texture.Pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));
  EXPECT_EQ(texture.Pixels().size(), 8u);
  EXPECT_EQ(draws, 1);
}

// --- camera and light ---

class CameraTest : public ::testing::Test {
 protected:
  // The screen's centre is (270, 480), the point that many of the expected values below rest on.
  CameraTest() : platform_(IVec2{540, 960}), engine_(platform_) {}

  // A scene with one camera at `position`, turned by `rotation`.
  Camera& Open(const Vec3& position, const Quat& rotation) {
    Camera* camera = nullptr;
    engine_.OpenScene("camera", [&](Scene& scene) {
      Object& object = scene.CreateObject("Camera");
      object.SetLocalPosition(position);
      object.SetLocalRotation(rotation);
      camera = &object.AddComponent<Camera>();
    });
    return *camera;
  }

  // Declared before the engine, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  HeadlessPlatform platform_;
  Engine engine_;
};

struct Pose {
  Vec3 position;
  Vec3 euler;
  bool orthographic;
};

TEST_F(CameraTest, ScreenToWorldAndBackIsTheSamePoint) {
  const Pose poses[] = {
      {{0, 0, 0}, {0, 0, 0}, false},  {{1, 12, -6.5f}, {60, 0, 0}, false}, {{-3, 2, 5}, {20, 135, 10}, false},
      {{0, 10, 0}, {90, 0, 0}, true}, {{2, 3, -4}, {30, -45, 0}, true},
  };
  // Pixels in x and y, and the distance in front of the camera in z. Two opposite corners are
  // included, and the distances vary because perspective scales with them.
  const Vec3 screens[] = {{270, 480, 5}, {0, 0, 1}, {540, 960, 20}, {100, 800, 0.5f}, {500, 30, 150}};
  for (const Pose& pose : poses) {
    Camera& camera = Open(pose.position, Euler(pose.euler));
    camera.orthographic = pose.orthographic;
    for (const Vec3& screen : screens) {
      const Vec3 world = camera.ScreenToWorldPoint(screen);
      const Vec3 back = camera.WorldToScreenPoint(world);
      // A twentieth of a pixel, looser than kTolerance, because rounding errors grow with
      // coordinates in the hundreds.
      ExpectNear(back, screen, 0.05f,
                 "pose (" + std::to_string(pose.euler.x) + ", " + std::to_string(pose.euler.y) +
                     ") screen (" + std::to_string(screen.x) + ", " + std::to_string(screen.y) + ")");
    }
  }
}

TEST_F(CameraTest, CentreOfTheScreenLiesOnTheForwardAxis) {
  for (const bool orthographic : {false, true}) {
    const Quat rotation = Euler(35, -70, 0);
    Camera& camera = Open({4, 5, 6}, rotation);
    camera.orthographic = orthographic;
    const Vec3 forward = rotation * Vec3{0, 0, 1};
    // Neither the field of view nor the orthographic size moves the centre, so both projections
    // share the same expected point.
    ExpectNear(camera.ScreenToWorldPoint({270, 480, 7}), Vec3{4, 5, 6} + forward * 7.0f, kTolerance,
               orthographic ? "orthographic" : "perspective");
    ExpectNear(camera.WorldToScreenPoint(Vec3{4, 5, 6} + forward * 3.0f), {270, 480, 3}, kTolerance,
               orthographic ? "orthographic" : "perspective");
  }
}

// The scene is left-handed with x to the right: a point to the camera's right
// is on the right of the screen, one above it higher up, and z is the
// distance in front (negative behind).
TEST_F(CameraTest, ScreenAxesFollowTheCamerasRightAndUp) {
  Camera& camera = Open({0, 0, 0}, kIdentity);
  const Vec3 right = camera.WorldToScreenPoint({1, 0, 5});
  const Vec3 up = camera.WorldToScreenPoint({0, 1, 5});
  EXPECT_GT(right.x, 270.0f);
  EXPECT_NEAR(right.y, 480.0f, kTolerance);
  // Screen y grows upwards from the bottom edge, unlike the rows of a picture.
  EXPECT_GT(up.y, 480.0f);
  EXPECT_NEAR(up.x, 270.0f, kTolerance);
  EXPECT_NEAR(right.z, 5.0f, kTolerance);
  EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, -2}).z, -2.0f, kTolerance);

  // Turned to look down at the ground, the screen's top is the scene's +z.
  Camera& down = Open({0, 10, 0}, Euler(90, 0, 0));
  // Pitched by 90 degrees, the camera looks along -y and its own up axis becomes +z, while its
  // right stays +x.
  EXPECT_GT(down.WorldToScreenPoint({0, 0, 1}).y, 480.0f);
  EXPECT_GT(down.WorldToScreenPoint({1, 0, 0}).x, 270.0f);
}

TEST_F(CameraTest, PerspectiveEdgesFollowTheFieldOfView) {
  Camera& camera = Open({0, 0, 0}, kIdentity);
  // The angle spans the view's height; the width follows from the screen's shape, 4 * 540 / 960 =
  // 2.25 at distance 4.
  camera.fieldOfView = 90.0f;
  // Half the view height at distance d is d * tan(45 deg) = d.
  ExpectNear(camera.ScreenToWorldPoint({270, 960, 4}), {0, 4, 4}, kTolerance, "top edge");
  ExpectNear(camera.ScreenToWorldPoint({540, 480, 4}), {4 * 540.0f / 960.0f, 0, 4}, kTolerance, "right edge");
  camera.orthographic = true;
  // Half the view's height in scene units, so the bottom edge lies at -3 whatever the distance.
  camera.orthographicSize = 3.0f;
  ExpectNear(camera.ScreenToWorldPoint({270, 0, 4}), {0, -3, 4}, kTolerance, "orthographic bottom edge");
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraOfAnActiveObject) {
  Camera* second = nullptr;
  Camera* third = nullptr;
  engine_.OpenScene("cameras", [&](Scene& scene) {
    Object& off = scene.CreateObject("Disabled");
    off.AddComponent<Camera>().SetEnabled(false);
    Object& hidden = scene.CreateObject("Hidden parent");
    hidden.SetActive(false);
    // This camera is enabled and its own object was not switched off, but the inactive parent
    // rules it out.
    scene.CreateObject("Child", &hidden).AddComponent<Camera>();
    second = &scene.CreateObject("Second").AddComponent<Camera>();
    third = &scene.CreateObject("Third").AddComponent<Camera>();
  });
  EXPECT_EQ(Camera::Main(), second);
  // The choice follows later changes: disabling a component and switching off an object both pass
  // the role on, and null remains when no camera is left.
  second->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), third);
  third->GetObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, LightTravelsAlongItsObjectsForwardAxis) {
  Light* light = nullptr;
  engine_.OpenScene("light", [&](Scene& scene) {
    Object& object = scene.CreateObject("Light");
    object.SetLocalRotation(Euler(90, 0, 0));
    light = &object.AddComponent<Light>();
  });
  ASSERT_EQ(Light::Main(), light);
  ExpectNear(light->Direction(), {0, -1, 0}, kTolerance, "pointing down");
  // The direction is the way the light travels, not the way to its source, and it follows a
  // rotation made after the scene opened.
  light->GetObject().SetLocalRotation(Euler(0, 90, 0));
  ExpectNear(light->Direction(), {1, 0, 0}, kTolerance, "turned right");
  light->SetEnabled(false);
  EXPECT_EQ(Light::Main(), nullptr);
}

}  // namespace
}  // namespace engine
