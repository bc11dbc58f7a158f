// The window's first size: a whole multiple of the picture that fits the
// desktop. Where the picture goes on the window is screen/picture.h's.
#pragma once

namespace sdl_layout {

// The whole multiple of the picture a new window opens at on a desktop
// area of this size, with room left for the window's borders.
int window_factor(int usable_width, int usable_height);

}  // namespace sdl_layout
