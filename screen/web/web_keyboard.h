// What the page's key presses mean (screen/key_press.h). Works on the browser's
// KeyboardEvent.key names, so it knows nothing of the browser itself.
#pragma once

#include <string_view>

#include "screen/key_press.h"

namespace web_keyboard {

struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool meta = false;
};

// A key going down: `key` is the event's key name ("ArrowUp", "a", "é"),
// `repeat` when it is held. Action::none leaves it to the browser (Ctrl+R,
// Ctrl+W, a lone Shift).
key_press::Press read_key_down(std::string_view key, Modifiers modifiers, bool repeat);

}  // namespace web_keyboard
