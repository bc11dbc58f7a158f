// Program entry of the terminal front end. Curses owns the main thread,
// which reads the keyboard and paints; the game runs on a thread of its
// own. They share the key queue, the cells and the wake-up pipe.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "screen/cells.h"
#include "screen/command_line.h"
#include "screen/screen.h"
#include "screen/terminal_loop.h"
#include "screen/terminal_session.h"
#include "screen/terminal_signals.h"
#include "screen/terminal_wake.h"

namespace {

bool start_terminal(std::string& why) {
  if (!terminal_wake::open()) {
    why = std::string("cannot make a pipe (") + std::strerror(errno) + ")";
    return false;
  }
  terminal_signals::install();
  return terminal_session::start(why);
}

}  // namespace

int run_front_end(int argc, char** argv, void (*game)()) {
  if (print_info_option(argc, argv)) return 0;
  remember_arguments(argc, argv);
  std::string why;
  if (!start_terminal(why)) {
    std::fprintf(stderr, "gulpquest-term: %s\n", why.c_str());
    return 1;
  }
  cells::set_change_hook(terminal_wake::screen_changed);
  std::thread([game] {
    terminal_signals::keep_from_this_thread();
    game();
    end_program(0);
  }).detach();
  terminal_loop::run();
}
