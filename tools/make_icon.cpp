// make_icon: draws the game's icon, Pelto's own glyph (code 1 of the glyph
// table) in light green on black, pixel for pixel.
//
// Usage: make_icon OUT.svg         the scalable icon, one rect a run of lit pixels
//        make_icon OUT.png SIZE    a SIZE x SIZE picture; SIZE a multiple of 8
//        make_icon OUT.ico         the Windows program's icon, 16 to 256 pixels

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "screen/cells.h"
#include "screen/glyphs.h"
#include "screen/picture.h"
#include "tools/png_file.h"

namespace {

constexpr int hero_code = 1;
constexpr int light_green = 10;
constexpr int cell = picture::glyph_size;
constexpr int largest_size = 1024;

bool lit(int x, int y) { return (glyphs[hero_code][y] >> (cell - 1 - x) & 1) != 0; }

std::string colour_text(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
  return text;
}

std::string svg_icon() {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 8 8\""
      " shape-rendering=\"crispEdges\">\n<rect width=\"8\" height=\"8\" fill=\"#000000\"/>\n<g fill=\"" +
      colour_text(cells::palette[light_green]) + "\">\n";
  for (int y = 0; y < cell; ++y) {
    for (int x = 0; x < cell; ++x) {
      if (!lit(x, y) || (x > 0 && lit(x - 1, y))) continue;
      int run = 1;
      while (x + run < cell && lit(x + run, y)) ++run;
      svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(run) +
             "\" height=\"1\"/>\n";
    }
  }
  return svg + "</g>\n</svg>\n";
}

IndexedPicture glyph_picture() {
  IndexedPicture picture{cell, cell, {}};
  for (int y = 0; y < cell; ++y) {
    for (int x = 0; x < cell; ++x) picture.indices.push_back(lit(x, y) ? light_green : 0);
  }
  return picture;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "make_icon: %s\n", message.c_str());
  return 2;
}

int write_svg(const std::string& path) {
  std::ofstream out(path);
  out << svg_icon();
  out.close();
  return out ? 0 : fail("cannot write " + path);
}

int write_png_icon(const std::string& path, const std::string& size_text) {
  const int size = std::atoi(size_text.c_str());
  if (size < cell || size > largest_size || size % cell != 0)
    return fail("the size must be a multiple of 8, 8 to 1024");
  const std::string wrong = write_png(path, scaled(glyph_picture(), size / cell));
  return wrong.empty() ? 0 : fail(wrong);
}

// An .ico: a directory of images, each a 32-bit bottom-up bitmap followed by
// its (empty) transparency mask, as every Windows version reads them.
void put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string bitmap(int size) {
  const IndexedPicture picture = scaled(glyph_picture(), size / cell);
  std::string out;
  put(out, 40, 4);  // BITMAPINFOHEADER
  put(out, size, 4);
  put(out, 2 * size, 4);  // the colours and the mask below them
  put(out, 1, 2);
  put(out, 32, 2);
  put(out, 0, 4);
  put(out, 0, 4);
  for (int i = 0; i < 4; ++i) put(out, 0, 4);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) put(out, 0xFF000000u | cells::palette[picture.indices[y * size + x]], 4);
  }
  const int mask_row = (size + 31) / 32 * 4;
  out.append(static_cast<std::size_t>(mask_row * size), '\0');
  return out;
}

int write_ico(const std::string& path) {
  constexpr std::array sizes{16, 24, 32, 48, 64, 128, 256};
  std::string directory, images;
  put(directory, 0, 2);
  put(directory, 1, 2);
  put(directory, sizes.size(), 2);
  for (int size : sizes) {
    const std::string image = bitmap(size);
    put(directory, size & 0xFF, 1);  // 256 is written 0
    put(directory, size & 0xFF, 1);
    put(directory, 0, 2);
    put(directory, 1, 2);
    put(directory, 32, 2);
    put(directory, image.size(), 4);
    put(directory, 6 + 16 * sizes.size() + images.size(), 4);
    images += image;
  }
  std::ofstream out(path, std::ios::binary);
  out << directory << images;
  out.close();
  return out ? 0 : fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "";
  if (argc == 2 && path.ends_with(".svg")) return write_svg(path);
  if (argc == 3 && path.ends_with(".png")) return write_png_icon(path, argv[2]);
  if (argc == 2 && path.ends_with(".ico")) return write_ico(path);
  return fail("usage: make_icon OUT.svg | make_icon OUT.png SIZE | make_icon OUT.ico");
}
