// A monster standing on food is no wall to the hero, who walks through it to
// eat; the cell they shared must go on showing the monster, and a bomb the
// hero dropped there shows once the monster has gone.
#include "game/bombs.h"
#include "game/layout.h"
#include "game/monsters.h"
#include "game/movement.h"
#include "game/state.h"
#include "tests/game/game_test.h"
#include "tests/game/monster_rolls.h"

namespace {

const std::string right_key = "\xFFM";

bool shows(std::int32_t x, std::int32_t y, char code, int color) {
  const cells::Cell cell = field_cell(x, y);
  return cell.code == static_cast<std::uint8_t>(code) && cell.color == color;
}

// The hero at (10, 10) beside food at (11, 10) with a monster on it; he has
// stepped onto it, and bombs are his for the arming.
class SharedCell : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    empty_level(3, 10, 10);
    lives = 3;
    add_food(11, 10);
    add_food(30, 18);  // the level goes on
    monster = add_monster(11, 10);
    draw_frame();
    draw_items();
    draw_status();
    move_player(right_key);
    ASSERT_EQ(player_x, 11);
    ASSERT_EQ(food[1].eaten, 1);
  }
  std::int32_t monster = 0;
};

TEST_F(SharedCell, TheCellLeftShowsTheMonster) {
  move_player(right_key);
  EXPECT_TRUE(shows(11, 10, glyph::monster, colour::yellow));
  EXPECT_TRUE(shows(12, 10, glyph::hero, colour::light_green));
}

TEST_F(SharedCell, ABombDroppedUnderTheMonsterShowsWhenItLeaves) {
  arm_bomb("B");
  move_player(right_key);
  ASSERT_EQ(bombs[1].fuse, 3);
  EXPECT_TRUE(shows(11, 10, glyph::monster, colour::yellow)) << "the monster stands on the bomb";
  tick_bombs();
  EXPECT_TRUE(shows(11, 10, glyph::monster, colour::yellow)) << "a tick does not hide it";
  force_rolls({Roll::wander_up});
  move_monsters();
  ASSERT_EQ(monsters[monster].y, 9);
  EXPECT_TRUE(shows(11, 10, '2', colour::light_red)) << "the bomb's digit, the moment the monster is off it";
}

}  // namespace
