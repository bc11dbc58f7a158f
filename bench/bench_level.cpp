/*
 * Puts the game's global state at the start of a chosen level for a benchmark, and counts the
 * entries of the global lists not yet marked dead or eaten.
 */
#include "bench/bench_level.h"

#include "game/state.h"
#include "screen/headless/headless.h"

void start_game_at_level(std::int32_t number) {
  headless::reset(1000);
  headless::set_clock_step(0);
  reset_state();
  start_new_game();
  // Set last, so that neither reset above can overwrite the level asked for.
  level = number;
}

std::int32_t live_monsters() {
  std::int32_t live = 0;
  for (const Monster& monster : monsters) live += monster.dead == 0;
  return live;
}

std::int32_t food_left() {
  std::int32_t left = 0;
  for (const FoodItem& item : food) left += item.eaten == 0;
  return left;
}
