/*
 * Wraps the picture's bytes in an 8-bit SDL surface without copying them, then fills the surface's
 * palette from the game's colours.
 */
#include "screen/window/sdl_indexed_picture.h"

#include "screen/picture.h"

namespace sdl_indexed_picture {

SDL_Surface* surface_over(cells::Picture& picture) {
  // One byte a pixel and no padding between rows, so the pitch equals the width.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), cells::width, cells::height, 8,
                                                            cells::width, SDL_PIXELFORMAT_INDEX8);
  if (surface == nullptr) return nullptr;
  SDL_Color colors[256];
  for (int i = 0; i < 256; ++i) {
    const auto rgba = picture::rgba(static_cast<std::uint8_t>(i));
    colors[i] = SDL_Color{rgba[0], rgba[1], rgba[2], rgba[3]};
  }
  if (SDL_SetPaletteColors(surface->format->palette, colors, 0, 256) != 0) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace sdl_indexed_picture
