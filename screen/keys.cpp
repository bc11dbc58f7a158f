#include "screen/keys.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace keys {
namespace {

// A ring of the newest `capacity` keys.
struct Ring {
  std::array<std::string, capacity> slots;
  int first = 0;
  int count = 0;
};

// Never destroyed: the game's thread may still wait on the queue while the
// main thread ends the process, and a condition variable with a waiter
// cannot be torn down.
std::mutex& lock = *new std::mutex;
std::condition_variable& arrived = *new std::condition_variable;
Ring ring;

}  // namespace

void push(const std::string& key) {
  {
    std::lock_guard guard(lock);
    if (ring.count == capacity) {
      ring.first = (ring.first + 1) % capacity;  // the oldest makes room
      --ring.count;
    }
    ring.slots[(ring.first + ring.count) % capacity] = key;
    ++ring.count;
  }
  arrived.notify_all();
}

std::string pop() {
  std::lock_guard guard(lock);
  if (ring.count == 0) return "";
  std::string key = std::move(ring.slots[ring.first]);
  ring.first = (ring.first + 1) % capacity;
  --ring.count;
  return key;
}

bool waiting() {
  std::lock_guard guard(lock);
  return ring.count > 0;
}

int count() {
  std::lock_guard guard(lock);
  return ring.count;
}

void clear() {
  std::lock_guard guard(lock);
  ring.first = 0;
  ring.count = 0;
}

bool wait_for(double seconds) {
  std::unique_lock guard(lock);
  return arrived.wait_for(guard, std::chrono::duration<double>(seconds), [] { return ring.count > 0; });
}

void wait() {
  std::unique_lock guard(lock);
  arrived.wait(guard, [] { return ring.count > 0; });
}

}  // namespace keys
