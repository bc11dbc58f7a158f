// The real recordings a load sends, read from the folder that
// gulpquest-make-recordings filled, and when each line of one was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recordings {

struct Recording {
  std::string path;
  std::string text;
  // Whole lines, and the moment of each on the game's recorded clock, in
  // seconds from its first reading (for witnessed play).
  std::vector<std::string> lines;
  std::vector<double> due;
};

// The first `count` recordings of the folder (0: all), in name order;
// throws when there are fewer.
std::vector<Recording> load(const std::string& folder, std::size_t count);

// Fills `lines` and `due` of each recording from the prover's --clock
// verdict, `threads` provers at once; false when one proves nothing.
bool time_lines(std::vector<Recording>& all, const std::string& prover, int threads);

// A game of about `seconds` played from the seed a witnessing server handed
// out, as a quick player plays it, with its lines timed; throws when no
// player's game ends well.
Recording seeded(std::int64_t seed, double seconds, const std::string& prover);

}  // namespace recordings
