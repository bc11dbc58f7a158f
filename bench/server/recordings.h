// The real recordings a load sends, read from the folder that
// gulpquest-make-recordings filled, and when each line of one was written.
#pragma once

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

}  // namespace recordings
