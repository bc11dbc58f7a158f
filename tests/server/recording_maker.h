// Real recordings for the server's tests and load tools: the long-play
// player plays a game headless from level 1, as a quick player does, and
// after `seconds` of game time quits it as a player would (Escape and Y, or
// N at the game-over question). Each seed plays another game; `arguments`
// is the game's command line ("--daily=N" for a daily game).
#pragma once

#include <cstdint>
#include <string>

namespace recording_maker {

// The whole recording, or "" where that seed's game did not end well.
std::string play(std::uint32_t seed, double seconds, const std::string& arguments = "");

}  // namespace recording_maker
