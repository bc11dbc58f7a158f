#include "screen/terminal/terminal_session.h"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <thread>

#include "screen/terminal/terminal_colors.h"
#include "screen/terminal/terminal_draw.h"
#include "screen/terminal/terminal_input.h"

namespace terminal_session {
namespace {

struct Saved {
  termios modes;
  char reset[256];  // leaves the alternate screen, shows the cursor, plain colours
  int reset_length = 0;
  std::thread::id owner;
};

Saved saved;
std::atomic<bool> curses_open{false};

const char* capability(const char* name) {
  const char* text = tigetstr(name);
  return text == reinterpret_cast<const char*>(-1) ? nullptr : text;
}

int append_to_reset(int character) {
  if (saved.reset_length < static_cast<int>(sizeof saved.reset)) saved.reset[saved.reset_length++] = character;
  return character;
}

// Spelled out now, with padding, so a crash needs no terminfo to use it.
void prepare_reset() {
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    if (const char* text = capability(name)) tputs(text, 1, append_to_reset);
  }
}

// The terminal type must be known and able to place the cursor.
bool check_type(std::string& why) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    why = "TERM is not set, so the kind of terminal is unknown";
    return false;
  }
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    why = std::string("the terminal type \"") + type + "\" (TERM) is unknown";
    return false;
  }
  const bool places_cursor = capability("cup") != nullptr;
  del_curterm(cur_term);
  if (!places_cursor) why = std::string("the terminal \"") + type + "\" (TERM) cannot move its cursor";
  return places_cursor;
}

void close_at_exit() { close(); }

[[noreturn]] void close_on_terminate() {
  close_in_crash();
  std::abort();
}

}  // namespace

bool start(std::string& why) {
  std::setlocale(LC_ALL, "");
  if (!check_type(why)) return false;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &saved.modes) != 0) {
    why = "standard input and output must be a terminal";
    return false;
  }
  use_tioctl(TRUE);  // the terminal's own size, whatever LINES and COLUMNS were left saying
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    why = "curses cannot start on this terminal";
    return false;
  }
  saved.owner = std::this_thread::get_id();
  prepare_reset();
  curses_open = true;
  std::atexit(close_at_exit);
  std::set_terminate(close_on_terminate);
  terminal_input::start();
  terminal_colors::start();
  terminal_draw::start();
  return true;
}

void close() {
  if (std::this_thread::get_id() != saved.owner) {
    close_in_crash();
    return;
  }
  if (curses_open.exchange(false)) endwin();
}

void close_in_crash() {
  if (!curses_open.exchange(false)) return;
  if (write(STDOUT_FILENO, saved.reset, saved.reset_length) < 0) {
    // Nothing more can be done for a terminal that takes no output.
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved.modes);
}

}  // namespace terminal_session
