// Watches a replayed game from between its frames and keeps the best
// game the recording finished: a game ends when its last life is lost
// (the game-over screen) or when the player quits with Escape and Y.
//
// Its time is the game's own, by the replay's clock: from the first frame
// of its first level to its last frame, so neither the title before it nor
// the last screen after it (the ending's reading) counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prover/verdict.h"

namespace game_watch {

struct Game {
  std::int64_t score = 0;
  std::int64_t level = 0;
  std::int64_t food_eaten = 0;
  double seconds = 0;  // from the first frame of its first level to its last frame; never negative
  std::string ended;   // "caught" or "quit"
  // Every go at a level, in order. Kept for the best game only: that is
  // the run the board shows.
  std::vector<verdict::Mark> marks;
};

// From now on, every key read and every recorded clock reading is seen.
void start();
// Each clock reading the recording gives, in milliseconds.
void reading(std::int64_t milliseconds);
// The program ended with status 0: a game still in play was quit.
void program_ended();

int finished_games();
// The best finished game: the highest score, the first of equal ones.
const Game& best();

}  // namespace game_watch
