// What a key going down means, in the window and in the page alike: a key
// text for the game's queue, or one of the front end's own shortcuts, which
// the game never sees. Each front end reads its own key events into this.
#pragma once

#include <string>

namespace key_press {

enum class Action {
  none,                // not the game's: the front end leaves it (the browser keeps Ctrl+R, text comes apart)
  key,                 // `key` goes to the game
  toggle_full_screen,  // Alt+Enter, F11
  toggle_shape,        // Alt+A
  held_shortcut,       // a shortcut's key repeating: toggles only once
};

struct Press {
  Action action;
  std::string key;
};

// The keys the shortcuts are made of, however a front end names them.
enum class ShortcutKey { other, f11, enter, letter_a };

// F11 or Alt+Enter switches full screen, Alt+A the shape; held, either
// toggles only once. Anything else is no shortcut: Action::none.
inline Press shortcut(ShortcutKey key, bool alt, bool repeat) {
  Action action = Action::none;
  if (key == ShortcutKey::f11 || (alt && key == ShortcutKey::enter)) action = Action::toggle_full_screen;
  if (alt && key == ShortcutKey::letter_a) action = Action::toggle_shape;
  if (action != Action::none && repeat) action = Action::held_shortcut;
  return Press{action, ""};
}

}  // namespace key_press
