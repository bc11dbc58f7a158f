// The game's thread and the main thread share the key queue, the cells and
// the wake-up pipe.
#include "screen/terminal/terminal_front_end.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "screen/cells.h"
#include "screen/desktop.h"
#include "screen/game_time.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/terminal/terminal_loop.h"
#include "screen/terminal/terminal_session.h"
#include "screen/terminal/terminal_signals.h"
#include "screen/terminal/terminal_wake.h"

namespace terminal_front_end {
namespace {

bool start(std::string& why) {
  if (!terminal_wake::open()) {
    why = std::string("cannot make a pipe (") + std::strerror(errno) + ")";
    return false;
  }
  terminal_signals::install();
  return terminal_session::start(why);
}

void run(void (*game)()) {
  cells::set_change_hook(terminal_wake::screen_changed);
  std::thread([game] {
    terminal_signals::keep_from_this_thread();
    game();
    end_program(0);
  }).detach();
  terminal_loop::run();
}

// A terminal has no window to choose; the cells are all there is.
void open_screen(bool) { cells::reset(); }

void hide_pointer() { terminal_loop::ask_hide_cursor(); }

void end(int code) {
  terminal_loop::ask_end(desktop::closing(code));
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the main thread ends the process
}

}  // namespace

const FrontEnd front_end{
    "terminal",         start,           run, open_screen,         hide_pointer, terminal_wake::game_resting, keys::pop,
    game_time::seconds, game_time::rest, end, desktop::end_replay,
};

}  // namespace terminal_front_end
