// The services that are the same wherever a real keyboard and clock stand
// behind the screen (the window and the terminal): keys from the shared
// queue, time from the system's steady clock.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "screen/game_time.h"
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

// Held time, kept out of the game's clock.
struct Hold {
  std::mutex mutex;
  std::condition_variable released;
  bool held = false;
  std::int64_t since = 0;  // when the hold began
  std::int64_t total = 0;  // every hold that has ended
};

Hold hold_state;

// The steady clock less the time held; waits while the game is held.
std::int64_t game_milliseconds() {
  std::unique_lock lock(hold_state.mutex);
  hold_state.released.wait(lock, [] { return !hold_state.held; });
  return steady_milliseconds() - hold_state.total;
}

}  // namespace

void game_time::hold(bool held) {
  std::lock_guard lock(hold_state.mutex);
  if (held == hold_state.held) return;
  hold_state.held = held;
  if (held) {
    hold_state.since = steady_milliseconds();
    return;
  }
  hold_state.total += steady_milliseconds() - hold_state.since;
  hold_state.released.notify_all();
}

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
  std::int64_t now = game_milliseconds();
  if (now == last_reading) {
    std::this_thread::sleep_until(steady::time_point(milliseconds(steady_milliseconds() + 1)));
    now = game_milliseconds();
  }
  last_reading = now;
  return static_cast<double>(now) / 1000.0;
}
