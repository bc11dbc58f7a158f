// A bomb's countdown and its explosion: the digits, the square of red stars
// clipped to the playfield, and the monsters it kills.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "game/bombs.h"
#include "game/layout.h"
#include "game/state.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

using Screen = std::array<std::array<cells::Cell, cells::columns + 1>, cells::rows + 1>;

Screen capture() {
  Screen screen{};
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) screen[row][column] = headless::cell(row, column);
  }
  return screen;
}

bool same(cells::Cell a, cells::Cell b) { return a.code == b.code && a.color == b.color; }

bool star_at(std::int32_t x, std::int32_t y) {
  const cells::Cell cell = field_cell(x, y);
  return cell.code == '*' && cell.color == colour::red;
}

// Lays a bomb whose next tick sets it off.
void lay_bomb(std::int32_t slot, std::int32_t x, std::int32_t y, std::int32_t fuse = 1) {
  bombs[slot] = Bomb{x, y, fuse};
}

// A drawn, empty level 1 with the hero out of the way in the far corner.
class Explosion : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    empty_level(1, 38, 20);
    lives = 3;
    draw_frame();
    draw_status();
  }
};

TEST_F(Explosion, CountsDownThreeTwoOneInLightRedThenGoesOff) {
  empty_level(1, 30, 15);
  lay_bomb(1, 10, 10, 3);
  for (const char digit : {'2', '1'}) {
    tick_bombs();
    EXPECT_EQ(field_cell(10, 10).code, digit);
    EXPECT_EQ(field_cell(10, 10).color, colour::light_red);
    EXPECT_EQ(bombs[1].fuse, digit - '0');
  }
  tick_bombs();
  EXPECT_EQ(bombs[1].fuse, -1) << "the slot is free again";
  EXPECT_TRUE(star_at(10, 10)) << "the bomb's own cell ends with a star";
}

TEST_F(Explosion, AFreeSlotDoesNothing) {
  const Screen before = capture();
  tick_bombs();
  for (std::int32_t i = 1; i <= bombs.last(); ++i) EXPECT_EQ(bombs[i].fuse, -1);
  const Screen after = capture();
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) {
      EXPECT_TRUE(same(after[row][column], before[row][column])) << "row " << row << " column " << column;
    }
  }
}

// Where a bomb goes off, and the part of its 5 x 5 square inside the
// playfield.
struct SquareCase {
  const char* where;
  std::int32_t x, y;
  std::int32_t left, right, top, bottom;
};

void PrintTo(const SquareCase& c, std::ostream* out) { *out << c.where; }

