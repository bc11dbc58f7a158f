/*
 * Translates SDL's controller buttons and raw axis values into the indexes and travel shares that
 * a pad reading holds. The functions keep no state.
 */
#include "screen/window/sdl_pad_mapping.h"

#include "screen/pad_keys.h"

namespace sdl_pad_mapping {

int standard_button(SDL_GameControllerButton button) {
  namespace standard = pad_keys::button;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return standard::south;
    case SDL_CONTROLLER_BUTTON_B:
      return standard::east;
    case SDL_CONTROLLER_BUTTON_X:
      return standard::west;
    case SDL_CONTROLLER_BUTTON_Y:
      return standard::north;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return standard::left_shoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return standard::right_shoulder;
    case SDL_CONTROLLER_BUTTON_BACK:
      return standard::back;
    case SDL_CONTROLLER_BUTTON_START:
      return standard::start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return standard::left_stick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return standard::right_stick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return standard::dpad_up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return standard::dpad_down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return standard::dpad_left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return standard::dpad_right;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return standard::guide;
    case SDL_CONTROLLER_BUTTON_INVALID:
      return -1;
    default:  // the extra buttons (misc, paddles, touchpad) after the standard ones
      // The first extra button gets index standard::count and the rest follow in SDL's order. The
      // upper bound keeps the result below count + SDL_CONTROLLER_BUTTON_MAX, the size sdl_gamepad
      // gives its button lists.
      if (button < SDL_CONTROLLER_BUTTON_MISC1 || button >= SDL_CONTROLLER_BUTTON_MAX) return -1;
      return standard::count + (button - SDL_CONTROLLER_BUTTON_MISC1);
  }
}

// The divisor fits the negative end: -32768 gives exactly -1, while 32767 stops just short of 1.
double stick_travel(Sint16 value) { return value / 32768.0; }

// A fully pulled trigger, 32767, gives exactly 1; negative values count as released.
double trigger_travel(Sint16 value) { return value < 0 ? 0 : value / 32767.0; }

}  // namespace sdl_pad_mapping
