/*
 * Pays points in fives, so 495 plus two steps still stops at 500 and earns the life.
 */
#include "game/points.h"

#include "game/state.h"

void award_points(std::int32_t steps) {
  for (std::int32_t step = 0; step < steps; ++step) {
    score += 5;
    if (score % 500 == 0) lives += 1;
  }
}
