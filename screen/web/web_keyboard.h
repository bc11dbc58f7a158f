// What the page's key presses mean: key texts for the game's queue, or the
// page's own shortcuts, which the game never sees. Works on the browser's
// KeyboardEvent.key names, so it knows nothing of the browser itself.
#pragma once

#include <string>
#include <string_view>

namespace web_keyboard {

enum class Action {
  none,                // not the game's: the browser keeps it (Ctrl+R, Ctrl+W, a lone Shift)
  key,                 // `key` goes to the game
  toggle_full_screen,  // Alt+Enter, F11
  toggle_shape,        // Alt+A
  held_shortcut,       // a shortcut's key repeating: toggles only once
};

struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool meta = false;
};

struct Press {
  Action action;
  std::string key;
};

// A key going down: `key` is the event's key name ("ArrowUp", "a", "é"),
// `repeat` when it is held.
Press read_key_down(std::string_view key, Modifiers modifiers, bool repeat);

}  // namespace web_keyboard
