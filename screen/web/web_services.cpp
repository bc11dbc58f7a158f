// Keys and time on the page. The game runs on the page's own thread, so
// every wait hands the thread back to the browser until a key comes or a
// timer falls due: nothing polls, and the tab rests.
#include <cmath>
#include <string>

#include "screen/keys.h"
#include "screen/recording/recording_session.h"
#include "screen/recording/replay_session.h"
#include "screen/screen.h"
#include "screen/web/web_page.h"

namespace {

// The first millisecond of the clock past a deadline given in seconds.
double first_millisecond_past(double seconds) { return std::round(seconds * 1000.0) + 1; }

// Rests until the clock reaches `target` milliseconds, or a key waits when
// `keys_wake`. A timer that fires a little early only rests again.
void rest(double target, bool keys_wake) {
  for (;;) {
    if (keys_wake && keys::waiting()) return;
    const double now = web_page::now_milliseconds();
    if (!(now < target)) return;
    web_page::rest(target - now, keys_wake);
  }
}

}  // namespace

// A replay answers for the keyboard and the clock; a recording notes what
// they said.
std::string read_key() {
  if (replay_session::active()) return replay_session::key();
  return recording_session::key(keys::pop());
}

void wait_key() {
  if (replay_session::active()) return replay_session::waited();
  recording_session::waiting();
  while (!keys::waiting()) web_page::rest(-1, true);
}

void rest_until(double seconds) {
  if (replay_session::active()) return replay_session::rest(seconds);
  recording_session::rest(seconds);
  rest(first_millisecond_past(seconds), true);
}

void pause_until(double seconds) {
  if (replay_session::active()) return replay_session::rest(seconds);
  recording_session::rest(seconds);
  rest(first_millisecond_past(seconds), false);
}

double clock_seconds() {
  if (replay_session::active()) return replay_session::clock();
  return recording_session::clock(web_page::now_milliseconds() / 1000.0);
}
