// The hero's bombs: arming with B, the drop on the cell he leaves, the
// countdown on the once-a-second bomb clock, and what a level start does
// to bombs still ticking.
#include "game/bombs.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/flow.h"
#include "game/layout.h"
#include "game/level_setup.h"
#include "game/movement.h"
#include "game/state.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

bool shows_fuse(std::int32_t x, std::int32_t y, char digit) {
  const cells::Cell cell = field_cell(x, y);
  return cell.code == digit && cell.color == colour::light_red;
}

bool shows_hero(std::int32_t x, std::int32_t y) {
  const cells::Cell cell = field_cell(x, y);
  return cell.code == static_cast<std::uint8_t>(glyph::hero) && cell.color == colour::light_green;
}

bool all_slots_free() {
  for (std::int32_t i = 1; i <= bombs.last(); ++i) {
    if (bombs[i].fuse != -1) return false;
  }
  return true;
}

std::string shown_status() { return headless::row_text(23).substr(1, 38); }

// ---------------------------------------------------------------- arming

class Arming : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    empty_level(1);
    draw_items();
  }
};

TEST_F(Arming, BWithABombLeftArmsAndThrowsAwayTheKeysTypedAhead) {
  headless::type(headless::up());
  headless::type("x");
  arm_bomb("B");
  EXPECT_EQ(bomb_armed, 1);
  EXPECT_EQ(headless::keys_waiting(), 0);
  EXPECT_EQ(bombs_left, 1) << "arming spends nothing";
}

TEST_F(Arming, ArmingAlonePlacesNothing) {
  arm_bomb("B");
  EXPECT_TRUE(all_slots_free());
  EXPECT_TRUE(shows_hero(20, 10)) << "no bomb lies under the hero";
}

// Frames in which B, or another key, must leave everything as it was.
struct IgnoredCase {
  const char* why;
  std::string key;
  std::int32_t bombs_left;
  std::int32_t bomb_armed;
};

void PrintTo(const IgnoredCase& c, std::ostream* out) { *out << c.why; }

class IgnoredArming : public Arming, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredArming, ChangesNothingAndFlushesNothing) {
  const IgnoredCase& c = GetParam();
  bombs_left = c.bombs_left;
  bomb_armed = c.bomb_armed;
  headless::type(headless::up());
  headless::type("x");
  arm_bomb(c.key);
  EXPECT_EQ(bomb_armed, c.bomb_armed) << c.why;
  EXPECT_EQ(bombs_left, c.bombs_left) << c.why;
  EXPECT_EQ(headless::keys_waiting(), 2) << c.why;
  EXPECT_TRUE(all_slots_free()) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredArming,
                         ::testing::Values(IgnoredCase{"no bombs left", "B", 0, 0},
                                           IgnoredCase{"already armed", "B", 2, 1},
                                           IgnoredCase{"another key", "X", 1, 0}, IgnoredCase{"no key", "", 1, 0},
                                           IgnoredCase{"more than B", "BB", 1, 0}));

// ---------------------------------------------------------------- dropping

// An arrow key, the cell it leads to from (20, 10), and whether food lies
// there.
struct StepCase {
  const char* name;
  std::string key;
  std::int32_t x, y;
  bool onto_food;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class Dropping : public GameTest, public ::testing::WithParamInterface<StepCase> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    empty_level(1);
    lives = 3;
    draw_frame();
    draw_status();
    draw_items();
  }
};

TEST_P(Dropping, TheNextMoveDropsTheBombOnTheCellLeftBehind) {
  const StepCase& c = GetParam();
  if (c.onto_food) add_food(c.x, c.y);
  arm_bomb("B");
  move_player(c.key);
  EXPECT_EQ(player_x, c.x) << c.name;
  EXPECT_EQ(player_y, c.y) << c.name;
  EXPECT_TRUE(shows_fuse(20, 10, '3')) << c.name;
  EXPECT_TRUE(shows_hero(c.x, c.y)) << c.name;
  EXPECT_EQ(bombs[1].x, 20);
  EXPECT_EQ(bombs[1].y, 10);
  EXPECT_EQ(bombs[1].fuse, 3);
  EXPECT_EQ(bomb_armed, 0);
  EXPECT_EQ(bombs_left, 0);
  EXPECT_EQ(shown_status(), status_line(3, 0, c.onto_food ? 5 : 0)) << c.name;
  if (c.onto_food) {
    EXPECT_EQ(food[1].eaten, 1) << "the food is eaten as usual";
    EXPECT_EQ(score, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Dropping,
                         ::testing::Values(StepCase{"up", headless::up(), 20, 9, false},
                                           StepCase{"left", headless::left(), 19, 10, false},
                                           StepCase{"right", headless::right(), 21, 10, false},
                                           StepCase{"down", headless::down(), 20, 11, false},
                                           StepCase{"right onto food", headless::right(), 21, 10, true}));

class Drop : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    empty_level(5);  // three bombs to drop
    draw_items();
  }
};

