/*
 * Runs game code under test and sets up the state it works on. The headless screen ends a run by
 * throwing, and run_game_code turns that into a GameRun a test can check. A test starts from
 * SetUp's reset, clears the level with empty_level and then adds food and monsters, in that order,
 * since empty_level empties both lists.
 */
#include "tests/game/game_test.h"

#include <vector>

GameRun run_game_code(const std::function<void()>& body) {
  try {
    body();
  } catch (const headless::Ended& ended) {
    return GameRun{GameRun::ended, ended.code};
  } catch (const headless::Stopped& stopped) {
    return GameRun{GameRun::stopped, 0, stopped.why};
  }
  return GameRun{GameRun::returned};
}

void empty_level(std::int32_t number, std::int32_t x, std::int32_t y) {
  level = number;
  level_over = 0;
  // Half the level number, rounded up: level 7 gives 7 - 3 = 4 bombs, level 1 gives 1.
  bombs_left = number - (number >> 1);
  bomb_armed = 0;
  blast_radius = 2;
  fuse_seconds = 3;
  food.fresh(0);
  monsters.fresh(0);
  for (std::int32_t i = 1; i <= bombs.last(); ++i) bombs[i] = Bomb{0, 0, -1};
  player_x = x;
  player_y = y;
}

namespace {

template <typename Items, typename Item>
std::int32_t append(Items& items, Item item) {
  // The items are copied out before fresh resizes the list, then put back. The copy counts from 0
  // and the list from 1, so items[1] takes kept[0].
  std::vector<Item> kept(items.begin(), items.end());
  items.fresh(items.last() + 1);
  for (std::int32_t i = 1; i < items.last(); ++i) items[i] = kept[i - 1];
  items[items.last()] = item;
  return items.last();
}

}  // namespace

std::int32_t add_food(std::int32_t x, std::int32_t y) { return append(food, FoodItem{x, y, 0}); }
std::int32_t add_monster(std::int32_t x, std::int32_t y) { return append(monsters, Monster{x, y, 0}); }

cells::Cell field_cell(std::int32_t x, std::int32_t y) { return headless::cell(y + 1, x + 1); }

std::string status_line(std::int32_t lives, std::int32_t bombs, std::int32_t score) {
  std::string line(38, ' ');
  const std::string left = "Lives: " + std::to_string(lives) + "  Bombs: " + std::to_string(bombs);
  const std::string right = "Score: " + std::to_string(score);
  line.replace(1, left.size(), left);
  // Ends the score at index 36, leaving the last of the 38 cells blank.
  line.replace(37 - right.size(), right.size(), right);
  return line;
}

void GameTest::SetUp() {
  headless::reset();
  reset_state();
}
