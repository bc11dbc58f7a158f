/*
 * Passes requests, picture changes, signals and status lines to the main thread as four SDL event
 * types. A request blocks its caller on a condition variable until answer runs; the others return
 * at once. Picture and status changes each keep a pending flag, so that repeated changes share one
 * queued event.
 */
#include "screen/window/sdl_requests.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace sdl_requests {
namespace {

// The value SDL_RegisterEvents returns on failure, so it matches no registered type before start.
Uint32 request_event = static_cast<Uint32>(-1);
Uint32 picture_event = static_cast<Uint32>(-1);
Uint32 signal_event = static_cast<Uint32>(-1);
Uint32 status_event = static_cast<Uint32>(-1);

std::mutex lock;
std::condition_variable answered;
Request waiting;
bool done = false;

std::atomic<bool> picture_drawn{false};    // since the game last rested
std::atomic<bool> picture_pending{false};  // a wake-up is on its way

bool push_event(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return SDL_PushEvent(&event) == 1;
}

}  // namespace

bool start() {
  const Uint32 first = SDL_RegisterEvents(4);
  if (first == static_cast<Uint32>(-1)) return false;
  request_event = first;
  picture_event = first + 1;
  signal_event = first + 2;
  status_event = first + 3;
  return true;
}

void ask(const Request& request) {
  // One request at a time: the game's thread asks, and so may another (a
  // witnessed game's status, from the network's thread).
  static std::mutex& one_at_a_time = *new std::mutex;
  // Held until the answer is seen, so a second caller can neither overwrite `waiting` nor reset
  // `done` before the first wakes.
  std::lock_guard turn(one_at_a_time);
  std::unique_lock guard(lock);
  waiting = request;
  done = false;
  push_event(request_event);
  // Waiting releases `lock`, which take and answer need; the test of `done` also covers an answer
  // that comes early and spurious wake-ups.
  answered.wait(guard, [] { return done; });
}

void picture_changed() { picture_drawn.store(true); }

void game_resting() {
  if (!picture_drawn.exchange(false)) return;
  // A wake-up that could not be queued is tried again at the next rest.
  if (!picture_pending.exchange(true) && !push_event(picture_event)) {
    picture_pending.store(false);
    picture_drawn.store(true);
  }
}

bool is_request(const SDL_Event& event) { return event.type == request_event; }

bool signal_arrived(int signal) {
  SDL_Event event{};
  event.type = signal_event;
  event.user.code = signal;
  return SDL_PushEvent(&event) == 1;
}

int signal_of(const SDL_Event& event) { return event.type == signal_event ? event.user.code : 0; }

Request take() {
  std::lock_guard guard(lock);
  return waiting;
}

void answer() {
  {
    std::lock_guard guard(lock);
    waiting = Request{};
    done = true;
  }
  answered.notify_all();
}

// Clearing the flag before the picture is read lets a change during the read queue another
// wake-up.
bool take_picture_change() { return picture_pending.exchange(false); }

namespace {

std::mutex& status_lock = *new std::mutex;
std::string& status_asked = *new std::string;
std::atomic<bool> status_pending{false};

}  // namespace

void status_changed(const std::string& line) {
  {
    std::lock_guard guard(status_lock);
    status_asked = line;
  }
  if (!status_pending.exchange(true) && !push_event(status_event)) status_pending.store(false);
}

bool is_status(const SDL_Event& event) { return event.type == status_event; }

std::string take_status() {
  // Cleared before the line is read: a line stored in between may cause one spare wake-up, but is
  // not missed.
  status_pending.store(false);
  std::lock_guard guard(status_lock);
  return status_asked;
}

}  // namespace sdl_requests
