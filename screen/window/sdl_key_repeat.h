// How the desktop repeats a held key, so that a held direction on a game
// controller repeats the same way as a held arrow key.
#pragma once

#include "screen/pad_keys.h"

namespace sdl_key_repeat {

struct Repeat {
  bool on;
  int delay_ms;     // from the press to the first repeat
  int interval_ms;  // between repeats
};

// The X server's own defaults: 660 ms, then 25 a second.
constexpr Repeat x_defaults{true, pad_keys::repeat_delay_ms, pad_keys::repeat_interval_ms};

// Main thread, once SDL's video is up: the X server's settings when the
// window is on X (asked once, the first time), else X's defaults.
Repeat desktop_repeat();

}  // namespace sdl_key_repeat
