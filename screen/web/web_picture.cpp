#include "screen/web/web_picture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>

#include "screen/cells.h"
#include "screen/web/web_page.h"

namespace {

constexpr int pixel_count = cells::width * cells::height;

cells::Picture indices;
cells::Picture shown{};  // what the page was last given
std::array<std::uint8_t, pixel_count * 4> rgba;
std::uint64_t shown_version = ~std::uint64_t{0};
bool shown_once = false;
std::array<std::int32_t, 1 + 4 * cells::rows> damage{};

void set_pixel(int i) {
  const std::uint32_t colour = cells::palette[indices[i]];
  rgba[i * 4] = static_cast<std::uint8_t>(colour >> 16);
  rgba[i * 4 + 1] = static_cast<std::uint8_t>(colour >> 8);
  rgba[i * 4 + 2] = static_cast<std::uint8_t>(colour);
  rgba[i * 4 + 3] = 0xFF;
}

// Brings the RGBA picture up to date over one row of cells and notes the
// span of columns that changed in it.
void update_cell_row(int cell_row) {
  int first = cells::width;
  int last = -1;
  for (int y = cell_row * 8; y < cell_row * 8 + 8; ++y) {
    for (int x = 0; x < cells::width; ++x) {
      const int i = y * cells::width + x;
      if (shown_once && indices[i] == shown[i]) continue;
      set_pixel(i);
      shown[i] = indices[i];
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  if (last < 0) return;
  std::int32_t* rect = &damage[1 + 4 * damage[0]++];
  rect[0] = first;
  rect[1] = cell_row * 8;
  rect[2] = last - first + 1;
  rect[3] = 8;
}

}  // namespace

namespace web_picture {

void start() { cells::set_change_hook(web_page::picture_changed); }

}  // namespace web_picture

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_picture_rgba() {
  if (cells::version() == shown_version) return rgba.data();
  shown_version = cells::snapshot(indices);
  damage[0] = 0;
  for (int cell_row = 0; cell_row < cells::rows; ++cell_row) update_cell_row(cell_row);
  shown_once = true;
  return rgba.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::int32_t* web_picture_damage() { return damage.data(); }
