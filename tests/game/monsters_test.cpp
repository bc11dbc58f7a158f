// The monsters' step: the roll, the random step, the chase orders, what a
// monster leaves behind on the cell it quits, and the pace of the monster
// clock in the frame loop.
#include "game/monsters.h"

#include <string>
#include <utility>
#include <vector>

#include "game/flow.h"
#include "game/layout.h"
#include "game/level_setup.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"
#include "tests/game/monster_rolls.h"

namespace {

constexpr int monster_glyph = 0x9D;
constexpr int hero_glyph = 0x01;
constexpr int food_glyph = 0xEC;

struct Cell {
  std::int32_t x, y;
  bool operator==(const Cell&) const = default;
};

// The neighbour in a direction: 'U' up, 'R' right, 'D' down, 'L' left; any
// other letter is the cell itself.
Cell beside(Cell cell, char direction) {
  switch (direction) {
    case 'U':
      return {cell.x, cell.y - 1};
    case 'R':
      return {cell.x + 1, cell.y};
    case 'D':
      return {cell.x, cell.y + 1};
    case 'L':
      return {cell.x - 1, cell.y};
    default:
      return cell;
  }
}

// A counting bomb blocks its cell to every monster.
void block(Cell cell) {
  for (std::int32_t i = 1; i <= bombs.last(); ++i) {
    if (bombs[i].fuse > 0) continue;
    bombs[i] = Bomb{cell.x, cell.y, 3};
    return;
  }
  ADD_FAILURE() << "no bomb slot left to block " << cell.x << "," << cell.y;
}

Cell where(std::int32_t monster) { return {monsters[monster].x, monsters[monster].y}; }

class Monsters : public GameTest {};

// --- The chase -----------------------------------------------------------

struct ChaseCase {
  const char* name;
  Cell hero;
  std::string blocked;  // neighbours of the monster holding a counting bomb
  std::string food;     // neighbours holding an uneaten food item
  char goes;            // the direction taken, '-' for none
  Cell monster = {20, 10};
};

class Chase : public Monsters, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(Chase, TriesTheOrderForWhereTheHeroIs) {
  const ChaseCase& c = GetParam();
  empty_level(1, c.hero.x, c.hero.y);
  add_monster(c.monster.x, c.monster.y);
  for (char direction : c.blocked) block(beside(c.monster, direction));
  for (char direction : c.food) add_food(beside(c.monster, direction).x, beside(c.monster, direction).y);
  draw_items();
  force_rolls({Roll::chase});
  move_monsters();
  const Cell expected = beside(c.monster, c.goes);
  EXPECT_EQ(where(1), expected) << c.name;
  EXPECT_EQ(field_cell(expected.x, expected.y).code, monster_glyph) << c.name;
  EXPECT_EQ(field_cell(expected.x, expected.y).color, 14) << c.name;
  EXPECT_EQ(lives, 0) << "nobody is caught";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, Chase,
    ::testing::Values(
        // Hero to the left: left, up, down, then right.
        ChaseCase{"hero to the left", {10, 12}, "", "", 'L'},
        ChaseCase{"hero to the left, left blocked", {10, 12}, "L", "", 'U'},
        ChaseCase{"hero to the left, left and up blocked", {10, 12}, "LU", "", 'D'},
        ChaseCase{"hero to the left, only right open", {10, 12}, "LUD", "", 'R'},
        // Hero to the right: right, up, down, then left.
        ChaseCase{"hero to the right", {30, 8}, "", "", 'R'},
        ChaseCase{"hero to the right, right blocked", {30, 8}, "R", "", 'U'},
        ChaseCase{"hero to the right, right and up blocked", {30, 8}, "RU", "", 'D'},
        ChaseCase{"hero to the right, only left open", {30, 8}, "RUD", "", 'L'},
        // Hero above: up, down, left, then right.
        ChaseCase{"hero above", {22, 3}, "", "", 'U'}, ChaseCase{"hero above, up blocked", {22, 3}, "U", "", 'D'},
        ChaseCase{"hero above, up and down blocked", {22, 3}, "UD", "", 'L'},
        ChaseCase{"hero above, only right open", {22, 3}, "UDL", "", 'R'},
        // Hero below: down, up, left, then right.
        ChaseCase{"hero below", {18, 17}, "", "", 'D'}, ChaseCase{"hero below, down blocked", {18, 17}, "D", "", 'U'},
        ChaseCase{"hero below, down and up blocked", {18, 17}, "DU", "", 'L'},
        ChaseCase{"hero below, only right open", {18, 17}, "DUL", "", 'R'},
        // The hero's own row is horizontal, his own column vertical.
        ChaseCase{"same row, to the left", {5, 10}, "", "", 'L'},
        ChaseCase{"same row, to the right", {35, 10}, "", "", 'R'},
        ChaseCase{"same column, above", {20, 2}, "", "", 'U'}, ChaseCase{"same column, below", {20, 19}, "", "", 'D'},
        ChaseCase{"on the monster's own cell: down first", {20, 10}, "", "", 'D'},
        // Equal distances take the vertical orders.
        ChaseCase{"equal distances, below right", {23, 13}, "", "", 'D'},
        ChaseCase{"equal distances, below left", {17, 13}, "", "", 'D'},
        ChaseCase{"equal distances, above right", {23, 7}, "", "", 'U'},
        ChaseCase{"equal distances, above left", {17, 7}, "", "", 'U'},
        // The first three options refuse food; the fourth takes it.
        ChaseCase{"food on the first option", {10, 12}, "", "L", 'U'},
        ChaseCase{"food on the first two options", {10, 12}, "", "LU", 'D'},
        ChaseCase{"food on the first three options", {10, 12}, "", "LUD", 'R'},
        ChaseCase{"food everywhere: onto the fourth", {10, 12}, "", "LUDR", 'R'},
        ChaseCase{"first three blocked, food on the fourth", {22, 3}, "UDL", "R", 'R'},
        // Nothing acceptable: the monster stays.
        ChaseCase{"food on three sides, a wall on the fourth", {30, 10}, "", "LUD", '-', {38, 10}},
        ChaseCase{"boxed in: walls and bombs", {10, 10}, "RD", "", '-', {1, 1}},
        ChaseCase{"in a corner, food on the fourth", {1, 10}, "D", "R", 'R', {1, 1}}));

TEST_F(Monsters, ABoxedInMonsterNeverMovesWhateverItRolls) {
  for (Roll roll :
       {Roll::stay, Roll::chase, Roll::wander_up, Roll::wander_right, Roll::wander_down, Roll::wander_left}) {
    empty_level(1, 10, 10);
    add_monster(20, 1);
    add_monster(19, 1);  // left, and it stays put itself
    block({21, 1});      // right
    block({20, 2});      // below; above is the wall
    force_rolls({roll, Roll::stay});
    move_monsters();
    EXPECT_EQ(where(1), (Cell{20, 1}));
  }
}

// --- The roll and the random step ----------------------------------------

struct WanderCase {
  const char* name;
  Roll roll;
  char toward;        // the direction of the random step
  const char* there;  // "free", "bomb", "food", "monster" or "wall"
  bool steps;
};

class Wander : public Monsters, public ::testing::WithParamInterface<WanderCase> {};

TEST_P(Wander, StepsOnlyOntoAFreeCellAndNeverTriesAgain) {
  const WanderCase& c = GetParam();
  const Cell start = std::string(c.there) == "wall" ? Cell{1, 20} : Cell{20, 10};
  empty_level(1, 30, 3);
  add_monster(start.x, start.y);
  const Cell target = beside(start, c.toward);
  const std::string there = c.there;
  if (there == "bomb") block(target);
  if (there == "food") add_food(target.x, target.y);
  if (there == "monster") add_monster(target.x, target.y);
  force_rolls({c.roll, Roll::stay});
  move_monsters();
  EXPECT_EQ(where(1), c.steps ? target : start) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Steps, Wander,
                         ::testing::Values(WanderCase{"up onto a free cell", Roll::wander_up, 'U', "free", true},
                                           WanderCase{"right onto a free cell", Roll::wander_right, 'R', "free", true},
                                           WanderCase{"down onto a free cell", Roll::wander_down, 'D', "free", true},
                                           WanderCase{"left onto a free cell", Roll::wander_left, 'L', "free", true},
                                           WanderCase{"into a counting bomb", Roll::wander_up, 'U', "bomb", false},
                                           WanderCase{"onto food", Roll::wander_right, 'R', "food", false},
                                           WanderCase{"into another monster", Roll::wander_down, 'D', "monster", false},
                                           WanderCase{"into the wall", Roll::wander_left, 'L', "wall", false}));

TEST_F(Monsters, ALowRollStaysEvenNextToTheHero) {
  empty_level(1, 20, 11);
  add_monster(20, 10);
  draw_items();
  force_rolls({Roll::stay});
  move_monsters();
  EXPECT_EQ(where(1), (Cell{20, 10}));
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(level_over, 0);
  EXPECT_EQ(field_cell(20, 11).code, hero_glyph);
}

TEST_F(Monsters, OnlyLiveMonstersRollAndEachRollsOnce) {
  // Were the dead monster to take a roll, the live one would get the chase.
  empty_level(1, 5, 10);
  add_monster(30, 10);
  add_monster(20, 10);
  monsters[1].dead = 1;
  force_rolls({Roll::stay, Roll::chase});
  move_monsters();
  EXPECT_EQ(where(1), (Cell{30, 10})) << "a dead monster never moves";
  EXPECT_EQ(where(2), (Cell{20, 10}));
  // The lost random step still spends its direction draw.
  empty_level(1, 5, 10);
  add_monster(20, 10);
  add_monster(30, 10);
  block({20, 9});
  force_rolls({Roll::wander_up, Roll::chase});
  move_monsters();
  EXPECT_EQ(where(1), (Cell{20, 10}));
  EXPECT_EQ(where(2), (Cell{29, 10}));
}

// A monster that shares the hero's cell (he ate the food under it) and does
// not step does not catch him.
TEST_F(Monsters, AMonsterThatDoesNotStepNeverCatches) {
  for (Roll roll : {Roll::stay, Roll::wander_up, Roll::wander_left, Roll::chase}) {
    empty_level(1, 1, 1);
    lives = 3;
    add_monster(1, 1);
    block({2, 1});
    block({1, 2});
    force_rolls({roll});
    move_monsters();
    EXPECT_EQ(where(1), (Cell{1, 1}));
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(level_over, 0);
  }
}

TEST_F(Monsters, AStepBlanksTheOldCellAndDrawsTheMonsterOnTheNew) {
  empty_level(1, 10, 10);
  add_monster(20, 10);
  draw_items();
  force_rolls({Roll::chase});
  move_monsters();
  EXPECT_EQ(field_cell(20, 10).code, ' ');
  EXPECT_EQ(field_cell(19, 10).code, monster_glyph);
  EXPECT_EQ(field_cell(19, 10).color, 14);
}

// --- What a monster leaves behind ----------------------------------------

struct LeftBehind {
  const char* name;
  bool hero;           // the hero stands on the cell
  const char* others;  // other monsters there: 'l' live, 'd' dead
  int food;            // 0 none, 1 uneaten, 2 eaten
  int code, color;     // what the cell shows after the monster has gone
};

class LeavingACell : public Monsters, public ::testing::WithParamInterface<LeftBehind> {};

TEST_P(LeavingACell, ShowsWhatStillStandsThere) {
  const LeftBehind& c = GetParam();
  const Cell shared{20, 10};
  empty_level(1, c.hero ? shared.x : 20, c.hero ? shared.y : 18);
  add_monster(shared.x, shared.y);       // the one that leaves, downwards
  std::vector<Roll> rolls{Roll::chase};  // the other live monsters stay where they are
  for (const char* other = c.others; *other != '\0'; ++other) {
    const std::int32_t i = add_monster(shared.x, shared.y);
    monsters[i].dead = *other == 'd' ? 1 : 0;
    if (*other == 'l') rolls.push_back(Roll::stay);
  }
  if (c.food != 0) food[add_food(shared.x, shared.y)].eaten = c.food == 2 ? 1 : 0;
  draw_items();
  force_rolls(rolls);
  move_monsters();
  EXPECT_EQ(where(1), (Cell{20, 11})) << c.name;
  EXPECT_EQ(field_cell(shared.x, shared.y).code, c.code) << c.name;
  if (c.code != ' ') {
    EXPECT_EQ(field_cell(shared.x, shared.y).color, c.color) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, LeavingACell,
                         ::testing::Values(LeftBehind{"nothing", false, "", 0, ' ', 0},
                                           LeftBehind{"another monster", false, "l", 0, monster_glyph, 14},
                                           LeftBehind{"another monster on food", false, "l", 1, monster_glyph, 14},
                                           LeftBehind{"the hero", true, "", 2, hero_glyph, 10},
                                           LeftBehind{"the hero and another monster", true, "l", 2, monster_glyph, 14},
                                           LeftBehind{"food", false, "", 1, food_glyph, 6},
                                           LeftBehind{"eaten food", false, "", 2, ' ', 0},
                                           LeftBehind{"a dead monster", false, "d", 0, ' ', 0},
                                           LeftBehind{"a dead monster on food", false, "d", 1, food_glyph, 6},
                                           LeftBehind{"a dead and a live monster", false, "dl", 0, monster_glyph, 14}));

TEST_F(Monsters, AChaserCrossingFoodHidesItOnlyWhileItStandsThere) {
  empty_level(1, 10, 12);
  add_monster(20, 10);
  add_food(19, 10);
  add_food(20, 9);
  add_food(20, 11);
  draw_items();
  force_rolls({Roll::chase});
  move_monsters();
  ASSERT_EQ(where(1), (Cell{21, 10})) << "food on its first three options: the fourth";
  force_rolls({Roll::chase});
  move_monsters();
  ASSERT_EQ(where(1), (Cell{20, 10}));
  force_rolls({Roll::wander_right});
  move_monsters();
  EXPECT_EQ(where(1), (Cell{21, 10}));
  EXPECT_EQ(field_cell(20, 10).code, ' ') << "the monster's old cell, nothing left there";
  for (Cell item : {Cell{19, 10}, Cell{20, 9}, Cell{20, 11}}) EXPECT_EQ(field_cell(item.x, item.y).code, food_glyph);
}

// --- The monster clock ---------------------------------------------------

using Positions = std::vector<std::pair<std::int32_t, std::int32_t>>;

Positions positions() {
  Positions all;
  for (const Monster& monster : monsters) all.emplace_back(monster.x, monster.y);
  return all;
}

// Level 1 as play_level lays it out when the clock reads `start`, and where
// its monsters stand after each of the first monster steps; a layout is
// only used when every step moves someone and nobody catches the hero, so
// the positions tell how many steps a run has taken.
struct Replay {
  double start;
  std::vector<Positions> after;  // after[k]: after k steps
};

Replay find_replay(int steps) {
  for (double start = 1000.0; start < 1100.0; start += 1.0) {
    headless::reset(start);
    reset_state();
    start_new_game();
    setup_level();
    Replay replay{start, {positions()}};
    for (int k = 0; k < steps && level_over == 0; ++k) {
      move_monsters();
      replay.after.push_back(positions());
      if (replay.after[k + 1] == replay.after[k]) break;
    }
    if (level_over == 0 && static_cast<int>(replay.after.size()) == steps + 1) return replay;
  }
  ADD_FAILURE() << "no layout moves a monster on every step";
  return {};
}

class MonsterClock : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    replay_ = find_replay(3);
  }

