// What a playfield cell answers when the hero or a monster asks to enter it.
#include "game/level_setup.h"
#include "tests/game/game_test.h"

namespace {

// Checks the one number query_cell returns for a cell: 0 when it is blocked, 1 when it is free,
// and the negated index of an uneaten food item. The fixture stands the hero at (30, 15), clear of
// the cells where the tests place their records.
class QueryCell : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    empty_level(1, 30, 15);
  }
};

struct BoundCase {
  std::int32_t x, y;
  friend std::ostream& operator<<(std::ostream& out, const BoundCase& c) { return out << c.x << "," << c.y; }
};

class OutsideThePlayfield : public QueryCell, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(OutsideThePlayfield, IsBlocked) { EXPECT_EQ(query_cell(GetParam().x, GetParam().y), 0); }

// The first four cases lie one cell beyond each edge of the 38 by 20 field.
INSTANTIATE_TEST_SUITE_P(Cases, OutsideThePlayfield,
                         ::testing::Values(BoundCase{0, 5}, BoundCase{39, 5}, BoundCase{5, 0}, BoundCase{5, 21},
                                           BoundCase{-7, -7}, BoundCase{1000000, 3}));

TEST_F(QueryCell, TheCornersLookAtTheRecords) {
  EXPECT_EQ(query_cell(1, 1), 1);
  EXPECT_EQ(query_cell(38, 20), 1);
  add_monster(1, 1);
  add_food(38, 20);
  EXPECT_EQ(query_cell(1, 1), 0);
  EXPECT_EQ(query_cell(38, 20), -1);
}

TEST_F(QueryCell, FoodAnswersWithItsIndexBeforeAMonster) {
  add_food(2, 2);
  add_food(3, 2);
  add_food(4, 2);
  add_monster(4, 2);
  // The third item answers -3, so a caller can tell which food to eat.
  EXPECT_EQ(query_cell(4, 2), -3);
}

TEST_F(QueryCell, EatenFoodDeadMonstersAndSpentBombsBlockNothing) {
  food[add_food(6, 6)].eaten = 1;
  monsters[add_monster(7, 6)].dead = 1;
  bombs[1] = Bomb{8, 6, -1};
  // Fuse 0 frees the cell just as -1 does; 1 is the lowest that blocks.
  bombs[2] = Bomb{9, 6, 0};
  for (std::int32_t x = 6; x <= 9; ++x) EXPECT_EQ(query_cell(x, 6), 1) << "x " << x;
}

TEST_F(QueryCell, ACountingBombAndALiveMonsterBlock) {
  bombs[3] = Bomb{10, 6, 1};
  add_monster(11, 6);
  EXPECT_EQ(query_cell(10, 6), 0);
  EXPECT_EQ(query_cell(11, 6), 0);
}

TEST_F(QueryCell, TheHerosOwnCellIsFree) { EXPECT_EQ(query_cell(player_x, player_y), 1); }

TEST_F(QueryCell, EatenFoodUnderALiveMonsterLeavesTheCellBlocked) {
  food[add_food(5, 5)].eaten = 1;
  add_monster(5, 5);
  EXPECT_EQ(query_cell(5, 5), 0);
}

}  // namespace
