/*
 * Holds the single definition of the game's shared state and the two routines that put it back to
 * a starting point.
 */
#include "game/state.h"

OneBased<FoodItem> food;
OneBased<Monster> monsters;
OneBasedFixed<Bomb, 3> bombs;

std::int32_t player_x = 0;
std::int32_t player_y = 0;
std::int32_t lives = 0;
std::int32_t score = 0;
std::int32_t level = 0;
std::int32_t level_over = 0;
std::int32_t bombs_left = 0;
std::int32_t bomb_armed = 0;
std::int32_t blast_radius = 0;
std::int32_t fuse_seconds = 0;
std::int32_t monsters_killed = 0;
std::int32_t food_eaten = 0;
std::int32_t long_life_used = 0;
double monster_clock = 0;
double bomb_clock = 0;

void reset_state() {
  food.fresh(1);
  monsters.fresh(1);
  bombs.zero();
  player_x = player_y = 0;
  lives = score = level = level_over = 0;
  bombs_left = bomb_armed = blast_radius = fuse_seconds = 0;
  monsters_killed = food_eaten = long_life_used = 0;
  monster_clock = bomb_clock = 0;
}

// Leaves the records, hero position and bomb settings to setup_level, which derives its counts
// from level and so must run afterwards: level 1 gives 10 food, 4 monsters and 1 bomb.
void start_new_game() {
  lives = 3;
  score = 0;
  level = 1;
  monsters_killed = 0;
  food_eaten = 0;
  long_life_used = 0;
}
