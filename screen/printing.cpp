// The printing services are the same on every front end: they draw into the
// shared character screen, which each front end shows in its own way.
#include <string>

#include "screen/cells.h"
#include "screen/screen.h"

void clear_screen() { cells::clear(); }

void locate(int row, int column) { cells::locate(row, column); }

void set_color(int foreground) { cells::set_color(foreground); }

void print_text(const std::string& text, bool line_end) { cells::print(text, line_end); }
