// The hero's move steps: one cell a press inside the playfield, eating the
// food he walks onto, stopped by live monsters and ticking bombs, and
// dropping an armed bomb on the cell he leaves.
#include "game/movement.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/layout.h"
#include "game/state.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

// Drives move_player with single key presses on small hand-built levels and checks both the game's
// shared state and the drawn screen afterwards. Each test first clears the level with empty_level,
// then places food, monsters or bombs, and takes its screen snapshot last, so that only the move
// can cause a difference. Two parameterised suites run tables of cases, one for plain steps and
// one for steps with a bomb armed. The remaining tests cover walls, other keys, repeated eating
// and bomb slots.
struct Direction {
  std::string key;
  std::int32_t dx;
  std::int32_t dy;
};

// Rows count downwards from 1 at the top, so up is a dy of -1 and down is +1.
const Direction up{headless::up(), 0, -1};
const Direction left{headless::left(), -1, 0};
const Direction right{headless::right(), 1, 0};
const Direction down{headless::down(), 0, 1};

// What stands on the cell the hero steps towards.
enum class Target {
  nothing,
  food,
  live_monster,
  ticking_bomb,
  // This and the next two leave a record on the cell that no longer counts, so the hero walks in
  // as if it were empty.
  dead_monster,
  eaten_food,
  spent_bomb,
  food_under_live_monster,
};

// An eating step is also a move: the hero ends on the target cell, and score and food count rise
// as well.
enum class Outcome { stays, moves, eats };

// Lays the target out and draws the level as a player would see it: food,
// monsters and the hero, and a ticking bomb's digit.
void lay_out(Target target, std::int32_t x, std::int32_t y) {
  switch (target) {
    case Target::nothing:
      break;
    case Target::food:
      add_food(x, y);
      break;
    case Target::live_monster:
      add_monster(x, y);
      break;
    case Target::ticking_bomb:
      // Fuse 2 makes the slot a counting bomb, and the digit drawn at the end of this function has
      // to match it.
      bombs[1] = Bomb{x, y, 2};
      break;
    case Target::dead_monster:
      monsters[add_monster(x, y)].dead = 1;
      break;
    case Target::eaten_food:
      food[add_food(x, y)].eaten = 1;
      break;
    case Target::spent_bomb:
      // A fuse of -1 marks the slot as unused, even though its coordinates still name the target
      // cell.
      bombs[1] = Bomb{x, y, -1};
      break;
    case Target::food_under_live_monster:
      add_food(x, y);
      add_monster(x, y);
      break;
  }
  draw_items();
  if (target == Target::ticking_bomb) draw_cell(x, y, colour::light_red, '2');
}

// An untouched cell may hold code 0 and an erased one a space; both look empty, so both pass,
// whatever their colour.
bool blank(cells::Cell shown) { return shown.code == 0 || shown.code == ' '; }

// Every cell of the screen, to show that a step changed nothing at all.
std::vector<cells::Cell> whole_screen() {
  std::vector<cells::Cell> shown;
  // Cells are stored row by row, counting from 1. expect_same_screen turns an index back into a
  // row and column and depends on this order.
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) shown.push_back(headless::cell(row, column));
  }
  return shown;
}

void expect_same_screen(const std::vector<cells::Cell>& before) {
  const std::vector<cells::Cell> after = whole_screen();
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Index 0 is row 1, column 1, and index cells::columns is row 2, column 1.
    const int row = static_cast<int>(i) / cells::columns + 1;
    const int column = static_cast<int>(i) % cells::columns + 1;
    EXPECT_EQ(after[i].code, before[i].code) << "row " << row << " column " << column;
    EXPECT_EQ(after[i].color, before[i].color) << "row " << row << " column " << column;
  }
}

// Checks the position variables and the drawn glyph together, so a move that updates one without
// the other fails.
void expect_hero_at(std::int32_t x, std::int32_t y) {
  EXPECT_EQ(player_x, x);
  EXPECT_EQ(player_y, y);
  EXPECT_EQ(field_cell(x, y).code, glyph::hero);
  EXPECT_EQ(field_cell(x, y).color, colour::light_green);
}

class Movement : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    start_new_game();
  }
};

struct MoveCase {
  const char* name;
  Direction direction;
  std::int32_t x;  // the hero's cell
  std::int32_t y;
  Target target;
  Outcome outcome;
};

// GoogleTest finds this overload by argument type and prints the case's name in failures instead
// of its raw bytes.
void PrintTo(const MoveCase& step, std::ostream* out) { *out << step.name; }

class MoveStep : public Movement, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveStep, ActsOnWhatStandsOnTheTargetCell) {
  const MoveCase& step = GetParam();
  const std::int32_t to_x = step.x + step.direction.dx;
  const std::int32_t to_y = step.y + step.direction.dy;
  empty_level(1, step.x, step.y);
  // The target must be laid out and drawn before the snapshot below, or a blocked step would seem
  // to have changed the screen.
  lay_out(step.target, to_x, to_y);
  const std::vector<cells::Cell> before = whole_screen();

