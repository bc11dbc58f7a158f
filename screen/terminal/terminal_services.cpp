// The terminal front end's services on the game's thread. Whatever needs
// curses is asked of the main thread; keys and time come from live_services.cpp.
#include <chrono>
#include <thread>

#include "screen/cells.h"
#include "screen/terminal/terminal_front_end.h"
#include "screen/terminal/terminal_loop.h"

namespace terminal_front_end {

// A terminal has no window to choose; the cells are all there is.
void open_screen(bool) { cells::reset(); }

void hide_pointer() { terminal_loop::ask_hide_cursor(); }

void end_program(int code) {
  terminal_loop::ask_end(code);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the main thread ends the process
}

}  // namespace terminal_front_end
