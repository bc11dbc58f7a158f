// What must hold between any two frames of play: the game's state and the
// screen a player sees agree, and every figure stays within its bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace long_play {

// What the checks remember from one frame to the next within a game.
struct Memory {
  std::int32_t last_score = 0;
  // The screen and the state of the last frame that passed: a frame in
  // which neither changed passes again without a look.
  std::uint64_t screen_version = 0;
  std::vector<std::int32_t> state;
  std::vector<std::int32_t> scratch;
};

// "" when everything holds, otherwise what does not, in a few words.
std::string check_frame(Memory& memory);

}  // namespace long_play
