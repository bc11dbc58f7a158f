// A long-play run written down: every program started, where its clock
// began, the level the driver warped its first game to, and every key with
// the time it arrived. Replayed, it gives the very same run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace long_play {

struct TimedKey {
  double seconds;
  std::string key;  // as read_key gives it
};

struct Program {
  double start = 1000;        // the clock at program start; it seeds the game
  std::int32_t warp = 0;      // the first game begins at this level; 0 = level 1
  double stop = 0;            // the run ends when the clock passes it; 0 = never
  double clock_step = 0.001;  // how far each reading moves the clock
  std::vector<TimedKey> keys;
};

using Script = std::vector<Program>;

// One line a program, one line a key, the key's bytes in hex.
void write_script(std::ostream& out, const Script& script);

// Reads what write_script wrote; "" or what is wrong, with its line.
std::string read_script(std::istream& in, Script& script);

}  // namespace long_play
