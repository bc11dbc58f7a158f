// Everything the game knows, shared by all its routines: the playfield's
// records and the game-state variables. Flags hold 0 or 1.
#pragma once

#include <cstdint>

#include "game/one_based.h"

// The playfield is 38 x 20 cells; cell (x, y) shows at screen row y + 1,
// column x + 1. Everything outside counts as blocked.
constexpr std::int32_t field_width = 38;
constexpr std::int32_t field_height = 20;

struct FoodItem {
  std::int32_t x;
  std::int32_t y;
  std::int32_t eaten;  // 1 once the hero has eaten it
};

struct Monster {
  std::int32_t x;
  std::int32_t y;
  std::int32_t dead;  // 1 once a bomb has killed it
};

struct Bomb {
  std::int32_t x;
  std::int32_t y;
  std::int32_t fuse;  // -1 = slot free; n >= 1 = counting down, showing n
};

extern OneBased<FoodItem> food;
extern OneBased<Monster> monsters;
extern OneBasedFixed<Bomb, 3> bombs;

extern std::int32_t player_x;
extern std::int32_t player_y;
extern std::int32_t lives;
extern std::int32_t score;
extern std::int32_t level;
extern std::int32_t level_over;
extern std::int32_t bombs_left;
extern std::int32_t bomb_armed;
extern std::int32_t blast_radius;
extern std::int32_t fuse_seconds;
extern std::int32_t monsters_killed;
extern std::int32_t food_eaten;
extern std::int32_t long_life_used;

// The frame loop's two clocks: the readings at the last monster step and
// the last bomb tick, each pace measured from there.
constexpr double monster_pace = 0.4;  // seconds between monster steps
constexpr double bomb_pace = 1.0;     // seconds between bomb ticks
extern double monster_clock;
extern double bomb_clock;

// The state at program start: one zero element in food and monsters, every
// bomb slot and variable zero.
void reset_state();

// The start of a game: 3 lives, no score, level 1, nothing killed or eaten.
void start_new_game();
