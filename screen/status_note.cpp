/*
 * Keeps a text and a mark under one mutex and hands out copies. A setter that alters either one
 * raises a counter common to both, then calls the waker if one is set; an equal value does
 * neither.
 */
#include "screen/status_note.h"

#include <atomic>
#include <mutex>

namespace status_note {
namespace {

// Never deleted, so a thread still running during static destruction can use them.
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
  // The lock is released by now, so a waker that calls text() or mark() does not deadlock.
  changed();
}

std::string text() {
  std::lock_guard guard(lock);
  return shown;
}

std::uint64_t version() { return changes.load(); }

void on_change(void (*wake)()) { waker = wake; }

namespace {

template <typename Field>
void set_field(Field Mark::*field, Field value) {
  {
    std::lock_guard guard(lock);
    if (marked.*field == value) return;
    marked.*field = value;
  }
  changed();
}

}  // namespace

void set_witness(Witness state) { set_field(&Mark::state, state); }
void set_watchers(int watchers) { set_field(&Mark::watchers, watchers); }
void set_waiting_for_key(bool waiting) { set_field(&Mark::waiting_for_key, waiting); }

Mark mark() {
  std::lock_guard guard(lock);
  return marked;
}

std::string mark_text(const Mark& mark) {
  if (mark.state == Witness::none) return "";
  if (mark.state == Witness::lost) return "NOT WITNESSED";
  if (mark.watchers < 0) return "WITNESSED";
  // At most 11 + 10 + 9 = 30 characters, for 2147483647 watchers.
  return "WITNESSED  " + std::to_string(mark.watchers) + " watching";
}

int mark_color(const Mark& mark) { return mark.state == Witness::lost ? 12 : 10; }

}  // namespace status_note
