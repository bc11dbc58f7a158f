/*
 * Chooses a spot for the status mark on the output and paints its text into a small surface.
 * place() decides text, color and rectangle together, and strip() then needs only that result. The
 * strip is unscaled, so whoever shows it has to stretch it to the rectangle.
 */
#include "screen/window/sdl_mark.h"

#include <algorithm>

#include "screen/cells.h"
#include "screen/glyphs.h"
#include "screen/status_note.h"

namespace sdl_mark {
namespace {

constexpr int glyph = cells::glyph_size;

// In a margin of `room` pixels: the largest scale up to the picture's that
// fits, 0 when none does.
int scale_in(int room, int factor, int width, int text_width) {
  // Whole division gives 0 for a margin lower than one glyph or an output narrower than the text;
  // a negative margin, where the picture overruns the output, also ends at 0.
  return std::max(0, std::min({factor, room / glyph, width / std::max(1, text_width)}));
}

}  // namespace

Placed place(const picture::Placement& placement, int width, int height) {
  const status_note::Mark mark = status_note::mark();
  Placed placed;
  placed.text = status_note::mark_text(mark);
  if (placed.text.empty()) return placed;
  placed.color = status_note::mark_color(mark);
  const picture::Rect& target = placement.target;
  const int factor = placement.upscale_x;
  const int text_width = static_cast<int>(placed.text.size()) * glyph;
  const int below = height - (target.y + target.height);
  const auto in_margin = [&](int scale, int top, int room) {
    const int w = text_width * scale;
    // Starts at the picture's left edge, moved left if the text would overrun: width 640, w 200
    // and target.x 500 give x 440.
    placed.rect =
        SDL_Rect{std::clamp(target.x, 0, std::max(0, width - w)), top + (room - glyph * scale) / 2, w, glyph * scale};
    placed.shown = true;
  };
  if (const int scale = scale_in(below, factor, width, text_width); scale > 0) {
    in_margin(scale, target.y + target.height, below);
  } else if (const int scale_above = scale_in(target.y, factor, width, text_width); scale_above > 0) {
    in_margin(scale_above, 0, target.y);
  } else if (mark.waiting_for_key) {
    // Text wider than the picture still gets scale 1 and then begins left of it.
    const int scale = std::max(1, std::min(factor, target.width / std::max(1, text_width)));
    const int w = text_width * scale;
    placed.rect = SDL_Rect{target.x + target.width - w, target.y + target.height - glyph * scale, w, glyph * scale};
    placed.shown = true;
  }
  return placed;
}

SDL_Surface* strip(const Placed& placed, Uint32 format) {
  const int width = static_cast<int>(placed.text.size()) * glyph;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, glyph, 32, format);
  if (surface == nullptr) return nullptr;
  const std::uint32_t rgb = cells::palette[static_cast<std::size_t>(placed.color)];
  const Uint32 ink = SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  SDL_LockSurface(surface);
  for (int y = 0; y < glyph; ++y) {
    // The pitch counts bytes and may include padding, so the step is made before the cast to
    // pixels.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) {
      const auto code = static_cast<unsigned char>(placed.text[static_cast<std::size_t>(x / glyph)]);
      // The high bit is the leftmost pixel: column 3 of a glyph tests 0x10.
      row[x] = (glyphs[code][static_cast<std::size_t>(y)] & (0x80 >> (x % glyph))) != 0 ? ink : black;
    }
  }
  SDL_UnlockSurface(surface);
  return surface;
}

}  // namespace sdl_mark
