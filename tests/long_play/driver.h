// The long-play driver: the real game, from program start, through the
// headless front end, for hours of game time. Between every two frames it
// checks that state and screen agree; a run that breaks one stops there
// and hands back the script that replays it.
#pragma once

#include <cstdint>
#include <string>

#include "tests/long_play/script.h"

namespace long_play {

// What a run went through.
struct Tally {
  std::int64_t frames = 0;
  double seconds = 0;  // of game time
  std::int64_t keys = 0;
  int programs = 0;
  int games = 0;
  int catches = 0;
  int killing_blasts = 0;  // frames in which a bomb killed
  int monsters_killed = 0;
  int level_clears = 0;
  int quits = 0;             // Escape, then Y
  int games_over_again = 0;  // "Go back for more?" answered Y
  int games_over_ended = 0;  // ... and N
  std::int32_t highest_level = 0;
};

struct Outcome {
  Tally tally;
  std::string fault;  // "" when every check held
  Script script;
};

// Adds one run's tally to a sum of runs; the highest level is the highest of all.
void add(Tally& all, const Tally& one);

// Writes a failing run's script to long_play_failure_SEED.txt; returns the
// file's name.
std::string write_failure(std::uint32_t seed, const Script& script);

// Plays programs one after another for `seconds` of game time, every choice
// drawn from `seed`.
Outcome drive(std::uint32_t seed, double seconds);

// Plays a written script again, with the same checks. A program whose keys
// run out while the game waits for one simply ends.
Outcome replay(const Script& script);

}  // namespace long_play
