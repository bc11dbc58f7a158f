/*
 * Keeps an RGBA copy of the character screen and a list of the rectangles last changed in it. When
 * the screen's version has moved on, asking for the pixels takes a snapshot, compares it with the
 * one shown before, converts the differing blocks and lists them. The damage list is therefore
 * read after the pixels. The buffers are static, so returned pointers stay valid while later calls
 * overwrite what they point to.
 */
#include "screen/web/web_picture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <vector>

#include "screen/cells.h"
#include "screen/changed_cells.h"
#include "screen/picture.h"
#include "screen/web/web_page.h"

namespace {

constexpr int pixel_count = cells::width * cells::height;

cells::Picture indices;
cells::Picture shown{};  // what the page was last given
std::array<std::uint8_t, pixel_count * 4> rgba;
std::uint64_t shown_version = ~std::uint64_t{0};
bool shown_once = false;
std::array<std::int32_t, 1 + 4 * changed_cells::most_blocks> damage{};

// What changed since the page was last given the picture; all of it the
// first time.
std::vector<changed_cells::Block> changed_blocks() {
  // Before the first conversion `shown` is all zeros and matches no real output, so a comparison
  // would leave cells of index 0 unconverted.
  if (!shown_once) return {changed_cells::Block{0, 0, cells::columns, cells::rows}};
  return changed_cells::merge(changed_cells::find(shown, indices));
}

// Brings the RGBA picture up to date over one block and notes it, in
// picture pixels.
void update_block(const changed_cells::Block& block) {
  constexpr int size = picture::glyph_size;
  for (int y = block.row * size; y < (block.row + block.rows) * size; ++y) {
    for (int x = block.column * size; x < (block.column + block.columns) * size; ++x) {
      const int i = y * cells::width + x;
      std::copy_n(picture::rgba(indices[i]).begin(), 4, &rgba[i * 4]);
    }
  }
  // Element 0 is the count, and rectangles follow in fours: the first fills elements 1 to 4, the
  // second 5 to 8.
  std::int32_t* rect = &damage[1 + 4 * damage[0]++];
  rect[0] = block.column * size;
  rect[1] = block.row * size;
  rect[2] = block.columns * size;
  rect[3] = block.rows * size;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_picture_rgba() {
  // Returning here leaves the damage list alone, so it still describes the last rebuild rather
  // than this call.
  if (cells::version() == shown_version) return rgba.data();
  shown_version = cells::snapshot(indices);
  damage[0] = 0;
  for (const changed_cells::Block& block : changed_blocks()) update_block(block);
  shown = indices;
  shown_once = true;
  return rgba.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::int32_t* web_picture_damage() { return damage.data(); }

extern "C" EMSCRIPTEN_KEEPALIVE const std::int32_t* web_picture_place(int x, int y, int width, int height, int tall) {
  static std::array<std::int32_t, 6> placed;
  const picture::Placement at =
      picture::place({x, y, width, height}, tall ? picture::Shape::four_by_three : picture::Shape::square);
  placed = {at.target.x, at.target.y, at.target.width, at.target.height, at.upscale_x, at.upscale_y};
  return placed.data();
}
