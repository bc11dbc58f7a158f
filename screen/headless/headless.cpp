#include "screen/headless/headless.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "screen/command_line.h"
#include "screen/keys.h"
#include "screen/picture.h"
#include "screen/recording/session.h"
#include "screen/screen.h"

namespace headless {
namespace {

// A rest ends on the first reading past its deadline: the real clocks
// count whole milliseconds.
constexpr double resolution = 0.001;
constexpr double no_limit = 1e300;
// A game that reads keys this often without ever reading the clock is stuck.
constexpr std::int64_t stuck_reads = 50'000'000;

struct Machine {
  double clock = 0;
  double step = 0.001;
  double limit = no_limit;
  std::multimap<double, std::string> script;  // keys still to arrive, by time
  bool open = false;
  bool window = false;
  bool pointer = true;
  int waits = 0;
  std::int64_t clock_reads = 0;
  std::int64_t reads_since_clock = 0;
  std::function<void()> observer;
};

Machine machine;

// Keys whose time has come join the queue, in the order they were typed.
void deliver() {
  auto due = machine.script.begin();
  while (due != machine.script.end() && due->first <= machine.clock) {
    keys::push(due->second);
    due = machine.script.erase(due);
  }
}

void check_limit() {
  if (machine.clock > machine.limit) throw Stopped{"the clock passed the test's time limit"};
}

// The clock goes straight to `seconds` (never back), and the keys due by
// then arrive.
void jump_to(double seconds) {
  if (seconds > machine.clock) machine.clock = seconds;
  check_limit();
  deliver();
}

// Until a key waits: the next scripted one, or Stopped when there is none.
void wait_for_key() {
  deliver();
  if (!keys::waiting()) {
    if (machine.script.empty()) throw Stopped{"waiting for a key the script does not hold"};
    jump_to(machine.script.begin()->first);
  }
  ++machine.waits;
}

// Until the first reading past `deadline`, or the next scripted key if
// `keys_wake` and it comes first.
void rest(double deadline, bool keys_wake) {
  if (keys_wake && deadline == front_end::forever) return wait_for_key();
  deliver();
  if (keys_wake && keys::waiting()) return;
  if (machine.clock > deadline) return;
  const double end = deadline + resolution;
  if (keys_wake && !machine.script.empty() && machine.script.begin()->first < end) {
    jump_to(machine.script.begin()->first);
    return;
  }
  jump_to(end);
}

}  // namespace

std::string play_to_the_end(const std::function<void()>& game) {
  try {
    game();
  } catch (const Ended& ended) {
    return "ended " + std::to_string(ended.code);
  } catch (const Stopped& stopped) {
    return stopped.why;
  }
  return "returned";
}

void reset(double start) {
  front_end::use(front_end);
  session::stop();
  machine = Machine{};
  set_argument_text("");
  machine.clock = start;
  keys::clear();
  cells::reset();
}

void type(const std::string& key) { keys::push(key); }
void type_at(double seconds, const std::string& key) {
  machine.script.emplace(seconds, key);
  deliver();
}
void type_after(double seconds, const std::string& key) { type_at(machine.clock + seconds, key); }

int keys_waiting() { return keys::count(); }
int keys_scripted() { return static_cast<int>(machine.script.size()); }

std::string up() { return keys::named_key(keys::named::up); }
std::string down() { return keys::named_key(keys::named::down); }
std::string left() { return keys::named_key(keys::named::left); }
std::string right() { return keys::named_key(keys::named::right); }
std::string escape() { return "\x1B"; }
std::string close_request() { return keys::named_key(keys::named::close); }

double now() { return machine.clock; }
void set_clock(double seconds) {
  machine.clock = seconds;
  deliver();
}
void advance(double seconds) { set_clock(machine.clock + seconds); }
void set_clock_step(double seconds) { machine.step = seconds; }
void stop_at(double seconds) { machine.limit = seconds; }
void stop_after(double seconds) { machine.limit = machine.clock + seconds; }

int waits() { return machine.waits; }
std::int64_t clock_reads() { return machine.clock_reads; }

void on_read_key(std::function<void()> observer) { machine.observer = std::move(observer); }

void set_arguments(const std::string& text) { set_argument_text(text); }

bool screen_open() { return machine.open; }
bool windowed() { return machine.window; }
bool pointer_hidden() { return !machine.pointer; }

cells::Cell cell(int row, int column) { return cells::at(row, column); }

std::string row_text(int row) { return picture::row_codes(row); }

std::uint8_t pixel(int x, int y) { return cells::pixel(x, y); }

}  // namespace headless

namespace headless {
namespace {

bool start(std::string&) { return true; }

void run(void (*game)()) { session::run(game); }

void open_screen(bool windowed) {
  machine.open = true;
  machine.window = windowed;
  cells::reset();
}

void hide_pointer() { machine.pointer = false; }

void rest_begins() {}

std::string read_key() {
  if (machine.observer) machine.observer();
  deliver();
  if (++machine.reads_since_clock > stuck_reads) throw Stopped{"keys read with no clock reading"};
  return keys::pop();
}

double clock_seconds() {
  check_limit();
  const double reading = machine.clock;
  machine.clock += machine.step;
  ++machine.clock_reads;
  machine.reads_since_clock = 0;
  deliver();
  return reading;
}

void end(int code) { throw Ended{code}; }

// A replay stops the game as a played one would, or with the reason why.
void end_replay(const ReplayEnding& ending) {
  switch (ending.kind) {
    case ReplayEnding::Kind::as_played:
    case ReplayEnding::Kind::stopped:
      throw Ended{ending.code};
    case ReplayEnding::Kind::cut_off:
    case ReplayEnding::Kind::parted:
      throw Stopped{ending.why};
  }
  throw Stopped{ending.why};
}

}  // namespace

const FrontEnd front_end{
    .name = "headless",
    .start = start,
    .run = run,
    .open_screen = open_screen,
    .hide_pointer = hide_pointer,
    .rest_begins = rest_begins,
    .read_key = read_key,
    .clock_seconds = clock_seconds,
    .rest = rest,
    .end = end,
    .end_replay = end_replay,
};

namespace {

// Tests call the services without ever starting a program.
const bool in_use_from_the_start = (front_end::use(front_end), true);

}  // namespace

}  // namespace headless

int run_front_end(int argc, char** argv, void (*game)()) {
  const command_line::Options options = command_line::parse(argc, argv);
  if (command_line::print_info(options)) return 0;
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s\n", options.error.c_str());
    return options.status;
  }
  headless::reset();
  set_argument_text(options.arguments);
  try {
    game();
  } catch (const headless::Ended& ended) {
    return ended.code;
  } catch (const headless::Stopped&) {
    return 2;
  }
  return 0;
}