  // Plays level 1 with the keys typed at their times (seconds after the
  // start) until the clock passes `stop`; the number of monster steps
  // taken by then, or one more than the replay knows when the monsters
  // stand as after none of them.
  int steps_by(double stop) {
    headless::reset(replay_.start);
    reset_state();
    start_new_game();
    for (const auto& [at, key] : keys_) headless::type_at(replay_.start + at, key);
    headless::stop_at(replay_.start + stop);
    run_game_code(play_level);
    for (std::size_t k = 0; k < replay_.after.size(); ++k) {
      if (positions() == replay_.after[k]) return static_cast<int>(k);
    }
    return static_cast<int>(replay_.after.size());
  }

  // The moment, in seconds after the start, of the n-th monster step.
  double time_of_step(int n) {
    double before = 0;
    double by = 10;
    while (by - before > 1e-4) {
      const double middle = (before + by) / 2;
      (steps_by(middle) >= n ? by : before) = middle;
    }
    return by;
  }

  Replay replay_;
  std::vector<std::pair<double, std::string>> keys_;
};

TEST_F(MonsterClock, TheWaitBeforePlayDoesNotCountAndStepsComeMoreThanFourTenthsApart) {
  keys_ = {{5.0, "a"}};  // the level waits five seconds for its first key
  EXPECT_EQ(steps_by(5.06), 0) << "no step in the level's first frames";
  const double first = time_of_step(1);
  const double second = time_of_step(2);
  const double third = time_of_step(3);
  EXPECT_GT(first - 5.0, 0.4);
  EXPECT_LT(first - 5.0, 0.46);
  for (double gap : {second - first, third - second}) {
    EXPECT_GT(gap, 0.4);
    EXPECT_LT(gap, 0.41) << "each step is timed from the end of the one before";
  }
}

TEST_F(MonsterClock, AQuitQuestionHeldForSecondsGivesOneStepAtOnceNotMore) {
  keys_ = {{1.0, "a"}, {1.1, headless::escape()}, {6.1, "n"}};
  EXPECT_EQ(steps_by(6.0), 0) << "nothing moves while the question is shown";
  const double first = time_of_step(1);
  EXPECT_GE(first, 6.1);
  EXPECT_LT(first, 6.16) << "the step comes straight after the answer";
  EXPECT_EQ(steps_by(first + 0.39), 1) << "the time in the question is not made up";
  const double second = time_of_step(2);
  EXPECT_GT(second - first, 0.4);
  EXPECT_LT(second - first, 0.41);
}

}  // namespace
