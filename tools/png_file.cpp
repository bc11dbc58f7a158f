/*
 * Enlarges palette-indexed pictures and writes them as colour-mapped PNG files through libpng's
 * simplified API. Pixels stay palette indices throughout; colours enter only through the map built
 * for writing.
 */
#include "tools/png_file.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "screen/picture.h"

IndexedPicture scaled(const IndexedPicture& picture, int scale) {
  IndexedPicture big{picture.width * scale, picture.height * scale, {}};
  big.indices.resize(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height));
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) {
      // Integer division sends each block of target pixels to one source pixel: at scale 2,
      // columns 6 and 7 both read column 3.
      big.indices[static_cast<std::size_t>(y) * big.width + x] =
          picture.indices[static_cast<std::size_t>(y / scale) * picture.width + x / scale];
    }
  }
  return big;
}

std::string write_png(const std::string& path, const IndexedPicture& indexed) {
  // Only the entries up to the highest one in use, which keeps small pictures small.
  std::size_t entries = 1;
  // A highest index of 10 gives 11 entries; an empty picture still gets one.
  for (const std::uint8_t index : indexed.indices) entries = std::max<std::size_t>(entries, index + 1u);
  std::array<png_byte, 3 * 256> colormap{};
  for (std::size_t i = 0; i < entries; ++i) {
    std::copy_n(picture::rgba(static_cast<std::uint8_t>(i)).begin(), 3, &colormap[3 * i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(indexed.width);
  image.height = static_cast<png_uint_32>(indexed.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(entries);
  // The stride of 0 tells libpng the rows are packed without padding, as `indices` holds them.
  if (png_image_write_to_file(&image, path.c_str(), 0, indexed.indices.data(), 0, colormap.data()) == 0) {
    return "cannot write " + path + ": " + image.message;
  }
  return "";
}
