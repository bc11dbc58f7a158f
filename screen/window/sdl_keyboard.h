// What the window's keyboard events mean: key texts for the game's queue,
// or the window's own shortcuts, which the game never sees.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace sdl_keyboard {

enum class Action {
  none,                // nothing for anyone (the key arrives as text, or means nothing)
  key,                 // `key` goes to the game
  toggle_full_screen,  // Alt+Enter, F11
  toggle_shape,        // Alt+A
  held_shortcut,       // a shortcut's key repeating: toggles only once
};

struct Press {
  Action action;
  std::string key;
};

// A key going down; `repeat` when it is held.
Press read_key_down(SDL_Keycode key, Uint16 modifiers, bool repeat);

// The characters of one text input event (UTF-8) as code page 437 key
// texts, one per character; characters the code page lacks are dropped.
std::vector<std::string> read_text(const char* utf8);

}  // namespace sdl_keyboard
