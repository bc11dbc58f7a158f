// Shows the character screen's picture on the window's renderer: the
// indexed picture through its palette into a texture, scaled by a whole
// factor, centred on black. Main thread only.
#pragma once

#include <SDL.h>

namespace sdl_presenter {

// False when the renderer cannot hold the picture.
bool start(SDL_Renderer* renderer);
void stop();

// After the renderer lost its textures.
bool restart();

// Draws the newest picture and presents it.
void draw();

// Square pixels or the 4:3 shape; the next draw shows the change.
void toggle_shape();

// The centre of a picture pixel in the window's coordinates, for the
// mouse pointer.
SDL_Point window_point(SDL_Window* window, int x, int y);

}  // namespace sdl_presenter
