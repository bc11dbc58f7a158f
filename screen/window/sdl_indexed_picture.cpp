#include "screen/window/sdl_indexed_picture.h"

#include <cstdint>

namespace sdl_indexed_picture {

SDL_Surface* surface_over(cells::Picture& picture) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), cells::width, cells::height, 8,
                                                            cells::width, SDL_PIXELFORMAT_INDEX8);
  if (surface == nullptr) return nullptr;
  SDL_Color colors[256];
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t rgb = cells::palette[i];
    colors[i] = SDL_Color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
  }
  if (SDL_SetPaletteColors(surface->format->palette, colors, 0, 256) != 0) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace sdl_indexed_picture
