#include "screen/window/sdl_layout.h"

#include <algorithm>

#include "screen/cells.h"

namespace sdl_layout {
namespace {

// Room for a title bar and borders around a new window.
constexpr int border_width = 32;
constexpr int border_height = 64;

}  // namespace

int window_factor(int usable_width, int usable_height) {
  return std::max(
      1, std::min((usable_width - border_width) / cells::width, (usable_height - border_height) / cells::height));
}

}  // namespace sdl_layout
