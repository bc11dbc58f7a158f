// What a front end gives the game: one small set of functions, filled in
// once by each of the window, the terminal, the page and the headless
// front end, and chosen once at start-up. The services of screen.h are
// written once, over it (services.cpp), and a recording or a replay sits
// between them and whichever front end plays (recording/session.h).
//
// Keys cross the key queue (keys.h): every front end fills it as keys come.
// The picture crosses the cells (cells.h): every front end shows them.
#pragma once

#include <limits>
#include <string>

// How a replay came to its end, for the front end to tell the player.
struct ReplayEnding {
  enum class Kind {
    as_played,  // the game ended where its recording does, with `code`
    cut_off,    // the recording stops before its game did
    parted,     // the game asked what the recording does not hold
    stopped,    // the viewer asked to end (Escape)
  };
  Kind kind = Kind::as_played;
  int code = 0;
  std::string why;  // what to say: where it was cut off or why it parted
};

// Each front end fills the slots it has and leaves the rest null; the
// program entry that chooses it may wrap some (the desktop's end_replay
// and show_status are its own).
struct FrontEnd {
  // As a recording's header names it: window, terminal, web or headless.
  const char* name = nullptr;

  // Main thread, before the game: makes the front end ready, opening no
  // screen yet. False, with the reason in one line, where it cannot play.
  bool (*start)(std::string& why) = nullptr;
  // After start: runs `game`, which never returns (the process ends in
  // end), and never returns itself.
  void (*run)(void (*game)()) = nullptr;

  // The game's thread, as screen.h says.
  void (*open_screen)(bool windowed) = nullptr;
  void (*hide_pointer)() = nullptr;

  // A cell of the picture changed (the cells' change hook, which use()
  // installs); null where the front end looks for changes itself.
  void (*picture_changed)() = nullptr;

  // The game begins to rest: what it drew since it last rested is whole,
  // so show it now rather than each piece as it came.
  void (*rest_begins)() = nullptr;

  // The game reads a key: the oldest in the queue, "" when none waits.
  std::string (*read_key)() = nullptr;

  // The clock, in seconds counted in whole milliseconds.
  double (*clock_seconds)() = nullptr;

  // Rests until the clock reaches the first millisecond past `deadline`
  // (never, when it is `forever`) or, when `keys_wake`, until a key waits,
  // whichever comes first; at once when either already holds.
  void (*rest)(double deadline, bool keys_wake) = nullptr;

  // Closes the screen and ends the process with the code, through
  // front_end::leave. Never returns.
  void (*end)(int code) = nullptr;

  // A replay is over: tells the player how, keeps its last screen until
  // they have seen it, and ends. Never returns.
  void (*end_replay)(const ReplayEnding& ending) = nullptr;

  // One line about the program rather than the game (a replay and how it
  // stands, a recording that failed), "" for none; null where there is no
  // room for it outside the picture.
  void (*show_status)(const std::string& line) = nullptr;
};

namespace front_end {

constexpr double forever = std::numeric_limits<double>::infinity();

// Once, before the game starts; installs the picture's change hook.
void use(const FrontEnd& chosen);
const FrontEnd& playing();

// Said on standard error once the screen has closed (a terminal's screen
// would swallow it before), after "gulpquest: ", with a line end.
void say(const std::string& text);

// The one way out of every front end that ends the process, once its
// screen is closed: says what was to be said and ends with the code.
[[noreturn]] void leave(int code);

// From any thread, when the process is about to end by a signal: writes
// what the recording holds, so a bug report keeps its last seconds.
void keep_recording();
// What keep_recording() calls: set by the recording (recording/session.h).
void keep_recording_with(void (*keeper)());

}  // namespace front_end
