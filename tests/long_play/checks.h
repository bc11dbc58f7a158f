// What must hold between any two frames of play: the game's state and the
// screen a player sees agree, and every figure stays within its bounds.
#pragma once

#include <cstdint>
#include <string>

namespace long_play {

// What the checks remember from one frame to the next within a game.
struct Memory {
  std::int32_t last_score = 0;
};

// "" when everything holds, otherwise what does not, in a few words.
std::string check_frame(Memory& memory);

}  // namespace long_play
