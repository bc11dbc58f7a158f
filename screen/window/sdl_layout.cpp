#include "screen/window/sdl_layout.h"

#include <algorithm>

#include "screen/cells.h"

namespace sdl_layout {
namespace {

// Room for a title bar and borders around a new window.
constexpr int border_width = 32;
constexpr int border_height = 64;

// The 4:3 shape shows the 200 rows as 240.
constexpr int tall_height = cells::height * 6 / 5;

int largest_factor(int width, int height, int picture_width, int picture_height) {
  return std::max(1, std::min(width / picture_width, height / picture_height));
}

}  // namespace

int window_factor(int usable_width, int usable_height) {
  return largest_factor(usable_width - border_width, usable_height - border_height, cells::width, cells::height);
}

Placement place(int output_width, int output_height, Shape shape) {
  const int shown_height = shape == Shape::square ? cells::height : tall_height;
  const int factor = largest_factor(output_width, output_height, cells::width, shown_height);
  const int width = cells::width * factor;
  const int height = shown_height * factor;
  const Rect target{(output_width - width) / 2, (output_height - height) / 2, width, height};
  // Rows are scaled up to the first whole multiple at least as tall as the
  // target, so the smooth step only ever shrinks.
  const int upscale_y = (height + cells::height - 1) / cells::height;
  return Placement{target, factor, upscale_y};
}

}  // namespace sdl_layout
