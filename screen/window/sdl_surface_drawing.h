// The picture drawn by the processor straight into the window's own
// surface, for where GL would run in software anyway: no GL library is
// loaded, and each present redraws and sends only the cells that changed
// since the last. Main thread only.
#pragma once

#include <SDL.h>

#include "screen/picture.h"

namespace sdl_surface_drawing {

// False when the window has no surface to draw into.
bool start(SDL_Window* window);
void stop();

// Draws what changed in the newest picture, or all of it after redraw_all()
// or when the window's size or the shape changed, and sends it to the
// screen.
void draw(picture::Shape shape);

// The window lost what it showed (resized, uncovered, shown again).
void redraw_all();

// The window's surface in pixels.
SDL_Point output_size();

}  // namespace sdl_surface_drawing