class Square : public Explosion, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(Square, StarsFillTheSquareInsideThePlayfieldAndNothingElse) {
  const SquareCase& c = GetParam();
  empty_level(1, c.x < 20 ? 38 : 2, c.y < 10 ? 20 : 2);
  const Screen before = capture();
  lay_bomb(1, c.x, c.y);
  tick_bombs();
  const Screen after = capture();
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) {
      const std::int32_t x = column - 1;
      const std::int32_t y = row - 1;
      const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
      if (inside) {
        EXPECT_TRUE(star_at(x, y)) << c.where << ": no star at (" << x << ", " << y << ")";
      } else {
        EXPECT_TRUE(same(after[row][column], before[row][column]))
            << c.where << ": row " << row << " column " << column << " changed";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Square,
                         ::testing::Values(SquareCase{"in the open", 20, 10, 18, 22, 8, 12},
                                           SquareCase{"against the left wall", 1, 10, 1, 3, 8, 12},
                                           SquareCase{"one cell from the right wall", 37, 10, 35, 38, 8, 12},
                                           SquareCase{"against the bottom", 20, 20, 18, 22, 18, 20},
                                           SquareCase{"in the top left corner", 1, 1, 1, 3, 1, 3},
                                           SquareCase{"in the bottom right corner", 38, 20, 36, 38, 18, 20}));

TEST_F(Explosion, TheHeroInsideTheSquareKeepsHisGlyphAndHisLives) {
  empty_level(1, 11, 10);
  draw_items();
  lay_bomb(1, 10, 10);
  tick_bombs();
  EXPECT_EQ(field_cell(11, 10).code, static_cast<std::uint8_t>(glyph::hero));
  EXPECT_EQ(field_cell(11, 10).color, colour::light_green);
  EXPECT_TRUE(star_at(10, 10));
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(level_over, 0);
}

TEST_F(Explosion, UneatenFoodKeepsItsGlyphButEatenFoodIsStarred) {
  const std::int32_t kept = add_food(9, 9);
  const std::int32_t eaten = add_food(11, 11);
  food[eaten].eaten = 1;
  // An eaten item and an uneaten one on the same cell: the uneaten one
  // still keeps the star off.
  food[add_food(12, 8)].eaten = 1;
  add_food(12, 8);
  draw_items();
  draw_cell(11, 11, colour::light_green, ' ');
  lay_bomb(1, 10, 10);
  tick_bombs();
  EXPECT_EQ(field_cell(9, 9).code, static_cast<std::uint8_t>(glyph::food));
  EXPECT_EQ(field_cell(9, 9).color, colour::brown);
  EXPECT_EQ(food[kept].eaten, 0) << "a bomb eats nothing";
  EXPECT_TRUE(star_at(11, 11));
  EXPECT_EQ(field_cell(12, 8).code, static_cast<std::uint8_t>(glyph::food));
}

TEST_F(Explosion, KillsEveryLiveMonsterInsideForTenPointsEach) {
  const std::int32_t near = add_monster(8, 12);
  const std::int32_t far = add_monster(7, 10);
  add_monster(30, 5);
  lay_bomb(1, 10, 10);
  tick_bombs();
  EXPECT_EQ(monsters[near].dead, 1);
  EXPECT_EQ(monsters[far].dead, 0) << "three columns away is outside the square";
  EXPECT_EQ(monsters_killed, 1);
  EXPECT_EQ(score, 10);
  EXPECT_EQ(headless::row_text(23).substr(1, 38), status_line(3, 1, 10)) << "the status line follows each kill";
  EXPECT_EQ(level_over, 0) << "only the last food item ends a level";
}

TEST_F(Explosion, AMonsterOnFoodDiesWithoutAStar) {
  add_food(11, 10);
  const std::int32_t monster = add_monster(11, 10);
  draw_items();
  lay_bomb(1, 10, 10);
  tick_bombs();
  EXPECT_EQ(monsters[monster].dead, 1);
  EXPECT_EQ(field_cell(11, 10).code, static_cast<std::uint8_t>(glyph::monster)) << "its glyph stays";
  EXPECT_EQ(field_cell(11, 10).color, colour::yellow);
  EXPECT_EQ(score, 10);
}

// A monster can share the hero's cell (he walked through it to reach food)
// or stand on a counting bomb (dropped as he walked through it); killed
// there, it no longer hides what is under it.
struct UncoverCase {
  const char* name;
  bool on_hero;  // or on a counting bomb
  std::uint8_t code;
  int color;
};

class Uncover : public Explosion, public ::testing::WithParamInterface<UncoverCase> {};

TEST_P(Uncover, AMonsterKilledThereLeavesWhatItStoodOnShowing) {
  const UncoverCase& c = GetParam();
  if (c.on_hero) {
    empty_level(1, 11, 10);
  } else {
    lay_bomb(1, 11, 10, 3);  // ticks before the bomb in slot 2 goes off
  }
  const std::int32_t first = add_monster(11, 10);
  const std::int32_t second = add_monster(11, 10);
  draw_items();
  draw_cell(11, 10, colour::yellow, glyph::monster);  // as the last to step there left it
  lay_bomb(2, 10, 10);
  tick_bombs();
  EXPECT_EQ(monsters[first].dead + monsters[second].dead, 2);
  EXPECT_EQ(field_cell(11, 10).code, c.code);
  EXPECT_EQ(field_cell(11, 10).color, c.color);
}

INSTANTIATE_TEST_SUITE_P(Cases, Uncover,
                         ::testing::Values(UncoverCase{"hero", true, glyph::hero, colour::light_green},
                                           UncoverCase{"counting_bomb", false, '2', colour::light_red}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Explosion, TwoMonstersOnOneCellBothDie) {
  const std::int32_t first = add_monster(10, 11);
  const std::int32_t second = add_monster(10, 11);
  lay_bomb(1, 10, 10);
  tick_bombs();
  EXPECT_EQ(monsters[first].dead, 1);
  EXPECT_EQ(monsters[second].dead, 1);
  EXPECT_EQ(monsters_killed, 2);
  EXPECT_EQ(score, 20);
}

TEST_F(Explosion, OverlappingSquaresCountAMonsterOnce) {
  const std::int32_t monster = add_monster(11, 10);
  const std::int32_t dead_already = add_monster(11, 11);
  monsters[dead_already].dead = 1;
  lay_bomb(1, 10, 10);
  lay_bomb(2, 12, 10);
  tick_bombs();
  EXPECT_EQ(monsters[monster].dead, 1);
  EXPECT_EQ(monsters_killed, 1);
  EXPECT_EQ(score, 10);
  for (std::int32_t x = 8; x <= 14; ++x) EXPECT_TRUE(star_at(x, 10)) << "x " << x;
}

TEST_F(Explosion, AKillAt495AddsTheLifeAt500AndEndsAt505) {
  score = 495;
  add_monster(10, 10);
  lay_bomb(1, 10, 11);
  tick_bombs();
  EXPECT_EQ(score, 505);
  EXPECT_EQ(lives, 4);
  EXPECT_EQ(headless::row_text(23).substr(1, 38), status_line(4, 1, 505));
}

// An explosion never sets off a neighbour, whichever slot each is in, and
// never covers its digit: a bomb counting in a later slot has already shown
// its new digit, one in an earlier slot keeps it under the stars.
struct NeighbourCase {
  std::int32_t exploding_slot;
  std::int32_t counting_slot;
  char shown_after_the_tick;
};

void PrintTo(const NeighbourCase& c, std::ostream* out) {
  *out << "slot " << c.exploding_slot << " goes off, slot " << c.counting_slot << " counts";
}

class Neighbour : public Explosion, public ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(Neighbour, KeepsCounting) {
  const NeighbourCase& c = GetParam();
  lay_bomb(c.exploding_slot, 10, 10);
  lay_bomb(c.counting_slot, 11, 10, 3);
  tick_bombs();
  EXPECT_EQ(bombs[c.counting_slot].fuse, 2);
  EXPECT_EQ(field_cell(11, 10).code, c.shown_after_the_tick);
  EXPECT_EQ(field_cell(11, 10).color, colour::light_red);
  EXPECT_TRUE(star_at(12, 10)) << "the rest of the square is starred";
  tick_bombs();
  EXPECT_EQ(field_cell(11, 10).code, '1');
  EXPECT_EQ(field_cell(11, 10).color, colour::light_red);
}

INSTANTIATE_TEST_SUITE_P(Cases, Neighbour, ::testing::Values(NeighbourCase{1, 2, '2'}, NeighbourCase{2, 1, '2'}));

}  // namespace
