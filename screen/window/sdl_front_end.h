// The desktop window as the game's front end. The window and its event loop
// own the main thread; the game runs on a thread of its own and asks the
// main thread for whatever needs the window (sdl_requests.h).
#pragma once

#include "screen/front_end.h"

namespace sdl_front_end {

// start: SDL's events and its video on a driver that can show a screen,
// opening no window yet; false, with SDL shut down again, when there is no
// display to show one on.
extern const FrontEnd front_end;

}  // namespace sdl_front_end
