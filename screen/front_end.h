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

struct FrontEnd {
  // As a recording's header names it: window, terminal, web or headless.
  const char* name;

  // Main thread, before the game: makes the front end ready, opening no
  // screen yet. False, with the reason in one line, where it cannot play.
  bool (*start)(std::string& why);
  // After start: runs `game` and never returns (the process ends in end).
  void (*run)(void (*game)());

  // The game's thread, as screen.h says.
  void (*open_screen)(bool windowed);
  void (*hide_pointer)();

  // The game begins to rest: what it drew since it last rested is whole,
  // so show it now rather than each piece as it came.
  void (*show)();

  // The game reads a key: the oldest in the queue, "" when none waits.
  std::string (*read_key)();

  // The clock, in seconds counted in whole milliseconds.
  double (*clock_seconds)();

  // Rests until the clock reaches the first millisecond past `deadline`
  // (never, when it is `forever`) or, when `keys_wake`, until a key waits,
  // whichever comes first; at once when either already holds.
  void (*rest)(double deadline, bool keys_wake);

  // Closes the screen and ends the process with the code. Never returns.
  void (*end)(int code);

  // A replay is over: tells the player how, keeps its last screen until
  // they have seen it, and ends. Never returns.
  void (*end_replay)(const ReplayEnding& ending);
};

namespace front_end {

constexpr double forever = std::numeric_limits<double>::infinity();

// Once, before the game starts.
void use(const FrontEnd& chosen);
const FrontEnd& playing();

}  // namespace front_end
