/*
 * Keeps one shared note under a lock, with a change counter that can be read without it.
 */
#include "screen/status_note.h"

#include <atomic>
#include <mutex>

namespace status_note {
namespace {

// Never destroyed, so threads still running at exit can use them.
std::mutex& lock = *new std::mutex;
std::string& shown = *new std::string;
std::atomic<std::uint64_t> changes{0};
std::atomic<void (*)()> waker{nullptr};

}  // namespace

void set(const std::string& note) {
  {
    std::lock_guard guard(lock);
    if (note == shown) return;
    shown = note;
  }
  // Counted before the wake, and outside the lock, so the waker may call text() without deadlock.
  ++changes;
  if (void (*wake)() = waker.load()) wake();
}

std::string text() {
  std::lock_guard guard(lock);
  return shown;
}

std::uint64_t version() { return changes.load(); }

void on_change(void (*wake)()) { waker = wake; }

}  // namespace status_note
