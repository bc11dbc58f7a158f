#include "screen/terminal/terminal_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "screen/terminal/terminal_session.h"
#include "screen/terminal/terminal_wake.h"

namespace terminal_signals {
namespace {

constexpr int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashing[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Curses' own handlers (resize, Ctrl+Z) run on the main thread too.
constexpr int main_thread_only[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};

volatile std::sig_atomic_t arrived = 0;
struct sigaction before_crash[NSIG];

void on_ending(int signal) {
  arrived = signal;
  terminal_wake::wake();
}

// The handler that was there before (a sanitizer's, or the default) then
// takes the signal: a fault happens again on return, anything else is sent
// again.
void on_crash(int signal) {
  terminal_session::close_in_crash();
  sigaction(signal, &before_crash[signal], nullptr);
  raise(signal);
}

bool ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void install() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_ending;
  for (const int signal : ending) {
    if (!ignored(signal)) sigaction(signal, &action, nullptr);
  }
  action.sa_handler = on_crash;
  for (const int signal : crashing) sigaction(signal, &action, &before_crash[signal]);
}

void keep_from_this_thread() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : main_thread_only) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

int pending() { return arrived; }

}  // namespace terminal_signals
