#include "game/monsters.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/catch.h"
#include "game/cell_redraw.h"
#include "game/layout.h"
#include "game/level_setup.h"
#include "game/state.h"
#include "screen/screen.h"

namespace {

// Step directions.
constexpr int no_step = 0;
constexpr int up = 1;
constexpr int right = 2;
constexpr int down = 3;
constexpr int left = 4;
constexpr std::int32_t direction_count = 4;

// A roll of 1..100: up to 10 the monster stays, up to 40 it wanders, above
// that it chases the hero.
constexpr std::int32_t roll_sides = 100;
constexpr std::int32_t last_stay_roll = 10;
constexpr std::int32_t last_wander_roll = 40;

constexpr std::int32_t free_cell = 1;
constexpr std::int32_t blocked_cell = 0;

// The directions a chasing monster tries, in turn. The first three take only
// a free cell; the last resort also takes a cell with food on it.
using Order = std::array<int, 4>;
constexpr Order hero_to_the_left{left, up, down, right};
constexpr Order hero_to_the_right{right, up, down, left};
constexpr Order hero_above{up, down, left, right};
constexpr Order hero_below{down, up, left, right};  // also when on the monster's own cell

std::int32_t roll(std::int32_t sides) { return static_cast<std::int32_t>(std::floor(random_unit() * sides)) + 1; }

std::int32_t next_x(std::int32_t x, int direction) {
  if (direction == right) return x + 1;
  if (direction == left) return x - 1;
  return x;
}

std::int32_t next_y(std::int32_t y, int direction) {
  if (direction == down) return y + 1;
  if (direction == up) return y - 1;
  return y;
}

std::int32_t query_neighbour(const Monster& monster, int direction) {
  return query_cell(next_x(monster.x, direction), next_y(monster.y, direction));
}

// One try in a random direction; a blocked or food cell loses the step.
int wander(const Monster& monster) {
  const int direction = roll(direction_count);
  return query_neighbour(monster, direction) == free_cell ? direction : no_step;
}

const Order& chase_order(const Monster& monster) {
  const std::int32_t adx = std::abs(player_x - monster.x);
  const std::int32_t ady = std::abs(player_y - monster.y);
  if (adx > ady) return monster.x > player_x ? hero_to_the_left : hero_to_the_right;
  return monster.y > player_y ? hero_above : hero_below;
}

int chase(const Monster& monster) {
  const Order& order = chase_order(monster);
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    if (query_neighbour(monster, order[i]) == free_cell) return order[i];
  }
  return query_neighbour(monster, order.back()) != blocked_cell ? order.back() : no_step;
}

int choose_direction(const Monster& monster) {
  const std::int32_t r = roll(roll_sides);
  if (r <= last_stay_roll) return no_step;
  if (r <= last_wander_roll) return wander(monster);
  return chase(monster);
}

// The monster moves before its old cell is redrawn, so that it no longer
// counts among what stands there.
void step(Monster& monster, int direction) {
  const std::int32_t old_x = monster.x;
  const std::int32_t old_y = monster.y;
  monster.x = next_x(old_x, direction);
  monster.y = next_y(old_y, direction);
  redraw_cell(old_x, old_y);
  draw_cell(monster.x, monster.y, colour::yellow, glyph::monster);
}

}  // namespace

void move_monsters() {
  // A catch does not stop the walk: the monsters after the catching one
  // still take their step, up to the count the level had when it began.
  const std::int32_t last = monsters.last();
  for (std::int32_t i = 1; i <= last; ++i) {
    if (monsters[i].dead != 0) continue;
    const int direction = choose_direction(monsters[i]);
    if (direction == no_step) continue;
    step(monsters[i], direction);
    if (monsters[i].x == player_x && monsters[i].y == player_y) catch_hero();
  }
}
