// make_icon: draws the game's icon, Pelto's own glyph (code 1 of the glyph
// table) in light green on black, pixel for pixel.
//
// Usage: make_icon OUT.svg         the scalable icon, one rect a run of lit pixels
//        make_icon OUT.png SIZE    a SIZE x SIZE picture; SIZE a multiple of 8

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "screen/cells.h"
#include "screen/glyphs.h"
#include "tools/png_file.h"

namespace {

constexpr int hero_code = 1;
constexpr int light_green = 10;
constexpr int cell = 8;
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
  const std::string wrong = write_png(path, scaled(glyph_picture(), size / cell), cells::palette);
  return wrong.empty() ? 0 : fail(wrong);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "";
  if (argc == 2 && path.ends_with(".svg")) return write_svg(path);
  if (argc == 3 && path.ends_with(".png")) return write_png_icon(path, argv[2]);
  return fail("usage: make_icon OUT.svg | make_icon OUT.png SIZE");
}
