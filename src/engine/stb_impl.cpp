// The one translation unit that holds the stb implementations (image loading,
// PNG writing, TrueType rasterising). Compiled with warnings off: it is
// third-party code.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION

#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
