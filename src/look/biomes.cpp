#include "look/biomes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "look/mesh_kit.hpp"

namespace tilepath {

namespace {

using engine::IVec2;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfTile = kTileSize * 0.5f;
constexpr Vec2 kTileHalf{kHalfTile, kHalfTile};

// --- block bases and second parts, built in a block's own frame ---

// Every world's block base: one slab a tile across, its corners rounded by
// `radius` in `corners` segments, its side drawn up through `profile`.
struct BaseSlab {
  float radius;
  int corners;
  std::vector<ProfilePoint> profile;
};

std::shared_ptr<const engine::Mesh> BaseMesh(const BaseSlab& slab) {
  MeshKit kit;
  kit.Slab({0, 0, 0}, kTileHalf, slab.radius, slab.corners, slab.profile);
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> MeadowActive() {
  // A soft inlay on the top.
  MeshKit kit;
  kit.Slab({0, 0, 0}, kTileHalf - Vec2{0.11f, 0.11f}, 0.07f, 4,
           {{0.0f, kTileTop - 0.005f}, {0.0f, 0.215f}, {0.012f, 0.228f}});
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> WindmillsActive() {
  // A raised rim round the top.
  MeshKit kit;
  kit.Frame({0, 0, 0}, kTileHalf - Vec2{0.03f, 0.03f}, 0.09f, 1, 0.07f, kTileTop - 0.01f, 0.232f);
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> QuarryActive() {
  // A second, smaller slab laid on top.
  MeshKit kit;
  kit.Slab({0, 0, 0}, kTileHalf - Vec2{0.09f, 0.09f}, 0.015f, 1,
           {{0.0f, kTileTop - 0.01f}, {0.0f, 0.215f}, {0.02f, 0.234f}});
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> MarshActive() {
  // A lily pad on the dome: a leaf with its notch, nothing like the
  // teleporters' rings.
  MeshKit kit;
  kit.Ring({0, kTileTop - 0.03f, 0}, 0.0f, 0.33f, 0.055f, kPi * 0.5f + 0.45f, kPi * 2.5f - 0.45f, 28);
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> RuinsActive() {
  // Four studs at the corners.
  MeshKit kit;
  for (const float x : {-1.0f, 1.0f}) {
    for (const float z : {-1.0f, 1.0f}) {
      const Vec2 at = Vec2{x, z} * (kHalfTile - 0.09f);
      kit.Slab({at.x, 0, at.y}, {0.06f, 0.06f}, 0.01f, 1,
               {{0.0f, kTileTop - 0.01f}, {0.0f, 0.222f}, {0.015f, 0.236f}});
    }
  }
  return kit.Build();
}

std::shared_ptr<const engine::Mesh> HarbourActive() {
  // Two steel straps round the crate.
  MeshKit kit;
  for (const float z : {-0.27f, 0.27f}) kit.Box({0.0f, 0.1175f, z}, {kTileSize + 0.02f, 0.235f, 0.07f});
  return kit.Build();
}

struct BlockMeshes {
  std::shared_ptr<const engine::Mesh> base;
  std::shared_ptr<const engine::Mesh> active;
};

const std::array<BlockMeshes, kBiomeCount>& SharedBlockMeshes() {
  static const std::array<BlockMeshes, kBiomeCount> meshes = [] {
    const std::array<BaseSlab, kBiomeCount> bases = {{
        // Meadow: a soft, well-rounded tile.
        {0.15f,
         4,
         {{0.02f, 0.0f},
          {0.0f, 0.03f},
          {0.0f, 0.13f},
          {0.015f, 0.175f},
          {0.045f, 0.195f},
          {0.07f, kTileTop}}},
        // Windmills: a crate with its corners cut off.
        {0.12f, 1, {{0.0f, 0.0f}, {0.0f, 0.17f}, {0.03f, kTileTop}}},
        // Quarry: dressed stone, straight sides, a sharp chamfer.
        {0.02f, 1, {{0.0f, 0.0f}, {0.0f, 0.15f}, {0.045f, 0.185f}, {0.045f, kTileTop}}},
        // Marsh: a round pad, domed.
        {0.32f,
         6,
         {{0.05f, 0.0f}, {0.0f, 0.06f}, {0.0f, 0.11f}, {0.03f, 0.16f}, {0.08f, 0.19f}, {0.13f, kTileTop}}},
        // Ruins: a carved plinth, with a foot, a shaft and a cornice.
        {0.01f,
         1,
         {{0.0f, 0.0f},
          {0.0f, 0.05f},
          {0.035f, 0.07f},
          {0.035f, 0.15f},
          {0.005f, 0.17f},
          {0.005f, 0.19f},
          {0.02f, kTileTop}}},
        // Harbour: a cargo crate, square, with a narrow bevel.
        {0.03f, 2, {{0.0f, 0.0f}, {0.0f, 0.185f}, {0.015f, kTileTop}}},
    }};
    const std::array<std::shared_ptr<const engine::Mesh> (*)(), kBiomeCount> actives = {
        MeadowActive, WindmillsActive, QuarryActive, MarshActive, RuinsActive, HarbourActive};
    std::array<BlockMeshes, kBiomeCount> made;
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = {BaseMesh(bases[i]), actives[i]()};
    return made;
  }();
  return meshes;
}

// --- board plates, centred on the board, top at 0 ---

struct Plate {
  Vec2 half;  // of the grid itself
  MeshKit kit;
  explicit Plate(IVec2 size) : half(Vec2(size) * 0.5f) {
    // Cell coordinates of the grid, so the plate's texture marks the cells.
    kit.SetTopUv(half);
  }
};

std::shared_ptr<const engine::Mesh> MeadowBoard(IVec2 size) {
  Plate plate(size);
  // An island: rounded, its grass edge rolling over, its earth tapering down.
  plate.kit.Slab({0, 0, 0}, plate.half + Vec2{0.2f, 0.2f}, 0.5f, 6,
                 {{0.45f, -0.7f}, {0.12f, -0.35f}, {0.0f, -0.12f}, {0.03f, -0.03f}, {0.1f, 0.0f}});
  return plate.kit.Build();
}

std::shared_ptr<const engine::Mesh> WindmillsBoard(IVec2 size) {
  Plate plate(size);
  // An octagonal field with a post on each cut corner.
  const Vec2 half = plate.half + Vec2{0.25f, 0.25f};
  plate.kit.Slab({0, 0, 0}, half, 0.6f, 1, {{0.0f, -0.4f}, {0.0f, -0.06f}, {0.06f, 0.0f}});
  for (const float x : {-1.0f, 1.0f}) {
    for (const float z : {-1.0f, 1.0f}) {
      const Vec2 at = (half - Vec2{0.25f, 0.25f}) * Vec2{x, z};
      plate.kit.Cylinder({at.x, -0.1f, at.y}, 0.07f, 0.5f, 10);
      plate.kit.Ring({at.x, 0.4f, at.y}, 0.0f, 0.1f, 0.06f, 0.0f, 2.0f * kPi, 10);
    }
  }
  return plate.kit.Build();
}

std::shared_ptr<const engine::Mesh> QuarryBoard(IVec2 size) {
  Plate plate(size);
  // Two terraces of cut stone.
  plate.kit.Slab({0, 0, 0}, plate.half + Vec2{0.55f, 0.55f}, 0.08f, 1,
                 {{0.0f, -0.75f}, {0.0f, -0.32f}, {0.04f, -0.28f}});
  plate.kit.Slab({0, 0, 0}, plate.half + Vec2{0.15f, 0.15f}, 0.05f, 1,
                 {{0.0f, -0.29f}, {0.0f, -0.04f}, {0.04f, 0.0f}});
  return plate.kit.Build();
}

std::shared_ptr<const engine::Mesh> MarshBoard(IVec2 size) {
  Plate plate(size);
  // Low and very round, sunk into the water.
  const Vec2 half = plate.half + Vec2{0.3f, 0.3f};
  plate.kit.Slab({0, 0, 0}, half, std::min({1.0f, half.x, half.y}), 8,
                 {{0.0f, -0.3f}, {0.0f, -0.08f}, {0.06f, -0.01f}, {0.12f, 0.0f}});
  return plate.kit.Build();
}

std::shared_ptr<const engine::Mesh> RuinsBoard(IVec2 size) {
  Plate plate(size);
  // A bed of mortar with one floor tile per cell, and broken columns at the
  // corners.
  const Vec2 half = plate.half + Vec2{0.2f, 0.2f};
  plate.kit.Slab({0, 0, 0}, half, 0.03f, 1, {{0.0f, -0.45f}, {0.0f, -0.07f}, {0.02f, -0.05f}});
  for (int x = 0; x < size.x; ++x) {
    for (int z = 0; z < size.y; ++z) {
      const Vec2 centre = Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(z) + 0.5f} - plate.half;
      plate.kit.Slab({centre.x, 0, centre.y}, {0.475f, 0.475f}, 0.02f, 1,
                     {{0.0f, -0.05f}, {0.0f, -0.015f}, {0.015f, 0.0f}});
    }
  }
  const float heights[] = {0.55f, 0.25f, 0.4f, 0.15f};
  int corner = 0;
  for (const float x : {-1.0f, 1.0f}) {
    for (const float z : {-1.0f, 1.0f}) {
      const Vec2 at = half * Vec2{x, z};
      plate.kit.Slab({at.x, 0, at.y}, {0.22f, 0.22f}, 0.02f, 1,
                     {{0.0f, -0.45f}, {0.0f, 0.02f}, {0.02f, 0.04f}});
      plate.kit.Cylinder({at.x, 0.04f, at.y}, 0.15f, heights[corner++], 12);
    }
  }
  return plate.kit.Build();
}

std::shared_ptr<const engine::Mesh> HarbourBoard(IVec2 size) {
  Plate plate(size);
  // A pier: planks running up the board on beams and piles.
  const Vec2 half = plate.half + Vec2{0.2f, 0.2f};
  constexpr float kPlank = 0.5f;
  const int planks = static_cast<int>(std::ceil(half.x * 2.0f / kPlank - 0.01f));
  const float width = half.x * 2.0f / static_cast<float>(planks);
  for (int i = 0; i < planks; ++i) {
    const float x = -half.x + width * (static_cast<float>(i) + 0.5f);
    // Neighbouring planks end a little apart, so the pier is not a plain slab.
    const float stagger = (i % 2 == 0) ? 0.0f : 0.08f;
    plate.kit.Slab({x, 0, stagger * 0.5f}, {width * 0.5f - 0.015f, half.y - stagger * 0.5f}, 0.02f, 1,
                   {{0.0f, -0.12f}, {0.0f, -0.015f}, {0.015f, 0.0f}});
  }
  for (const float z : {-half.y + 0.25f, half.y - 0.25f}) {
    plate.kit.Box({0.0f, -0.2f, z}, {half.x * 2.0f + 0.1f, 0.16f, 0.2f});
  }
  const int piles = std::max(2, static_cast<int>(std::round(half.x)) + 1);
  for (int i = 0; i < piles; ++i) {
    const float x =
        -half.x + 0.1f + (half.x * 2.0f - 0.2f) * static_cast<float>(i) / static_cast<float>(piles - 1);
    for (const float z : {-half.y + 0.25f, half.y - 0.25f}) {
      plate.kit.Cylinder({x, -2.0f, z}, 0.11f, 1.9f, 10);
    }
  }
  return plate.kit.Build();
}

std::shared_ptr<const engine::Mesh> BoardMesh(int index, IVec2 size) {
  switch (index) {
    case 0:
      return MeadowBoard(size);
    case 1:
      return WindmillsBoard(size);
    case 2:
      return QuarryBoard(size);
    case 3:
      return MarshBoard(size);
    case 4:
      return RuinsBoard(size);
    default:
      return HarbourBoard(size);
  }
}

constexpr Vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Each world's colours: plate, block, active, static block, road, background.
const std::array<BiomeColours, kBiomeCount> kColours = {{
    // meadow: grass under a blue sky, cream tiles, slate rocks
    {Rgb(0.42f, 0.66f, 0.33f), Rgb(0.95f, 0.88f, 0.70f), Rgb(0.99f, 0.80f, 0.42f), Rgb(0.40f, 0.41f, 0.46f),
     Rgb(1.0f, 1.0f, 1.0f), Rgb(0.60f, 0.79f, 0.92f)},
    // orchard: tilled earth, blossom-white crates with apple-red rims
    {Rgb(0.78f, 0.60f, 0.36f), Rgb(0.98f, 0.94f, 0.86f), Rgb(0.84f, 0.30f, 0.24f), Rgb(0.40f, 0.27f, 0.19f),
     Rgb(1.0f, 0.96f, 0.9f), Rgb(0.97f, 0.87f, 0.68f)},
    // quarry: grey stone, sandstone blocks, dark granite
    {Rgb(0.55f, 0.54f, 0.51f), Rgb(0.97f, 0.76f, 0.46f), Rgb(1.0f, 0.88f, 0.66f), Rgb(0.28f, 0.29f, 0.32f),
     Rgb(0.96f, 0.96f, 1.0f), Rgb(0.55f, 0.61f, 0.68f)},
    // marsh: dark moss in misty water, pale lily pads, grey-green stones
    {Rgb(0.22f, 0.38f, 0.31f), Rgb(0.84f, 0.93f, 0.70f), Rgb(0.96f, 0.62f, 0.74f), Rgb(0.52f, 0.57f, 0.50f),
     Rgb(0.94f, 1.0f, 0.96f), Rgb(0.40f, 0.50f, 0.50f)},
    // ruins: sandy floor at dusk, marble plinths, weathered stone
    {Rgb(0.80f, 0.70f, 0.50f), Rgb(0.96f, 0.95f, 0.91f), Rgb(0.78f, 0.43f, 0.28f), Rgb(0.42f, 0.37f, 0.33f),
     Rgb(1.0f, 0.94f, 0.86f), Rgb(0.84f, 0.60f, 0.47f)},
    // harbour: a wooden pier in deep water, yellow crates, iron
    {Rgb(0.56f, 0.43f, 0.31f), Rgb(0.98f, 0.79f, 0.28f), Rgb(0.72f, 0.76f, 0.80f), Rgb(0.27f, 0.31f, 0.37f),
     Rgb(0.95f, 0.96f, 1.0f), Rgb(0.13f, 0.27f, 0.40f)},
}};

// The last world's for any index beyond the others.
BiomeColours Colours(int index) {
  return kColours[static_cast<std::size_t>(index >= 0 && index < kBiomeCount ? index : kBiomeCount - 1)];
}

const char* Name(int index) {
  static const char* const names[kBiomeCount] = {"Meadow", "Windmills", "Quarry",
                                                 "Marsh",  "Ruins",     "Harbour"};
  return names[index];
}

// A small greyscale picture, one value per pixel.
std::shared_ptr<const engine::Texture> Greyscale(int size, const std::vector<float>& shades) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(shades.size() * 4);
  for (const float shade : shades) {
    const auto value = static_cast<std::uint8_t>(std::clamp(shade, 0.0f, 1.0f) * 255.0f + 0.5f);
    pixels.insert(pixels.end(), {value, value, value, 255});
  }
  return std::make_shared<const engine::Texture>(size, size, std::move(pixels));
}

}  // namespace

int BiomeIndex(int worldID) { return ((worldID % kBiomeCount) + kBiomeCount) % kBiomeCount; }

Biome MakeBiome(int index, IVec2 boardSize) {
  index = BiomeIndex(index);
  const BlockMeshes& block = SharedBlockMeshes()[static_cast<std::size_t>(index)];
  return {Name(index), block.base, block.active, BoardMesh(index, boardSize), Colours(index)};
}

std::vector<Biome> MakeBiomes(IVec2 boardSize) {
  std::vector<Biome> biomes;
  for (int i = 0; i < kBiomeCount; ++i) biomes.push_back(MakeBiome(i, boardSize));
  return biomes;
}

std::shared_ptr<const engine::Mesh> GridMesh(IVec2 boardSize) {
  const Vec2 size(boardSize);
  constexpr float y = 0.003f;
  MeshKit kit;
  kit.Quad({Vec3{0.0f, y, 0.0f}, Vec3{size.x, y, 0.0f}, Vec3{size.x, y, size.y}, Vec3{0.0f, y, size.y}},
           {Vec2{0.0f, 0.0f}, Vec2{size.x, 0.0f}, Vec2{size.x, size.y}, Vec2{0.0f, size.y}},
           {0.0f, 1.0f, 0.0f});
  return kit.Build();
}

std::shared_ptr<const engine::Texture> GridTexture() {
  constexpr int kSize = 32;
  static const auto texture = Picture(kSize, kSize, [](int x, int y) {
    const int edge = std::min({x, y, kSize - 1 - x, kSize - 1 - y});
    const float alpha = edge == 0 ? 1.0f : edge == 1 ? 110.0f / 255.0f : 0.0f;
    return Vec4{1.0f, 1.0f, 1.0f, alpha};
  });
  return texture;
}

std::shared_ptr<const engine::Texture> RoughTexture() {
  static const auto texture = [] {
    constexpr int kSize = 32;
    // Fixed pseudo-random grain in two sizes, and a few scratches.
    std::uint32_t state = 0x9e3779b9u;
    const auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return static_cast<float>(state & 0xffffu) / 65535.0f;
    };
    std::vector<float> coarse(static_cast<std::size_t>(8 * 8));
    for (float& value : coarse) value = next();
    std::vector<float> shades;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float blotch = coarse[static_cast<std::size_t>((y / 4) * 8 + x / 4)];
        shades.push_back(0.78f + 0.12f * blotch + 0.1f * next());
      }
    }
    for (int line = 0; line < 2; ++line) {
      int x = static_cast<int>(next() * kSize);
      int y = static_cast<int>(next() * kSize);
      for (int step = 0; step < 10; ++step) {
        shades[static_cast<std::size_t>(((y % kSize) * kSize) + (x % kSize))] = 0.7f;
        x += 1;
        y += next() < 0.5f ? 1 : 0;
      }
    }
    return Greyscale(kSize, shades);
  }();
  return texture;
}

}  // namespace tilepath
