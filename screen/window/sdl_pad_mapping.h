// SDL's game controllers in the standard gamepad layout, whose meaning to
// the game pad_keys.h gives.
#pragma once

#include <SDL.h>

namespace sdl_pad_mapping {

// The standard layout's index of a button; -1 for none.
int standard_button(SDL_GameControllerButton button);

// An axis's value as a share of its travel: a stick's from -1 to 1, a
// trigger's from 0 to 1.
double stick_travel(Sint16 value);
double trigger_travel(Sint16 value);

}  // namespace sdl_pad_mapping
