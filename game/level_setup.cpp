#include "game/level_setup.h"

#include <cmath>

#include "game/state.h"
#include "screen/screen.h"

namespace {

constexpr int placement_tries = 1000;

std::int32_t random_below(std::int32_t n, std::int32_t k) {
  return static_cast<std::int32_t>(std::floor(random_unit() * n)) + k;
}

// Places each element on a free cell of its own, giving up on the array at
// the first element that finds none in 1000 draws; the array then keeps
// only the elements before it.
template <typename Items>
void place_all(Items& items) {
  for (std::int32_t i = 1; i <= items.last(); ++i) {
    bool placed = false;
    for (int attempt = 0; attempt < placement_tries && !placed; ++attempt) {
      const std::int32_t x = random_below(field_width, 1);
      const std::int32_t y = random_below(field_height, 1);
      if (query_cell(x, y) == 1) {
        items[i].x = x;
        items[i].y = y;
        placed = true;
      }
    }
    if (!placed) {
      items.shorten(i - 1);
      return;
    }
  }
}

// The hero starts in x 2..38, y 2..20.
bool hero_start_free() {
  for (std::int32_t y = 2; y <= field_height; ++y) {
    for (std::int32_t x = 2; x <= field_width; ++x) {
      if (query_cell(x, y) == 1) return true;
    }
  }
  return false;
}

// On a level so crowded that no start cell is left, the last monsters and
// then the last food items make room, so the hero's draws always end.
void make_room_for_hero() {
  while (!hero_start_free() && monsters.last() > 0) monsters.shorten(monsters.last() - 1);
  while (!hero_start_free() && food.last() > 0) food.shorten(food.last() - 1);
}

void place_hero() {
  make_room_for_hero();
  std::int32_t x;
  std::int32_t y;
  do {
    x = random_below(field_width, 2);
    y = random_below(field_height, 2);
  } while (query_cell(x, y) != 1);
  player_x = x;
  player_y = y;
}

}  // namespace

void setup_level() {
  // From the clock, or in a daily game from the day, the level and the
  // layouts before it; the screen counts those, since the rules keep no
  // such count.
  seed_layout(level);
  level_over = 0;
  bombs_left = level - (level >> 1);
  bomb_armed = 0;
  blast_radius = 2;
  fuse_seconds = 3;
  food.fresh(2 * level + 8);
  monsters.fresh(level + (level >> 1) + 3);
  for (FoodItem& item : food) item.eaten = 0;
  place_all(food);
  for (Monster& monster : monsters) monster.dead = 0;
  place_all(monsters);
  for (std::int32_t i = 1; i <= bombs.last(); ++i) bombs[i].fuse = -1;
  place_hero();
}

bool uneaten_food_at(std::int32_t x, std::int32_t y) {
  for (const FoodItem& item : food) {
    if (item.x == x && item.y == y && item.eaten == 0) return true;
  }
  return false;
}

bool live_monster_at(std::int32_t x, std::int32_t y) {
  for (const Monster& monster : monsters) {
    if (monster.x == x && monster.y == y && monster.dead == 0) return true;
  }
  return false;
}

const Bomb* counting_bomb_at(std::int32_t x, std::int32_t y) {
  for (std::int32_t i = 1; i <= bombs.last(); ++i) {
    if (bombs[i].x == x && bombs[i].y == y && bombs[i].fuse > 0) return &bombs[i];
  }
  return nullptr;
}

std::int32_t query_cell(std::int32_t x, std::int32_t y) {
  if (x < 1 || x > field_width || y < 1 || y > field_height) return 0;
  for (std::int32_t i = 1; i <= food.last(); ++i) {
    if (food[i].x == x && food[i].y == y && food[i].eaten == 0) return -i;
  }
  if (live_monster_at(x, y)) return 0;
  if (counting_bomb_at(x, y) != nullptr) return 0;
  return 1;
}
