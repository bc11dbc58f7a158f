/*
 * The mask set by `hold` is inherited by threads started later, so an ending signal stays pending
 * until the thread from `watch` takes it with `sigwait`.
 */
#include "screen/window/sdl_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "screen/front_end.h"
#include "screen/signal_end.h"
#include "screen/window/sdl_requests.h"

namespace sdl_signals {
namespace {

constexpr int ending[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t held;
sigset_t before;
bool any_held = false;

bool ignored(int signal) {
  // A null new action only reads the current one.
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void hold() {
  sigemptyset(&held);
  for (const int signal : ending) {
    if (ignored(signal)) continue;
    sigaddset(&held, signal);
    any_held = true;
  }
  pthread_sigmask(SIG_BLOCK, &held, &before);
}

void release() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }

void watch() {
  if (!any_held) return;
  std::thread([] {
    int signal = 0;
    while (sigwait(&held, &signal) != 0) {
    }
    // Comes before the main thread is told, since that may end the process.
    front_end::keep_recording();
    // With no event queued, this thread ends the process itself.
    if (!sdl_requests::signal_arrived(signal)) end_by(signal);
  }).detach();
}

void end_by(int signal) { signal_end::end_by(signal); }

}  // namespace sdl_signals
