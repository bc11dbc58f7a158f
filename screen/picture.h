// The rules of the 320 x 200 picture the cells paint, written once for every
// front end, the tools and the tests: the size of a glyph, a palette index
// as RGBA, where the picture goes on an output and how large, and a row of
// cells as text. Which cells changed is in screen/changed_cells.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/cells.h"

namespace picture {

// Every cell is one glyph of 8 x 8 pixels.
using cells::glyph_size;

// A palette index as red, green, blue and an opaque alpha. Inline: the page
// asks it for every pixel that changed.
inline std::array<std::uint8_t, 4> rgba(std::uint8_t index) {
  const std::uint32_t colour = cells::palette[index];
  return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
          static_cast<std::uint8_t>(colour), 0xFF};
}

// The picture as RGBA, four bytes a pixel, into `out`.
void to_rgba(const cells::Picture& indices, std::uint8_t* out);

// Square pixels, or the shape of the old monitors: 320 x 200 shown as 4:3,
// each pixel 1.2 times as tall as wide.
enum class Shape { square, four_by_three };

struct Rect {
  int x;
  int y;
  int width;
  int height;
};

struct Placement {
  Rect target;  // on the output, in its pixels
  // The 4:3 shape is drawn sharp: the picture is first scaled by these whole
  // factors, then smoothly to the target.
  int upscale_x;
  int upscale_y;
};

// The largest whole multiple of the picture in the shape that fits `area`
// of an output (at least one), centred in it, never left of or above the
// output's corner.
Placement place(Rect area, Shape shape);

// A row of cells, 1 to 25, as text: its 40 codes with blank cells as
// spaces; as Unicode (UTF-8) with every blank glyph a space; its colours as
// hex digits, with `blank` for blank cells when it is not 0; its codes as
// two hex digits each.
std::string row_codes(int row);
std::string row_unicode(int row);
std::string row_colours(int row, char blank);
std::string row_hex_codes(int row);
// The level the top row names in its frame ("Level 12"), or 0.
int level_shown();

}  // namespace picture
