// Laying out a level: the counts, every record on a cell of its own, the
// hero's start, and what happens when the playfield runs out of room.
#include "game/level_setup.h"

#include <set>
#include <utility>

#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

class LevelSetup : public GameTest {};

struct Counts {
  std::int32_t level, food, monsters, bombs;
  friend std::ostream& operator<<(std::ostream& out, const Counts& c) { return out << "level " << c.level; }
};

class CountsByLevel : public LevelSetup, public ::testing::WithParamInterface<Counts> {};

TEST_P(CountsByLevel, GrowWithTheLevel) {
  level = GetParam().level;
  setup_level();
  EXPECT_EQ(food.last(), GetParam().food);
  EXPECT_EQ(monsters.last(), GetParam().monsters);
  EXPECT_EQ(bombs_left, GetParam().bombs);
  EXPECT_EQ(blast_radius, 2);
  EXPECT_EQ(fuse_seconds, 3);
  EXPECT_EQ(bomb_armed, 0);
  EXPECT_EQ(level_over, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, CountsByLevel,
                         ::testing::Values(Counts{1, 10, 4, 1}, Counts{2, 12, 6, 1}, Counts{3, 14, 7, 2},
                                           Counts{4, 16, 9, 2}, Counts{5, 18, 10, 3}, Counts{6, 20, 12, 3},
                                           Counts{50, 108, 78, 25}));

using Cell = std::pair<std::int32_t, std::int32_t>;

bool inside(Cell cell) {
  return cell.first >= 1 && cell.first <= field_width && cell.second >= 1 && cell.second <= field_height;
}

// Every food item, monster and the hero on a playfield cell of its own.
void expect_cells_of_their_own() {
  std::set<Cell> taken;
  for (const FoodItem& item : food) {
    EXPECT_TRUE(inside({item.x, item.y}));
    EXPECT_TRUE(taken.insert({item.x, item.y}).second) << "food shares " << item.x << "," << item.y;
    EXPECT_EQ(item.eaten, 0);
  }
  for (const Monster& monster : monsters) {
    EXPECT_TRUE(inside({monster.x, monster.y}));
    EXPECT_TRUE(taken.insert({monster.x, monster.y}).second) << "monster shares " << monster.x << "," << monster.y;
    EXPECT_EQ(monster.dead, 0);
  }
  EXPECT_TRUE(taken.insert({player_x, player_y}).second) << "the hero shares " << player_x << "," << player_y;
}

TEST_F(LevelSetup, PutsEverythingOnACellOfItsOwnAndTheHeroNeverOnTheFirstRowOrColumn) {
  for (int run = 0; run < 40; ++run) {
    headless::reset(1000.0 + run);
    level = 1 + run % 8;
    setup_level();
    expect_cells_of_their_own();
    EXPECT_GE(player_x, 2);
    EXPECT_LE(player_x, 38);
    EXPECT_GE(player_y, 2);
    EXPECT_LE(player_y, 20);
    for (std::int32_t i = 1; i <= bombs.last(); ++i) EXPECT_EQ(bombs[i].fuse, -1);
  }
}

TEST_F(LevelSetup, ReseedsFromTheClockSoTheSameMomentGivesTheSameLevel) {
  level = 3;
  headless::reset(4321.0);
  headless::set_clock_step(0);
  setup_level();
  const Cell first_food{food[1].x, food[1].y};
  const Cell hero{player_x, player_y};
  seed_random(99);  // whatever came before does not matter
  setup_level();
  EXPECT_EQ(first_food, Cell(food[1].x, food[1].y));
  EXPECT_EQ(hero, Cell(player_x, player_y));
  headless::set_clock(4322.0);
  setup_level();
  EXPECT_NE(first_food, Cell(food[1].x, food[1].y)) << "a replayed level is laid out afresh";
}

TEST_F(LevelSetup, ABombStillTickingKeepsItsCellClearAndIsFreedAfterwards) {
  // A crowded level would fill the bomb's cell if it could.
  level = 150;
  bombs[2] = Bomb{12, 7, 2};
  setup_level();
  for (const FoodItem& item : food) EXPECT_FALSE(item.x == 12 && item.y == 7);
  for (const Monster& monster : monsters) EXPECT_FALSE(monster.x == 12 && monster.y == 7);
  EXPECT_EQ(bombs[2].fuse, -1);
  EXPECT_EQ(bombs[2].x, 12) << "a freed slot keeps its old cell";
}

TEST_F(LevelSetup, PlacementStoppingAtAnItemKeepsExactlyTheOnesBefore) {
  // Level 300 asks for 608 food items and 453 monsters on 760 cells: the
  // monsters run out of room and their array ends with the last one placed.
  for (int run = 0; run < 5; ++run) {
    headless::reset(2000.0 + run);
    level = 300;
    setup_level();
    EXPECT_EQ(food.last(), 608);
    EXPECT_LT(monsters.last(), 453);
    EXPECT_GT(monsters.last(), 100);
    expect_cells_of_their_own();
  }
}

TEST_F(LevelSetup, TheHeroAlwaysFindsAStartOnACrowdedLevel) {
  // When no cell of x 2..38, y 2..20 is left, the last monsters and then the
  // last food items make room: setup must always end with the hero placed.
  for (int run = 0; run < 12; ++run) {
    headless::reset(3000.0 + run);
    level = run < 10 ? 214 + run * 40 : 2000;
    setup_level();
    expect_cells_of_their_own();
    EXPECT_GE(player_x, 2);
    EXPECT_GE(player_y, 2);
    EXPECT_EQ(query_cell(player_x, player_y), 1);
  }
}

TEST_F(LevelSetup, EveryLevelUpTo400EndsWithEverythingOnACellOfItsOwn) {
  // From the empty first levels through the crowded ones where the monsters
  // and then the food run out of room, at two moments each.
  for (std::int32_t number = 1; number <= 400; ++number) {
    for (const double moment : {5000.0, 6000.5}) {
      headless::reset(moment + number);
      level = number;
      setup_level();
      SCOPED_TRACE("level " + std::to_string(number));
      expect_cells_of_their_own();
      ASSERT_EQ(query_cell(player_x, player_y), 1) << "the hero starts on a free cell";
      ASSERT_GE(food.last(), 1) << "a level always has food to eat";
    }
  }
}

}  // namespace
