// A witnessed game as the store keeps it, read back: its recording's text,
// and when each of its messages arrived, for the pace rules. Chunks may
// overlap (a line sent again after a reconnect, kept by two servers in
// turn): each line counts once, from the first chunk that holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/store.h"
#include "server/witness/pace.h"

namespace witness {

struct KeptGame {
  std::string text;  // the lines in order, each once; up to the first gap
  int lines = 0;
  bool ended = false;         // its last line ends the game
  std::int64_t last_ms = -1;  // when its last chunk arrived (wall clock); -1 for none
  std::vector<pace::Arrival> arrivals;
};

// `longest_break_ms` bounds the allowance of a catch-up: each chunk sent
// late after a break is allowed the time since the chunk before it.
KeptGame read_back(const store::LiveGame& game);

int count_lines(std::string_view text);
// Whether the last of these whole lines is the recording's "end" line.
bool ends_game(std::string_view text);

}  // namespace witness
