// The pictures the binary writes (screenshots), read back as RGB.
#pragma once

#include <filesystem>
#include <vector>

namespace test {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // rows from the top, three bytes a pixel

  bool Empty() const { return rgb.empty(); }
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// An empty picture when the file is missing or not an image.
Picture LoadPicture(const std::filesystem::path& path);

// The share (0 to 1) of the picture's pixels that have its commonest colour,
// exactly; 0 for an empty picture.
double LargestColourShare(const Picture& picture);

}  // namespace test
