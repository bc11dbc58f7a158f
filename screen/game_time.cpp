#include "screen/game_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "screen/front_end.h"
#include "screen/keys.h"

namespace {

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

// Never destroyed: the game's thread may still wait on it while the main
// thread ends the process.
Hold& hold_state = *new Hold;

// A recorded clock may leap far ahead: a timed wait goes in pieces it can
// hold.
constexpr std::int64_t longest_wait_ms = 3'600'000;

// The steady clock less the time held; waits while the game is held.
std::int64_t game_milliseconds() {
  std::unique_lock lock(hold_state.mutex);
  hold_state.released.wait(lock, [] { return !hold_state.held; });
  return steady_milliseconds() - hold_state.total;
}

// The first millisecond of game time past a deadline given in seconds.
// Far deadlines stand at about 285,000 years.
std::int64_t first_millisecond_past(double seconds) {
  constexpr double farthest = 9e12;
  return std::llround(std::min(seconds, farthest) * 1000.0) + 1;
}

// Sleeps until the game's clock reaches `target` milliseconds, or a key
// waits when `keys_wake`. Time held does not count.
void rest_until(std::int64_t target, bool keys_wake) {
  for (;;) {
    if (keys_wake && keys::waiting()) return;
    const std::int64_t now = game_milliseconds();
    if (now >= target) return;
    const double seconds = static_cast<double>(std::min(target - now, longest_wait_ms)) / 1000.0;
    if (keys_wake) {
      keys::wait_for(seconds);
    } else {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
  }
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

double game_time::seconds() { return static_cast<double>(game_milliseconds()) / 1000.0; }

void game_time::rest(double deadline, bool keys_wake) {
  if (deadline == front_end::forever && keys_wake) return keys::wait();
  rest_until(first_millisecond_past(deadline), keys_wake);
}
