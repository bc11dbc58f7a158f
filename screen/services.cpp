// The services of screen.h, written once for every front end: the key queue
// and the clock pass through the session, which plays, records or replays
// the game, printing draws into the shared character screen, which each
// front end shows in its own way, and the rest is the front end's.
#include <cstdlib>
#include <string>

#include "screen/cells.h"
#include "screen/front_end.h"
#include "screen/recording/session.h"
#include "screen/screen.h"

namespace {

const FrontEnd& chosen() { return front_end::playing(); }

}  // namespace

void open_screen(bool windowed) { chosen().open_screen(windowed); }

void hide_pointer() { chosen().hide_pointer(); }

std::string read_key() { return session::key(); }

void wait_key() { session::wait_key(); }

void rest_until(double seconds) { session::rest(seconds, true); }

void pause_until(double seconds) { session::rest(seconds, false); }

double clock_seconds() { return session::clock(); }

void end_program(int code) {
  chosen().end(session::end(code));
  std::abort();  // a front end's end does not return
}

void clear_screen() { cells::clear(); }

void locate(int row, int column) { cells::locate(row, column); }

void set_color(int foreground) { cells::set_color(foreground); }

void print_text(const std::string& text, bool line_end) { cells::print(text, line_end); }