  move_player(step.direction.key);

  if (step.outcome == Outcome::stays) {
    EXPECT_EQ(player_x, step.x);
    EXPECT_EQ(player_y, step.y);
    expect_same_screen(before);
  } else {
    expect_hero_at(to_x, to_y);
    EXPECT_TRUE(blank(field_cell(step.x, step.y))) << "the cell he left is blanked";
  }
  const bool eats = step.outcome == Outcome::eats;
  // One item is worth 5 points. Every other step, blocked or not, must leave both counters at 0.
  EXPECT_EQ(score, eats ? 5 : 0);
  EXPECT_EQ(food_eaten, eats ? 1 : 0);
  if (eats) {
    // The eating cases lay out a single item, and indexes start at 1, so the target is food[1].
    EXPECT_EQ(food[1].eaten, 1);
    EXPECT_EQ(headless::row_text(23).substr(1, 38), status_line(3, 1, 5));
  }
  EXPECT_EQ(lives, 3);
}

// The first four cases push against each edge, the next four step away from an edge, and the four
// after those end on one. Going right from column 37 reaches 38 and succeeds, while from 38 the
// target would be 39 and the hero stays. The rest vary what stands on the target. The lambda turns
// each name into part of the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveStep,
    ::testing::Values(MoveCase{"UpOnTheTopRow", up, 20, 1, Target::nothing, Outcome::stays},
                      MoveCase{"LeftOnTheFirstColumn", left, 1, 10, Target::nothing, Outcome::stays},
                      MoveCase{"RightOnTheLastColumn", right, 38, 10, Target::nothing, Outcome::stays},
                      MoveCase{"DownOnTheBottomRow", down, 20, 20, Target::nothing, Outcome::stays},
                      MoveCase{"UpFromTheBottomRow", up, 20, 20, Target::nothing, Outcome::moves},
                      MoveCase{"LeftFromTheLastColumn", left, 38, 10, Target::nothing, Outcome::moves},
                      MoveCase{"RightFromTheFirstColumn", right, 1, 10, Target::nothing, Outcome::moves},
                      MoveCase{"DownFromTheTopRow", down, 20, 1, Target::nothing, Outcome::moves},
                      MoveCase{"UpOntoTheTopRow", up, 1, 2, Target::nothing, Outcome::moves},
                      MoveCase{"LeftOntoTheFirstColumn", left, 2, 1, Target::nothing, Outcome::moves},
                      MoveCase{"RightOntoTheLastColumn", right, 37, 20, Target::nothing, Outcome::moves},
                      MoveCase{"DownOntoTheBottomRow", down, 38, 19, Target::nothing, Outcome::moves},
                      MoveCase{"OntoFood", right, 20, 10, Target::food, Outcome::eats},
                      MoveCase{"IntoALiveMonster", left, 20, 10, Target::live_monster, Outcome::stays},
                      MoveCase{"IntoATickingBomb", down, 20, 10, Target::ticking_bomb, Outcome::stays},
                      MoveCase{"OntoADeadMonster", up, 20, 10, Target::dead_monster, Outcome::moves},
                      MoveCase{"OntoAnEatenItem", right, 20, 10, Target::eaten_food, Outcome::moves},
                      MoveCase{"OntoASpentBombSlot", left, 20, 10, Target::spent_bomb, Outcome::moves},
                      MoveCase{"OntoFoodUnderALiveMonster", down, 20, 10, Target::food_under_live_monster,
                               Outcome::eats}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Beyond the wall lies nothing the step could ask about: an armed bomb, a
// monster next to the hero and food in reach all stay as they were.
TEST_F(Movement, AStepIntoTheWallChangesNothing) {
  const struct {
    Direction direction;
    std::int32_t x;
    std::int32_t y;
  } walls[] = {{up, 1, 1}, {left, 1, 1}, {right, 38, 20}, {down, 38, 20}};
  for (const auto& wall : walls) {
    // Starting afresh for each wall keeps the new item at food[1], which the check below reads.
    empty_level(1, wall.x, wall.y);
    // Both neighbours lie inside the field, off the line of the step: for the hero at (1, 1), food
    // is at (2, 1) and the monster at (1, 2).
    add_food(wall.x == 1 ? 2 : 37, wall.y);
    add_monster(wall.x, wall.y == 1 ? 2 : 19);
    bomb_armed = 1;
    draw_items();
    const std::vector<cells::Cell> before = whole_screen();
    move_player(wall.direction.key);
    EXPECT_EQ(player_x, wall.x);
    EXPECT_EQ(player_y, wall.y);
    EXPECT_EQ(bomb_armed, 1);
    EXPECT_EQ(bombs_left, 1);
    EXPECT_EQ(food[1].eaten, 0);
    expect_same_screen(before);
  }
}

TEST_F(Movement, OnlyTheFourArrowKeysMoveTheHero) {
  // The whole string has to match: neither the lone \xFF that begins an arrow key nor an arrow key
  // with a letter after it may move him.
  for (const std::string& key : {std::string(""), std::string("B"), std::string("H"), std::string("\xFF"),
                                 headless::escape(), headless::close_request(), headless::up() + "H"}) {
    empty_level(1, 20, 10);
    draw_items();
    const std::vector<cells::Cell> before = whole_screen();
    move_player(key);
    EXPECT_EQ(player_x, 20);
    EXPECT_EQ(player_y, 10);
    expect_same_screen(before);
  }
}

TEST_F(Movement, EatingCountsTheItemOnceAndLeavesTheOthers) {
  empty_level(1, 20, 10);
  add_food(5, 5);
  const std::int32_t item = add_food(21, 10);
  add_food(6, 5);
  // Starting from 7 shows that eating adds one to the count rather than setting it.
  food_eaten = 7;
  move_player(right.key);
  EXPECT_EQ(food[item].eaten, 1);
  EXPECT_EQ(food[1].eaten, 0);
  EXPECT_EQ(food[3].eaten, 0);
  EXPECT_EQ(food_eaten, 8);
  // Stepping off and back on enters the same cell a second time; the score must stay at 5, not
  // reach 10.
  move_player(left.key);
  move_player(right.key);
  EXPECT_EQ(food_eaten, 8) << "an eaten item is not eaten again";
  EXPECT_EQ(score, 5);
}

// With a bomb armed, the first successful move drops it on the cell being
// left; a blocked move keeps it armed.
struct ArmedCase {
  const char* name;
  Target target;
  Outcome outcome;
};

void PrintTo(const ArmedCase& step, std::ostream* out) { *out << step.name; }

class ArmedBomb : public Movement, public ::testing::WithParamInterface<ArmedCase> {};

TEST_P(ArmedBomb, GoesDownOnTheCellLeftBehind) {
  const ArmedCase& step = GetParam();
  empty_level(1, 20, 10);
  lay_out(step.target, 21, 10);
  bomb_armed = 1;
  // A copy taken before the move, so a blocked step can be shown to leave slot 1's fuse as it was,
  // whether or not the target put a bomb there.
  const Bomb ticking = bombs[1];
  move_player(right.key);
  if (step.outcome == Outcome::stays) {
    expect_hero_at(20, 10);
    EXPECT_EQ(bomb_armed, 1);
    EXPECT_EQ(bombs_left, 1);
    EXPECT_EQ(bombs[1].fuse, ticking.fuse);
    // Slot 2 is checked too, because with slot 1 already ticking a wrongly dropped bomb could land
    // there.
    EXPECT_EQ(bombs[2].fuse, -1);
    return;
  }
  expect_hero_at(21, 10);
  EXPECT_EQ(bomb_armed, 0);
  EXPECT_EQ(bombs_left, 0);
  EXPECT_EQ(bombs[1].x, 20);
  EXPECT_EQ(bombs[1].y, 10);
  // The bomb takes the first slot with a full fuse of 3, and its digit replaces the blank an
  // unarmed step leaves.
  EXPECT_EQ(bombs[1].fuse, 3);
  EXPECT_EQ(field_cell(20, 10).code, '3') << "the fuse digit stands where the hero was";
  EXPECT_EQ(field_cell(20, 10).color, colour::light_red);
  EXPECT_EQ(score, step.outcome == Outcome::eats ? 5 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArmedBomb,
                         ::testing::Values(ArmedCase{"OntoAFreeCell", Target::nothing, Outcome::moves},
                                           ArmedCase{"OntoFood", Target::food, Outcome::eats},
                                           ArmedCase{"IntoALiveMonster", Target::live_monster, Outcome::stays},
                                           ArmedCase{"IntoATickingBomb", Target::ticking_bomb, Outcome::stays}),
                         [](const ::testing::TestParamInfo<ArmedCase>& info) { return std::string(info.param.name); });

TEST_F(Movement, TheHeroCannotStepBackOntoHisTickingBomb) {
  empty_level(1, 20, 10);
  bomb_armed = 1;
  // This step drops the bomb on (20, 10). No tick follows, so the way back is blocked and the
  // digit is still 3.
  move_player(right.key);
  move_player(left.key);
  expect_hero_at(21, 10);
  EXPECT_EQ(field_cell(20, 10).code, '3');
}

TEST_F(Movement, WithEverySlotTickingTheArmedMoveStillHappens) {
  empty_level(3, 20, 10);
  // Fills slots 1 to 3 with counting bombs along the top row, away from the hero, so none is free
  // for the armed one.
  for (std::int32_t slot = 1; slot <= 3; ++slot) bombs[slot] = Bomb{slot, 1, 2};
  bomb_armed = 1;
  draw_items();
  move_player(down.key);
  expect_hero_at(20, 11);
  // No bomb appears on the cell he left, yet the armed one is used up: bombs_left goes from 3 to
  // 2.
  EXPECT_TRUE(blank(field_cell(20, 10)));
  EXPECT_EQ(bomb_armed, 0);
  EXPECT_EQ(bombs_left, 2);
}

}  // namespace
