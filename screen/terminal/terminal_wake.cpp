#include "screen/terminal/terminal_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace terminal_wake {
namespace {

int ends[2] = {-1, -1};
std::atomic<bool> change_pending{false};
std::atomic<bool> wake_sent{false};  // for the changes not yet taken

}  // namespace

bool open() { return pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0; }

void wake() {
  // A full pipe already holds a wake; nothing is lost when this one fails.
  if (ends[1] >= 0 && write(ends[1], "!", 1) < 0) return;
}

void screen_changed() { change_pending = true; }

void game_resting() {
  if (change_pending && !wake_sent.exchange(true)) wake();
}

bool screen_change_waiting() { return change_pending; }

void screen_taken() {
  wake_sent = false;
  change_pending = false;
}

int fd() { return ends[0]; }

void drain() {
  char taken[64];
  while (ends[0] >= 0 && read(ends[0], taken, sizeof taken) > 0) {
  }
}

}  // namespace terminal_wake
