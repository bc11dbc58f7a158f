// Forcing the monsters' rolls: the generator is deterministic, so a test
// looks for a seed whose next draws give each live monster, in index order,
// the roll it needs, and seeds with it before the monsters move.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "screen/screen.h"

// What a roll makes a live monster do in one monster step.
enum class Roll { stay, chase, wander_up, wander_right, wander_down, wander_left };

namespace monster_rolls {

inline int draw(int sides) { return static_cast<int>(std::floor(random_unit() * sides)) + 1; }

// A roll of 1..100: up to 10 stays, 11..40 wanders (a second draw of 1..4:
// up, right, down, left), 41 and over chases.
inline bool next_draws_give(Roll roll) {
  const int r = draw(100);
  if (roll == Roll::stay) return r <= 10;
  if (roll == Roll::chase) return r >= 41;
  if (r < 11 || r > 40) return false;
  const int direction = draw(4);
  switch (roll) {
    case Roll::wander_up:
      return direction == 1;
    case Roll::wander_right:
      return direction == 2;
    case Roll::wander_down:
      return direction == 3;
    default:
      return direction == 4;
  }
}

}  // namespace monster_rolls

// Seeds the generator so that the live monsters roll as listed.
inline void force_rolls(const std::vector<Roll>& rolls) {
  for (int seed = 0; seed < 1'000'000; ++seed) {
    seed_random(seed);
    bool fits = true;
    for (Roll roll : rolls) fits = fits && monster_rolls::next_draws_give(roll);
    if (fits) {
      seed_random(seed);
      return;
    }
  }
  ADD_FAILURE() << "no seed gives these rolls";
}
