#include "screen/web/web_picture.h"

#include <emscripten/emscripten.h>

#include <array>

#include "screen/cells.h"
#include "screen/web/web_page.h"

namespace {

constexpr int pixel_count = cells::width * cells::height;

cells::Picture indices;
std::array<std::uint8_t, pixel_count * 4> rgba;
std::uint64_t shown_version = ~std::uint64_t{0};

}  // namespace

namespace web_picture {

void start() { cells::set_change_hook(web_page::picture_changed); }

}  // namespace web_picture

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_picture_rgba() {
  if (cells::version() == shown_version) return rgba.data();
  shown_version = cells::snapshot(indices);
  for (int i = 0; i < pixel_count; ++i) {
    const std::uint32_t colour = cells::palette[indices[i]];
    rgba[i * 4] = static_cast<std::uint8_t>(colour >> 16);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(colour >> 8);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(colour);
    rgba[i * 4 + 3] = 0xFF;
  }
  return rgba.data();
}
