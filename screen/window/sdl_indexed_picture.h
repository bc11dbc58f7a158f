// The character screen's picture as an SDL surface: 8 bits a pixel over the
// picture's own bytes, with the game's palette.
#pragma once

#include <SDL.h>

#include "screen/cells.h"

namespace sdl_indexed_picture {

// A surface over `picture`, which must outlive it; null when SDL fails.
SDL_Surface* surface_over(cells::Picture& picture);

}  // namespace sdl_indexed_picture
