// Shows the character screen's picture in the window, scaled by a whole
// factor and centred on black, in square pixels or the 4:3 shape: through
// an SDL renderer where one is given, else drawn by the processor into the
// window's own surface. Main thread only.
#pragma once

#include <SDL.h>

namespace sdl_presenter {

// Through `renderer`, or into the window's surface when it is null. False
// when that cannot hold the picture.
bool start(SDL_Window* window, SDL_Renderer* renderer);
void stop();

// After the renderer lost its textures.
bool restart();

// Draws the newest picture and presents it.
void draw();

// The window lost what it showed: the next draw redraws all of it.
void redraw_all();

// Square pixels or the 4:3 shape; the next draw shows the change.
void toggle_shape();

// The centre of a picture pixel in the window's coordinates, for the
// mouse pointer.
SDL_Point window_point(SDL_Window* window, int x, int y);

}  // namespace sdl_presenter
