// The picture through an SDL renderer, where a GPU draws: the indexed
// picture through its palette into a texture, scaled by a whole factor,
// centred on black, the whole window presented each time. Main thread only.
#pragma once

#include <SDL.h>

#include "screen/picture.h"

namespace sdl_renderer_drawing {

// False when the renderer cannot hold the picture.
bool start(SDL_Renderer* renderer);
void stop();

// Draws the newest picture in the shape and presents it.
void draw(picture::Shape shape);

// The renderer's output in pixels.
SDL_Point output_size();

}  // namespace sdl_renderer_drawing
