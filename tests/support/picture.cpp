/*
 * Decodes an image file with stb_image into a Picture that owns its bytes.
 */
#include "support/picture.hpp"

#include <stb_image.h>

namespace test {

Picture LoadPicture(const std::filesystem::path& path) {
  Picture picture;
  int channels = 0;
  // The final 3 asks for RGB whatever the file holds, matching Picture::At.
  unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  if (pixels) {
    picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
  }
  return picture;
}

}  // namespace test
