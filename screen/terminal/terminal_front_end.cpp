// The game's thread and the main thread share the key queue, the cells and
// the wake-up pipe.
#include "screen/terminal/terminal_front_end.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "screen/cells.h"
#include "screen/game_time.h"
#include "screen/keys.h"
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
  std::thread([game] {
    terminal_signals::keep_from_this_thread();
    game();  // ends the process through end; never returns
  }).detach();
  terminal_loop::run();
}

// A terminal has no window to choose; the cells are all there is.
void open_screen(bool) { cells::reset(); }

void hide_pointer() { terminal_loop::ask_hide_cursor(); }

void end(int code) {
  terminal_loop::ask_end(code);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the main thread ends the process
}

}  // namespace

const FrontEnd front_end{
    .name = "terminal",
    .start = start,
    .run = run,
    .open_screen = open_screen,
    .hide_pointer = hide_pointer,
    .picture_changed = terminal_wake::screen_changed,
    .rest_begins = terminal_wake::game_resting,
    .read_key = keys::pop,
    .clock_seconds = game_time::seconds,
    .rest = game_time::rest,
    .end = end,
    .show_status = terminal_loop::ask_status,
};

}  // namespace terminal_front_end
