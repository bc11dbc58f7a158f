// The services that are the same wherever a real keyboard and clock stand
// behind the screen (the window and the terminal): keys from the shared
// queue, time from the system's steady clock.
#include <chrono>
#include <string>
#include <thread>

#include "screen/keys.h"
#include "screen/screen.h"

namespace {

// A frame loop that polls without pause gives the processor back while no
// key comes, and still sees a key within this time.
constexpr double key_poll_seconds = 0.001;
constexpr double wait_poll_seconds = 0.05;

using steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::int64_t steady_milliseconds() {
  return std::chrono::duration_cast<milliseconds>(steady::now().time_since_epoch()).count();
}

}  // namespace

std::string read_key() {
  std::string key = keys::pop();
  if (key.empty() && keys::wait_for(key_poll_seconds)) key = keys::pop();
  return key;
}

void wait_key() {
  while (!keys::wait_for(wait_poll_seconds)) {
  }
}

// The clock counts whole milliseconds, so a second reading within the same
// millisecond could only repeat the first: it waits for the next tick
// instead. A loop that polls the clock (the wipe's row pauses) then costs
// next to nothing, and every reading is still exact to the millisecond.
double clock_seconds() {
  thread_local std::int64_t last_reading = -1;
  std::int64_t now = steady_milliseconds();
  if (now == last_reading) {
    std::this_thread::sleep_until(steady::time_point(milliseconds(now + 1)));
    now = steady_milliseconds();
  }
  last_reading = now;
  return static_cast<double>(now) / 1000.0;
}
