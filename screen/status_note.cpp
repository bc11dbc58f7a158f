#include "screen/status_note.h"

#include <atomic>
#include <mutex>

namespace status_note {
namespace {

std::mutex& lock = *new std::mutex;
std::string& shown = *new std::string;
Mark marked;  // under the lock
std::atomic<std::uint64_t> changes{0};
std::atomic<void (*)()> waker{nullptr};

void changed() {
  ++changes;
  if (void (*wake)() = waker.load()) wake();
}

}  // namespace

void set(const std::string& note) {
  {
    std::lock_guard guard(lock);
    if (note == shown) return;
    shown = note;
  }
  changed();
}

std::string text() {
  std::lock_guard guard(lock);
  return shown;
}

std::uint64_t version() { return changes.load(); }

void on_change(void (*wake)()) { waker = wake; }

void set_mark(Mark mark) {
  {
    std::lock_guard guard(lock);
    if (mark == marked) return;
    marked = mark;
  }
  changed();
}

Mark mark() {
  std::lock_guard guard(lock);
  return marked;
}

std::string mark_text(const Mark& mark) {
  if (mark.state == Witness::none) return "";
  if (mark.state == Witness::lost) return "NOT WITNESSED";
  if (mark.watchers < 0) return "WITNESSED";
  return "WITNESSED  " + std::to_string(mark.watchers) + " watching";
}

int mark_color(const Mark& mark) { return mark.state == Witness::lost ? 12 : 10; }

}  // namespace status_note