TEST_F(Drop, TheHeroCannotStepBackOntoHisTickingBomb) {
  arm_bomb("B");
  move_player(headless::right());
  move_player(headless::left());
  EXPECT_EQ(player_x, 21);
  EXPECT_TRUE(shows_fuse(20, 10, '3'));
  EXPECT_TRUE(shows_hero(21, 10));
  for (int tick = 0; tick < 3; ++tick) tick_bombs();
  move_player(headless::left());
  EXPECT_EQ(player_x, 20) << "once the bomb has gone off its cell is free";
}

TEST_F(Drop, TakesTheFirstFreeSlot) {
  bombs[1] = Bomb{5, 5, 2};
  bombs[3] = Bomb{7, 7, -1};
  bomb_armed = 1;
  drop_bomb();
  EXPECT_EQ(bombs[2].x, 20);
  EXPECT_EQ(bombs[2].y, 10);
  EXPECT_EQ(bombs[2].fuse, 3);
  EXPECT_EQ(bombs[1].fuse, 2);
  EXPECT_EQ(bombs[3].fuse, -1);
}

TEST_F(Drop, WithThreeBombsTickingTheMoveHappensAndTheArmingIsSpent) {
  bombs[1] = Bomb{5, 5, 3};
  bombs[2] = Bomb{6, 5, 2};
  bombs[3] = Bomb{7, 5, 1};
  arm_bomb("B");
  ASSERT_EQ(bomb_armed, 1) << "B still arms while three bombs tick";
  move_player(headless::up());
  EXPECT_EQ(player_y, 9);
  EXPECT_EQ(bomb_armed, 0);
  EXPECT_EQ(bombs_left, 3);
  EXPECT_EQ(field_cell(20, 10).code, ' ') << "nothing is left behind";
  EXPECT_EQ(bombs[1].x, 5);
  EXPECT_EQ(bombs[2].x, 6);
  EXPECT_EQ(bombs[3].x, 7);
}

// What stands in the way of a move right from (20, 10), or of a move left
// from the first column.
struct BlockCase {
  const char* what;
  std::string key;
  void (*lay_out)();
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.what; }

class BlockedMove : public Drop, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockedMove, KeepsTheBombArmed) {
  const BlockCase& c = GetParam();
  c.lay_out();
  const std::int32_t x = player_x;
  arm_bomb("B");
  move_player(c.key);
  EXPECT_EQ(player_x, x) << c.what;
  EXPECT_EQ(bomb_armed, 1) << c.what;
  EXPECT_EQ(bombs_left, 3) << c.what;
  EXPECT_TRUE(shows_hero(player_x, player_y)) << c.what << ": nothing is erased";
  move_player(headless::up());
  EXPECT_EQ(bomb_armed, 0) << c.what << ": the next successful move drops it";
  EXPECT_EQ(bombs_left, 2) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedMove,
                         ::testing::Values(BlockCase{"the wall", headless::left(),
                                                     [] {
                                                       empty_level(5, 1, 10);
                                                       draw_items();
                                                     }},
                                           BlockCase{"a monster", headless::right(), [] { add_monster(21, 10); }},
                                           BlockCase{"a ticking bomb", headless::right(), [] {
                                                       bombs[3] = Bomb{21, 10, 2};
                                                     }}));

// ---------------------------------------------------------------- the bomb clock

// Play through play_level, from a fresh game on level 1, with every time
// counted in seconds from the moment the level is drawn. Each look at the
// screen replays the same level from the start up to that moment. The
// layout drawn from this moment's seed keeps every monster off the hero for
// as long as these scripts play, which each look asserts.
constexpr double level_drawn = 1000.0;

struct TimedKey {
  double at;
  std::string key;
};

// B as the level's first key, then every arrow at `at`: the first open
// direction carries the hero off and the bomb drops where he stood.
std::vector<TimedKey> drop_at(double at, double armed_at = 0.5) {
  return {
      {armed_at, "B"}, {at, headless::up()}, {at, headless::left()}, {at, headless::right()}, {at, headless::down()}};
}

// A fresh machine and game, the keys scripted and the clock's limit set.
void fresh_game(const std::vector<TimedKey>& keys, double until) {
  headless::reset(level_drawn);
  reset_state();
  start_new_game();
  for (const TimedKey& timed : keys) headless::type_at(level_drawn + timed.at, timed.key);
  headless::stop_at(level_drawn + until);
}

GameRun play_until(const std::vector<TimedKey>& keys, double until) {
  fresh_game(keys, until);
  return run_game_code(play_level);
}

// What the hero's bomb shows at a moment: its digit, or 0 once it has gone
// off and left its star.
struct Sample {
  double at;
  char shown;
};

