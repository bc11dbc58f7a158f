// Writing an indexed picture as a PNG file, shared by the screenshot maker and
// the icon maker.
#pragma once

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

// Writes the picture in the game's palette. Returns "" on success,
// otherwise what went wrong.
std::string write_png(const std::string& path, const IndexedPicture& indexed);
