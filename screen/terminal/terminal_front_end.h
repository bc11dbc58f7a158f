// The terminal as the game's front end. Curses owns the main thread, which
// reads the keyboard and paints; the game runs on a thread of its own and
// asks the main thread for whatever needs curses (terminal_loop.h).
#pragma once

#include "screen/front_end.h"

namespace terminal_front_end {

// start: checks the terminal and starts curses on standard input and
// output; false, with the terminal untouched, when there is no terminal it
// can draw on.
extern const FrontEnd front_end;

}  // namespace terminal_front_end
