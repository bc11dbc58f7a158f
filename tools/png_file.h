// Writing an indexed picture as a PNG file, shared by the screenshot maker and
// the icon maker.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // width * height palette indices, row by row
};

// The picture with every pixel made a scale x scale square.
IndexedPicture scaled(const IndexedPicture& picture, int scale);

// Writes the picture with its 256-entry 0xRRGGBB palette. Returns "" on
// success, otherwise what went wrong.
std::string write_png(const std::string& path, const IndexedPicture& picture,
                      const std::array<std::uint32_t, 256>& palette);
