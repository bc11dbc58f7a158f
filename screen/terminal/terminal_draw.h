// Paints the 40 x 25 cells in the middle of the terminal, or a note asking
// for a bigger terminal when they do not fit; a status line below them
// where the terminal has a row to spare.
#pragma once

#include <string>

namespace terminal_draw {

// After curses starts: which character shows each code here, by what the
// locale's character set can write: the code's own, or its stand-in.
void start();

// Whether the terminal has room for the 40 x 25 cells.
bool cells_fit();

// The status line from now on ("" for none), painted at once.
void set_status(const std::string& line);

// Paints the cells if they changed since the last paint; `everything`
// after a resize, when the old picture is gone.
void paint(bool everything);

}  // namespace terminal_draw
