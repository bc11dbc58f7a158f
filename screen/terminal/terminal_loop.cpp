#include "screen/terminal/terminal_loop.h"

#include <curses.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>

#include "screen/front_end.h"
#include "screen/game_time.h"
#include "screen/keys.h"
#include "screen/signal_end.h"
#include "screen/terminal/terminal_draw.h"
#include "screen/terminal/terminal_input.h"
#include "screen/terminal/terminal_session.h"
#include "screen/terminal/terminal_signals.h"
#include "screen/terminal/terminal_wake.h"

namespace terminal_loop {
namespace {

// Keys taken in one pass before the screen gets its turn.
constexpr int keys_per_pass = 64;
// The game may change a cell every frame; the terminal is painted at most
// this often, and at once when it has been quiet.
constexpr auto paint_gap = std::chrono::milliseconds(10);

using Clock = std::chrono::steady_clock;

std::atomic<bool> hide_cursor_asked{false};
std::atomic<bool> end_asked{false};
std::atomic<int> end_code{0};
std::mutex status_lock;
std::string status_asked;
std::atomic<bool> status_changed{false};

[[noreturn]] void end_by_signal(int signal) {
  front_end::keep_recording();  // what the game recorded so far
  terminal_session::close();
  signal_end::end_by(signal);
}

// The signal mask the loop waits with: the main thread's own, but with the
// resize signal let through, which is blocked everywhere else. A resize can
// then only arrive while the loop waits, and always ends the wait.
sigset_t waiting_mask;

void let_resizes_in_only_while_waiting() {
  sigset_t resize;
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &resize, &waiting_mask);
  sigdelset(&waiting_mask, SIGWINCH);
}

// Returns once a key, a wake or a signal may be waiting, or when a held
// back paint is due; with nothing to paint it waits as long as that takes.
// A terminal that hung up ends the program as its hangup signal would.
void wait_for_news(Clock::time_point paint_due) {
  timespec until_paint{0, 0};
  const timespec* timeout = nullptr;
  if (terminal_wake::screen_change_waiting()) {
    const auto gap = std::max(Clock::duration::zero(), paint_due - Clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(gap);
    until_paint.tv_sec = seconds.count();
    until_paint.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(gap - seconds).count();
    timeout = &until_paint;
  }
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_wake::fd(), POLLIN, 0}};
  if (ppoll(watched, 2, timeout, &waiting_mask) > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    end_by_signal(SIGHUP);
  }
}

// Queues the keys that came; true when the terminal changed size. Keys
// typed while the terminal is too small to show the cells are dropped: the
// player cannot see what they would do.
bool take_keys() {
  bool resized = false;
  for (int taken = 0; taken < keys_per_pass; ++taken) {
    const terminal_input::Input input = terminal_input::read();
    if (!input.waiting) break;
    resized = resized || input.resized;
    if (!input.key.empty() && terminal_draw::cells_fit()) keys::push(input.key);
  }
  return resized;
}

}  // namespace

void run() {
  let_resizes_in_only_while_waiting();
  game_time::hold(!terminal_draw::cells_fit());
  terminal_draw::paint(true);
  Clock::time_point paint_due = Clock::now();
  for (;;) {
    wait_for_news(paint_due);
    terminal_wake::drain();
    if (const int signal = terminal_signals::pending()) end_by_signal(signal);
    if (end_asked) {
      terminal_session::close();
      front_end::leave(end_code);
    }
    const bool resized = take_keys();
    // While the screen cannot be shown, the game stands still.
    game_time::hold(!terminal_draw::cells_fit());
    if (hide_cursor_asked.exchange(false)) curs_set(0);
    if (status_changed.exchange(false)) {
      std::lock_guard guard(status_lock);
      terminal_draw::set_status(status_asked);
    }
    const auto now = Clock::now();
    if (resized || (terminal_wake::screen_change_waiting() && now >= paint_due)) {
      terminal_wake::screen_taken();
      terminal_draw::paint(resized);
      paint_due = now + paint_gap;
    }
  }
}

void ask_hide_cursor() {
  hide_cursor_asked = true;
  terminal_wake::wake();
}

void ask_status(const std::string& line) {
  {
    std::lock_guard guard(status_lock);
    status_asked = line;
  }
  status_changed = true;
  terminal_wake::wake();
}

void ask_end(int code) {
  end_code = code;
  end_asked = true;
  terminal_wake::wake();
}

}  // namespace terminal_loop
