// The services of screen.h that reach the world, written once for every
// front end: the key queue and the clock pass through the session, which
// plays, records or replays the game, and the rest is the front end's.
#include <cstdlib>
#include <string>

#include "screen/front_end.h"
#include "screen/recording/session.h"
#include "screen/screen.h"

namespace {

const FrontEnd* chosen = nullptr;

}  // namespace

void front_end::use(const FrontEnd& front_end) { chosen = &front_end; }

const FrontEnd& front_end::playing() { return *chosen; }

void open_screen(bool windowed) { chosen->open_screen(windowed); }

void hide_pointer() { chosen->hide_pointer(); }

std::string read_key() { return session::key(); }

void wait_key() { session::wait_key(); }

void rest_until(double seconds) { session::rest(seconds, true); }

void pause_until(double seconds) { session::rest(seconds, false); }

double clock_seconds() { return session::clock(); }

void end_program(int code) {
  chosen->end(session::end(code));
  std::abort();  // a front end's end does not return
}
