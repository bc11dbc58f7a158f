/*
 * Turns the cell screen into what an output or a test needs: RGBA bytes, a centred target
 * rectangle and rows as text. The row functions read the cells as they stand at the call and keep
 * nothing between calls. The level is parsed from the text row_codes() gives for the top row.
 */
#include "screen/picture.h"

#include <algorithm>

#include "screen/cp437.h"

namespace picture {
namespace {

constexpr char hex[] = "0123456789abcdef";

// The 4:3 shape shows the 200 rows as 240.
constexpr int tall_height = cells::height * 6 / 5;

// Rounds down where plain division rounds toward zero: -3 gives -2, not -1. The slack is negative
// when even factor 1 overflows the area.
int floor_half(int value) { return value >= 0 ? value / 2 : (value - 1) / 2; }

// Codes 0, 32 and 255 all show nothing.
bool blank(cells::Cell cell) { return cell.code == 0 || cell.code == ' ' || cell.code == 255; }

}  // namespace

void to_rgba(const cells::Picture& indices, std::uint8_t* out) {
  // copy_n returns the end of what it wrote, so `out` needs room for four bytes per index.
  for (const std::uint8_t index : indices) out = std::copy_n(rgba(index).begin(), 4, out);
}

// In a 1920 x 1080 area at the corner, the 4:3 shape gets factor min(6, 4) = 4, so 1280 x 960 at
// (320, 60), and upscale_y is 1159 / 200 = 5.
Placement place(Rect area, Shape shape) {
  const int shown_height = shape == Shape::square ? cells::height : tall_height;
  const int factor = std::max(1, std::min(area.width / cells::width, area.height / shown_height));
  const int width = cells::width * factor;
  const int height = shown_height * factor;
  const Rect target{std::max(0, area.x + floor_half(area.width - width)),
                    std::max(0, area.y + floor_half(area.height - height)), width, height};
  // Rows are scaled up to the first whole multiple at least as tall as the
  // target, so the smooth step only ever shrinks.
  const int upscale_y = (height + cells::height - 1) / cells::height;
  return Placement{target, factor, upscale_y};
}

std::string row_codes(int row) {
  std::string text;
  for (int column = 1; column <= cells::columns; ++column) {
    const char code = static_cast<char>(cells::at(row, column).code);
    text += code == '\0' ? ' ' : code;
  }
  return text;
}

int level_shown() {
  const std::string row = row_codes(1);
  const std::size_t at = row.find(" Level ");
  if (at == std::string::npos) return 0;
  int level = 0;
  // The bound stops the loop after nine digits, which an int still holds; no digit gives 0.
  for (std::size_t i = at + 7; i < row.size() && row[i] >= '0' && row[i] <= '9' && level < 100000000; ++i) {
    level = level * 10 + (row[i] - '0');
  }
  return level;
}

std::string row_unicode(int row) {
  std::string text;
  for (int column = 1; column <= cells::columns; ++column) {
    const cells::Cell cell = cells::at(row, column);
    cp437::append_utf8(text, blank(cell) ? U' ' : cp437::characters[cell.code]);
  }
  return text;
}

std::string row_colours(int row, char blank_mark) {
  std::string text;
  for (int column = 1; column <= cells::columns; ++column) {
    const cells::Cell cell = cells::at(row, column);
    text += blank_mark != 0 && blank(cell) ? blank_mark : hex[cell.color & 15];
  }
  return text;
}

std::string row_hex_codes(int row) {
  std::string text;
  for (int column = 1; column <= cells::columns; ++column) {
    const cells::Cell cell = cells::at(row, column);
    text += hex[cell.code >> 4];
    text += hex[cell.code & 15];
  }
  return text;
}

}  // namespace picture
