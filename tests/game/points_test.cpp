// Points come in 5-point steps, each step with its own test for a multiple
// of 500, so no multiple is ever passed without its life.
#include "game/points.h"

#include <cstdint>

#include "game/level_clear.h"
#include "game/movement.h"
#include "game/state.h"
#include "tests/game/game_test.h"

namespace {

class Points : public GameTest {};

struct StepsCase {
  std::int32_t score;
  std::int32_t lives;
  std::int32_t steps;
  std::int32_t score_after;
  std::int32_t lives_after;
};

class AwardPoints : public Points, public ::testing::WithParamInterface<StepsCase> {};

TEST_P(AwardPoints, GivesALifeAtEveryMultipleOf500) {
  const StepsCase& award = GetParam();
  score = award.score;
  lives = award.lives;
  award_points(award.steps);
  EXPECT_EQ(score, award.score_after);
  EXPECT_EQ(lives, award.lives_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, AwardPoints,
                         ::testing::Values(StepsCase{0, 3, 0, 0, 3},           // no steps, nothing given
                                           StepsCase{490, 3, 1, 495, 3},       // short of 500
                                           StepsCase{495, 3, 1, 500, 4},       // reaches 500
                                           StepsCase{500, 4, 1, 505, 4},       // already past it
                                           StepsCase{495, 3, 2, 505, 4},       // passes 500 within the award
                                           StepsCase{480, 3, 10, 530, 4},      // a perfect clear across 500
                                           StepsCase{495, 3, 101, 1000, 5},    // two multiples in one award
                                           StepsCase{1995, 2, 20, 2095, 3}));  // high scores too

TEST_F(Points, FoodTakingTheScoreTo500ShowsTheNewLifeAtOnce) {
  start_new_game();
  empty_level(1, 20, 10);
  add_food(20, 9);
  add_food(5, 5);
  score = 495;
  move_player(headless::up());
  EXPECT_EQ(score, 500);
  EXPECT_EQ(lives, 4);
  EXPECT_EQ(headless::row_text(23).substr(1, 38), status_line(4, 1, 500));
}

TEST_F(Points, APerfectClearFrom480EndsAt530WithOneLifeMore) {
  start_new_game();
  empty_level(3, 20, 10);
  monsters[add_monster(5, 5)].dead = 1;
  monsters_killed = 1;
  score = 480;
  EXPECT_EQ(run_game_code([] { check_level_clear(); }).outcome, GameRun::returned);
  EXPECT_EQ(score, 530);
  EXPECT_EQ(lives, 4);
}

}  // namespace
