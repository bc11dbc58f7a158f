// What the window's keyboard events mean (screen/key_press.h).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "screen/key_press.h"

namespace sdl_keyboard {

// A key going down; `repeat` when it is held. Action::none when the key
// arrives as text, or means nothing.
key_press::Press read_key_down(SDL_Keycode key, Uint16 modifiers, bool repeat);

// The characters of one text input event (UTF-8) as code page 437 key
// texts, one per character; characters the code page lacks are dropped.
std::vector<std::string> read_text(const char* utf8);

}  // namespace sdl_keyboard
