// What a game controller's buttons and sticks mean to the game: the keys a
// keyboard player would press. Pure rules, no state.
#pragma once

#include <SDL.h>

#include <string>

namespace sdl_pad_mapping {

// The key a button sends when pressed; "" for a button that sends nothing
// (Back). Buttons the game has no use for send a space, which ends a wait
// for a key and does nothing in play.
std::string button_key(SDL_GameControllerButton button);

// Whether a button is a direction of the D-pad, which repeats while held.
bool is_direction(SDL_GameControllerButton button);

// One axis of the left stick as a direction: -1 (up or left), 0 or 1 (down
// or right). It counts as pushed from half way and as let go below three
// eighths, so a stick resting near half way does not chatter.
int stick_direction(int previous, Sint16 value);

// The arrow key of the left stick's direction on one axis; "" for none.
std::string stick_key(SDL_GameControllerAxis axis, int direction);

// A trigger as a button: pressed from half way, let go below three eighths.
bool trigger_pressed(bool previous, Sint16 value);

// The key a trigger sends when pressed.
std::string trigger_key();

}  // namespace sdl_pad_mapping
