// The 16 text colours in the terminal's own: all 16 where it has them,
// otherwise the eight curses colours with bold for the bright half; always
// on black.
#pragma once

#include <curses.h>

namespace terminal_colors {

// After curses starts.
void start();

struct Look {
  attr_t attributes;
  short pair;
};

// How a glyph of text colour 0-15 is drawn.
Look look(int color);

}  // namespace terminal_colors
