// The frame loop's frames that change nothing but its two clocks, counted
// over at once. Where no monster is alive and no bomb counts down (idle), a
// frame that reads no key only reads the clock: once to ask whether the monsters
// are due and once more when they are (their clock is that reading), the
// same for the bombs, and then it rests until the earlier of the two comes
// due. A replay whose recording foresees every answer of such frames gets
// the same clocks, readings and screen by adding them up here as it would
// by playing them, in the same double arithmetic as the game.
#pragma once

#include <cstdint>

namespace idle_frames {

// The readings, in seconds, at the last monster step and bomb tick.
struct Clocks {
  double monster = 0;
  double bomb = 0;
};

// Seconds between monster steps and between bomb ticks.
struct Paces {
  double monster = 0;
  double bomb = 0;
};

// Where the frame rests until, from the clocks it leaves.
double deadline(const Clocks& clocks, const Paces& paces);

struct Passed {
  std::int64_t frames = 0;        // each reads one key (none) and rests once
  std::int64_t answers = 0;       // its key read and readings, all foreseen
  std::int64_t last_reading = 0;  // milliseconds
  Clocks clocks;                  // as the last frame leaves them
};

// From a frame that has left `clocks` and rests, the clock last read at
// `last_reading` ms: the frames after it that fit in fewer than
// `answers_left` foreseen answers, each reading at most `clock_left` ms
// past `last_reading`. A frame in which neither clock comes due changes
// nothing at all (so far out that a double no longer tells 0.4 s, one
// never does); one in which either does is passed only when `idle`: with
// no monster alive and no bomb counting it changes nothing but the clocks.
Passed pass(const Clocks& clocks, const Paces& paces, std::int64_t last_reading, std::int64_t answers_left,
            std::int64_t clock_left, bool idle);

}  // namespace idle_frames
