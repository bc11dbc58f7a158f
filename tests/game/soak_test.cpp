// Long games under a storm of keys, from program start: whatever is pressed,
// the game never crashes or hangs and its state stays whole. The storm holds
// every key but the two that end the program (Escape, whose question a Y
// would answer, and N on the game-over screen).
#include <random>
#include <string>
#include <vector>

#include "game/flow.h"
#include "tests/game/game_test.h"

namespace {

const std::vector<std::string> storm_keys = {
    headless::up(),
    headless::down(),
    headless::left(),
    headless::right(),
    headless::up(),
    headless::down(),
    headless::left(),
    headless::right(),
    "B",
    "b",
    "y",
    "Y",
    headless::close_request(),
    " ",
    "\r",
    "\xFFS",
    "7",
    "\xEC",
};

void expect_whole_state() {
  EXPECT_GE(lives, 0);
  EXPECT_EQ(score % 5, 0);
  EXPECT_GE(level, 1);
  EXPECT_TRUE(level_over == 0 || level_over == 1);
  EXPECT_TRUE(bomb_armed == 0 || bomb_armed == 1);
  EXPECT_GE(bombs_left, 0);
  EXPECT_GE(player_x, 1);
  EXPECT_LE(player_x, field_width);
  EXPECT_GE(player_y, 1);
  EXPECT_LE(player_y, field_height);
  for (std::int32_t i = 1; i <= bombs.last(); ++i) EXPECT_TRUE(bombs[i].fuse >= -1 && bombs[i].fuse <= 3);
  for (const Monster& monster : monsters) EXPECT_TRUE(monster.x >= 1 && monster.x <= field_width);
}

class Soak : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(Soak, TenMinutesOfRandomKeysLeaveTheGameWhole) {
  std::mt19937 chooser(static_cast<unsigned>(GetParam()));
  std::uniform_int_distribution<std::size_t> pick(0, storm_keys.size() - 1);
  std::uniform_real_distribution<double> gap(0.0, 0.12);
  const double start = headless::now();
  double at = start;
  while (at < start + 600) {
    at += gap(chooser);
    headless::type_at(at, storm_keys[pick(chooser)]);
  }
  headless::stop_at(start + 600);
  const GameRun run = run_game_code(run_game);
  EXPECT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(run.why, "the clock passed the test's time limit") << "the game must still be playing";
  expect_whole_state();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(1, 2, 3));

}  // namespace
