// The game's thread and the main thread share the key queue, the cells and
// the wake-up pipe.
#include "screen/terminal/terminal_front_end.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include "screen/cells.h"
#include "screen/game_time.h"
#include "screen/terminal/terminal_loop.h"
#include "screen/terminal/terminal_session.h"
#include "screen/terminal/terminal_signals.h"
#include "screen/terminal/terminal_wake.h"

namespace terminal_front_end {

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
  game_time::set_rest_hook(terminal_wake::game_resting);
  std::thread([game] {
    terminal_signals::keep_from_this_thread();
    game();
    end_program(0);
  }).detach();
  terminal_loop::run();
}

}  // namespace terminal_front_end
