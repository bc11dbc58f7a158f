// The keyboard and the clock of the window and the terminal: keys from the
// shared queue, time from the system's steady clock less the time held.
// Every wait sleeps on the key queue until a key comes or its deadline
// passes: nothing polls.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "screen/game_time.h"
#include "screen/keys.h"
#include "screen/recording/recorded_services.h"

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

void (*rest_hook)() = nullptr;

void beginning_to_rest() {
  if (rest_hook != nullptr) rest_hook();
}

// The steady clock less the time held; waits while the game is held.
std::int64_t game_milliseconds() {
  std::unique_lock lock(hold_state.mutex);
  hold_state.released.wait(lock, [] { return !hold_state.held; });
  return steady_milliseconds() - hold_state.total;
}

// The first millisecond of game time past a deadline given in seconds.
std::int64_t first_millisecond_past(double seconds) { return std::llround(seconds * 1000.0) + 1; }

// Sleeps until the game's clock reaches `target` milliseconds, or a key
// waits when `keys_wake`. Time held does not count.
void rest(std::int64_t target, bool keys_wake) {
  beginning_to_rest();
  for (;;) {
    if (keys_wake && keys::waiting()) return;
    const std::int64_t now = game_milliseconds();
    if (now >= target) return;
    const double seconds = static_cast<double>(target - now) / 1000.0;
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

void game_time::set_rest_hook(void (*hook)()) { rest_hook = hook; }

void game_time::resting() { beginning_to_rest(); }

double live::clock_seconds() { return game_time::seconds(); }

void live::wait_key() {
  beginning_to_rest();
  keys::wait();
}

void live::rest(double seconds, bool keys_wake) { ::rest(first_millisecond_past(seconds), keys_wake); }