void expect_timeline(const std::vector<TimedKey>& keys, const std::vector<Sample>& samples) {
  for (const Sample& sample : samples) {
    const GameRun run = play_until(keys, sample.at);
    ASSERT_EQ(run.outcome, GameRun::stopped) << "at " << sample.at << " s the level must still be running";
    ASSERT_EQ(lives, 3) << "at " << sample.at << " s: a monster caught the hero";
    const Bomb& bomb = bombs[1];
    if (sample.shown == 0) {
      EXPECT_EQ(bomb.fuse, -1) << "at " << sample.at << " s";
      EXPECT_EQ(field_cell(bomb.x, bomb.y).code, '*') << "at " << sample.at << " s";
      EXPECT_EQ(field_cell(bomb.x, bomb.y).color, colour::red) << "at " << sample.at << " s";
    } else {
      EXPECT_EQ(bomb.fuse, sample.shown - '0') << "at " << sample.at << " s";
      EXPECT_TRUE(shows_fuse(bomb.x, bomb.y, sample.shown)) << "at " << sample.at << " s";
    }
  }
}

// Play starts with the first key, at 0.5 s, so the bomb clock ticks at
// about 1.5, 2.5, 3.5 and 4.5 s.
struct DropTimeCase {
  const char* when;
  double drop;
  std::vector<Sample> samples;
};

void PrintTo(const DropTimeCase& c, std::ostream* out) { *out << c.when; }

class BombClock : public GameTest, public ::testing::WithParamInterface<DropTimeCase> {};
class Play : public GameTest {};

TEST_P(BombClock, ShowsThreeTwoOneThenTheStars) { expect_timeline(drop_at(GetParam().drop), GetParam().samples); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BombClock,
    ::testing::Values(
        DropTimeCase{"just after a tick: three seconds less a tenth",
                     1.6,
                     {{1.65, '3'}, {2.45, '3'}, {2.55, '2'}, {3.45, '2'}, {3.55, '1'}, {4.45, '1'}, {4.55, 0}}},
        DropTimeCase{"just before a tick: a little over two seconds",
                     2.45,
                     {{2.48, '3'}, {2.55, '2'}, {3.45, '2'}, {3.55, '1'}, {4.45, '1'}, {4.55, 0}}}));

TEST_F(Play, TheBombClockStartsWithPlayNotWhenTheLevelIsDrawn) {
  // Five seconds at "(Press any key to begin)" earn no tick: the bomb
  // dropped in the first second of play shows 3 for the whole of it.
  expect_timeline(drop_at(5.1, 5.0), {{5.95, '3'}, {6.05, '2'}});
}

TEST_F(Play, AQuitQuestionHeldForSecondsGivesOneTickAtOnceAfterN) {
  std::vector<TimedKey> keys = drop_at(0.6);
  keys.push_back({0.8, headless::escape()});
  keys.push_back({5.8, "n"});
  expect_timeline(keys, {{0.85, '3'}, {5.85, '2'}, {6.75, '2'}, {6.85, '1'}, {7.9, 0}});
}

TEST_F(Play, ALowerCaseBArmsInPlayAndThrowsAwayTheArrowsTypedWithIt) {
  std::vector<TimedKey> keys = drop_at(0.5);
  keys.front().key = "b";
  const GameRun run = play_until(keys, 0.7);
  ASSERT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(bomb_armed, 1);
  EXPECT_TRUE(all_slots_free());
  EXPECT_EQ(bombs_left, 1);
}

// ---------------------------------------------------------------- level start

class LevelStart : public GameTest {};

TEST_F(LevelStart, BombsTickingWhenALevelEndsKeepTheirCellsClearOfTheNextLevel) {
  // A crowded level, where almost every cell is taken.
  level = 200;
  const Bomb ticking[] = {{1, 1, 1}, {19, 10, 2}, {38, 20, 3}};
  for (std::int32_t i = 1; i <= bombs.last(); ++i) bombs[i] = ticking[i - 1];
  setup_level();
  ASSERT_GT(food.last() + monsters.last(), 700);
  for (const Bomb& bomb : ticking) {
    for (const FoodItem& item : food) EXPECT_FALSE(item.x == bomb.x && item.y == bomb.y);
    for (const Monster& monster : monsters) EXPECT_FALSE(monster.x == bomb.x && monster.y == bomb.y);
  }
  EXPECT_TRUE(all_slots_free());
}

TEST_F(LevelStart, BombsTickingWhenALevelEndsNeverGoOff) {
  // The previous level ended with three bombs a tick from going off.
  fresh_game({{0.5, "x"}}, 2.0);
  const Bomb ticking[] = {{5, 5, 1}, {20, 10, 1}, {34, 16, 1}};
  for (std::int32_t i = 1; i <= bombs.last(); ++i) bombs[i] = ticking[i - 1];
  const GameRun run = run_game_code(play_level);
  ASSERT_EQ(run.outcome, GameRun::stopped);
  EXPECT_TRUE(all_slots_free());
  EXPECT_EQ(monsters_killed, 0);
  for (std::int32_t y = 1; y <= field_height; ++y) {
    for (std::int32_t x = 1; x <= field_width; ++x) EXPECT_NE(field_cell(x, y).code, '*') << x << ", " << y;
  }
}

}  // namespace
