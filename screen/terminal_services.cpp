// The terminal front end's services on the game's thread. Whatever needs
// curses is asked of the main thread; keys come from the shared queue.
#include <chrono>
#include <string>
#include <thread>

#include "screen/cells.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/terminal_loop.h"

namespace {

// A frame loop that polls without pause gives the processor back while no
// key comes, and still sees a key within this time.
constexpr double key_poll_seconds = 0.001;
constexpr double wait_poll_seconds = 0.05;

}  // namespace

// A terminal has no window to choose; the cells are all there is.
void open_screen(bool) { cells::reset(); }

void hide_pointer() { terminal_loop::ask_hide_cursor(); }

std::string read_key() {
  std::string key = keys::pop();
  if (key.empty() && keys::wait_for(key_poll_seconds)) key = keys::pop();
  return key;
}

void wait_key() {
  while (!keys::wait_for(wait_poll_seconds)) {
  }
}

double clock_seconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) / 1000.0;
}

void end_program(int code) {
  terminal_loop::ask_end(code);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the main thread ends the process
}
