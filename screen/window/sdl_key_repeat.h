// How the desktop repeats a held key, so that a held direction on a game
// controller repeats the same way as a held arrow key.
#pragma once

#include "screen/pad_keys.h"

namespace sdl_key_repeat {

using Repeat = pad_keys::Repeat;

// Main thread, once SDL's video is up: the X server's settings when the
// window is on X (asked once, the first time), else X's defaults
// (pad_keys::default_repeat).
Repeat desktop_repeat();

}  // namespace sdl_key_repeat
