/*
 * Decodes an image file into packed RGB bytes and measures how much of it is one exact colour; a
 * failed decode leaves the bytes empty, which gives a share of 0.
 */
#include "support/picture.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace test {

Picture LoadPicture(const std::filesystem::path& path) {
  Picture picture;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  if (pixels) {
    // The cast comes first so that the size is not multiplied in int.
    picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
  }
  return picture;
}

double LargestColourShare(const Picture& picture) {
  if (picture.Empty()) return 0.0;
  std::unordered_map<std::uint32_t, std::size_t> counts;
  std::size_t most = 0;
  for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
    // Packs the pixel into one key: 255, 128, 0 becomes 0xFF8000.
    const auto colour = static_cast<std::uint32_t>(picture.rgb[i]) << 16 |
                        static_cast<std::uint32_t>(picture.rgb[i + 1]) << 8 | picture.rgb[i + 2];
    most = std::max(most, ++counts[colour]);
  }
  return static_cast<double>(most) / static_cast<double>(picture.rgb.size() / 3);
}

}  // namespace test
