// Keys and time on the page. The game runs on the page's own thread, so
// every wait hands the thread back to the browser until a key comes or a
// timer falls due: nothing polls, and the tab rests.
#include <cmath>

#include "screen/keys.h"
#include "screen/recording/recorded_services.h"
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

double live::clock_seconds() { return web_page::now_milliseconds() / 1000.0; }

void live::wait_key() {
  while (!keys::waiting()) web_page::rest(-1, true);
}

void live::rest(double seconds, bool keys_wake) { ::rest(first_millisecond_past(seconds), keys_wake); }
