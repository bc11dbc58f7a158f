#include "screen/recording/viewer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "screen/cells.h"
#include "screen/front_end.h"
#include "screen/keys.h"
#include "screen/picture.h"

namespace viewer {
namespace {

constexpr double slowest = 0.25;
constexpr double fastest = 16;

struct Viewer {
  bool started = false;
  bool paused = false;
  bool stepping = false;  // paused, but going on to the next change
  std::uint64_t step_from = 0;
  bool ending = false;
  double speed = 1;
  double shown = 0;  // the recorded clock at the last reading given
  // The replay's clock: `recorded_base` at `real_base`, then `speed`
  // recorded seconds a real one. Real time held (a terminal too small to
  // show the screen) does not count.
  double recorded_base = 0;
  double real_base = 0;
  std::string typed;  // the digits of a level to go to
  int seeking = 0;    // the level whose start the replay runs on to, or 0
  bool rewinding = false;
};

Viewer viewer;
bool jumps = false;

const FrontEnd& playing() { return front_end::playing(); }

double replay_now() { return viewer.recorded_base + (playing().clock_seconds() - viewer.real_base) * viewer.speed; }

void rebase(double recorded) {
  viewer.recorded_base = recorded;
  viewer.real_base = playing().clock_seconds();
}

void change_speed(double factor) {
  const double now = viewer.paused ? viewer.shown : replay_now();
  viewer.speed = std::clamp(viewer.speed * factor, slowest, fastest);
  rebase(now);
}

// To the start of `wanted`: on from here when it comes later than the
// level shown, else again from the start.
void go_to_level(int wanted) {
  if (wanted < 1) return;
  const int shown = picture::level_shown();
  viewer.seeking = wanted;
  viewer.rewinding = shown == 0 || wanted <= shown;
}

void type_digit(char digit) {
  if (viewer.typed.size() < 6) viewer.typed += digit;
}

// The level keys; false for any other.
bool jump(const std::string& key) {
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    type_digit(key[0]);
  } else if (key == "\r") {
    if (!viewer.typed.empty()) go_to_level(std::stoi(viewer.typed));
    viewer.typed.clear();
  } else if (key == "]") {
    go_to_level(picture::level_shown() + 1);
  } else if (key == "[") {
    go_to_level(std::max(1, picture::level_shown() - 1));
  } else {
    return false;
  }
  return true;
}

void take(const std::string& key) {
  if (jumps && jump(key)) return;
  if (key == " ") {
    // A pause holds the replay where it stands, in the middle of a wait too.
    if (!viewer.paused) viewer.shown = std::max(viewer.shown, replay_now());
    viewer.paused = !viewer.paused;
    viewer.stepping = false;
    if (!viewer.paused) rebase(viewer.shown);
  } else if (key == "+" || key == "=") {
    change_speed(2);
  } else if (key == "-" || key == "_") {
    change_speed(0.5);
  } else if (key == "." && viewer.paused) {
    viewer.stepping = true;
    viewer.step_from = cells::version();
  } else if (key == "\x1B" || key == keys::named_key(keys::named::close)) {
    viewer.ending = true;
  }
}

void take_keys() {
  for (std::string key = keys::pop(); !key.empty(); key = keys::pop()) take(key);
}

// Every wait shows the screen first: what the game drew is whole.
void rest(double deadline) {
  playing().rest_begins();
  playing().rest(deadline, true);
}

// Holds while paused; a step ends once the screen has changed.
bool settle() {
  take_keys();
  for (;;) {
    if (viewer.ending) return false;
    if (viewer.stepping && cells::version() != viewer.step_from) viewer.stepping = false;
    if (!viewer.paused || viewer.stepping) return true;
    rest(front_end::forever);
    take_keys();
  }
}

}  // namespace

void start() { viewer = Viewer{}; }

void reading(double seconds) {
  if (viewer.started) return;
  viewer.started = true;
  viewer.shown = seconds;
  rebase(seconds);
}

// A seek ends at the first rest that shows its level, and the replay's
// clock goes on from the reading before it: the screen stays up as long
// as it did when played.
bool arrived() {
  if (picture::level_shown() != viewer.seeking) return false;
  viewer.seeking = 0;
  rebase(viewer.shown);
  return true;
}

bool pace(double seconds) {
  if (viewer.seeking != 0 && !arrived()) {
    take_keys();
    viewer.shown = seconds;
    return !viewer.ending;
  }
  // Before the game's first reading of the clock (a daily or seeded game
  // reads none on its title) the recorded clock has no start yet: the
  // screens before it wait for nothing, rather than from 0 to the first.
  if (!viewer.started) return settle();
  if (!settle()) return false;
  while (!viewer.paused) {
    const double ahead = seconds - replay_now();
    if (ahead <= 0) break;
    rest(viewer.real_base + (seconds - viewer.recorded_base) / viewer.speed);
    if (!settle()) return false;
  }
  viewer.shown = seconds;
  if (viewer.paused) rebase(seconds);  // a step moves the clock along
  return true;
}

bool look(const std::string& key) {
  if (!key.empty()) take(key);
  take_keys();
  return !viewer.ending;
}

void hold() {
  keys::clear();
  rest(front_end::forever);
  keys::pop();
}

double speed() { return viewer.speed; }

bool paused() { return viewer.paused && !viewer.stepping; }

std::string level_typed() { return viewer.typed; }

void allow_jumps() { jumps = true; }

bool seeking() { return viewer.seeking != 0; }

bool rewinding() { return viewer.rewinding; }

void rewound() { viewer.rewinding = false; }

}  // namespace viewer
