// A monster stepping onto the hero: the red "X", the life lost, the
// long-life bonus of the game's first catch, the message over the red wipe,
// and the level laid out afresh.
#include <string>

#include "game/flow.h"
#include "game/layout.h"
#include "game/monsters.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"
#include "tests/game/monster_rolls.h"

namespace {

std::string blank_row() { return std::string(40, ' '); }

// The message line as show_message leaves it.
std::string message_row(const std::string& text) {
  std::string row = blank_row();
  if (!text.empty()) row.replace(19 - (text.size() >> 1), text.size(), text);
  return row;
}

class Catch : public GameTest {
 protected:
  // The hero at (20, 15), a monster right above him about to chase him down.
  void monster_above_hero(std::int32_t number) {
    empty_level(number, 20, 15);
    add_monster(20, 14);
    draw_items();
  }

  // Runs the monsters' step a little way into the wipe, while the status
  // line and the hero's row still show.
  GameRun catch_into_the_wipe() {
    headless::stop_after(0.3);
    return run_game_code(move_monsters);
  }
};

struct CatchCase {
  std::int32_t level, long_life_used, score, lives;
  const char* message;
  std::int32_t score_after, lives_after;
};

class CatchOutcome : public Catch, public ::testing::WithParamInterface<CatchCase> {
 protected:
  void SetUp() override {
    Catch::SetUp();
    monster_above_hero(GetParam().level);
    long_life_used = GetParam().long_life_used;
    score = GetParam().score;
    lives = GetParam().lives;
    force_rolls({Roll::chase});
  }
};

TEST_P(CatchOutcome, ShowsItsMessageAndFiguresDuringTheWipe) {
  const CatchCase& c = GetParam();
  ASSERT_EQ(catch_into_the_wipe().outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(25), message_row(c.message));
  EXPECT_EQ(headless::row_text(23).substr(2, 8), "Lives: " + std::to_string(c.lives_after));
  const std::string score_text = "Score: " + std::to_string(c.score_after);
  EXPECT_EQ(headless::row_text(23).substr(38 - score_text.size(), score_text.size()), score_text);
  EXPECT_EQ(field_cell(20, 15).code, 'X');
  EXPECT_EQ(field_cell(20, 15).color, 4);
  EXPECT_EQ(headless::row_text(1), std::string(40, '*'));
  EXPECT_EQ(headless::cell(1, 1).color, 4) << "the wipe is red";
}

TEST_P(CatchOutcome, EndsTheLevelWithTheNewFigures) {
  const CatchCase& c = GetParam();
  ASSERT_EQ(run_game_code(move_monsters).outcome, GameRun::returned);
  EXPECT_EQ(lives, c.lives_after);
  EXPECT_EQ(score, c.score_after);
  EXPECT_EQ(long_life_used, 1);
  EXPECT_EQ(level_over, 1);
  EXPECT_EQ(level, c.level) << "a catch keeps the level number";
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(headless::row_text(row), blank_row()) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Catches, CatchOutcome,
                         ::testing::Values(
                             // The first catch of a game: no text below level 5, the bonus from 5 on.
                             CatchCase{1, 0, 400, 3, "", 400, 2}, CatchCase{2, 0, 0, 3, "", 0, 2},
                             CatchCase{3, 0, 0, 3, "", 0, 2}, CatchCase{4, 0, 60, 3, "", 60, 2},
                             // 25 steps from 400: the one reaching 500 gives back the life just lost.
                             CatchCase{5, 0, 400, 3, "Long life bonus +125!", 525, 3},
                             CatchCase{6, 0, 0, 3, "Long life bonus +150!", 150, 2},
                             CatchCase{40, 0, 0, 3, "Long life bonus +1000!", 1000, 4},
                             // Every later catch of the game, on any level.
                             CatchCase{1, 1, 0, 3, "Eaten by a monster!", 0, 2},
                             CatchCase{5, 1, 400, 2, "Eaten by a monster!", 400, 1},
                             CatchCase{12, 1, 900, 4, "Eaten by a monster!", 900, 3}));

TEST_F(Catch, TheXCoversTheMonsterThatCaughtHimAndStaysThere) {
  monster_above_hero(1);
  lives = 3;
  force_rolls({Roll::chase});
  catch_into_the_wipe();
  EXPECT_EQ(field_cell(20, 14).code, ' ') << "the cell the monster came from";
  EXPECT_EQ(monsters[1].x, 20);
  EXPECT_EQ(monsters[1].y, 15);
  EXPECT_EQ(monsters[1].dead, 0);
}

TEST_F(Catch, TheMonstersAfterTheCatchingOneStillStep) {
  monster_above_hero(1);
  lives = 3;
  add_monster(30, 15);  // chases the hero leftwards
  add_monster(20, 16);  // right below him: his cell is now taken
  force_rolls({Roll::chase, Roll::chase, Roll::chase});
  ASSERT_EQ(run_game_code(move_monsters).outcome, GameRun::returned);
  EXPECT_EQ(lives, 2) << "one catch only";
  EXPECT_EQ(monsters[2].x, 29);
  EXPECT_EQ(field_cell(29, 15).code, 0x9D) << "drawn on the wiped screen";
  EXPECT_EQ(monsters[3].y, 17) << "down, its second option, since up is taken";
  EXPECT_EQ(field_cell(20, 17).code, 0x9D);
}

TEST_F(Catch, AStandingHeroIsCaughtAndTheLevelIsLaidOutAfreshWithTheSameCounts) {
  start_new_game();
  level = 3;
  headless::type_after(1.0, "a");
  headless::stop_after(600);
  ASSERT_EQ(run_game_code(play_level).outcome, GameRun::returned) << "the monsters reach a hero who never moves";
  EXPECT_EQ(lives, 2);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(long_life_used, 1);
  EXPECT_EQ(headless::row_text(25), blank_row()) << "the message is cleared";
  // The next level start: same number, counts and bombs, all laid out anew.
  ASSERT_EQ(run_game_code(play_level).outcome, GameRun::stopped) << "waits for a key to begin";
  EXPECT_EQ(level_over, 0);
  EXPECT_EQ(food.last(), 14);
  EXPECT_EQ(monsters.last(), 7);
  EXPECT_EQ(bombs_left, 2);
  for (const Monster& monster : monsters) EXPECT_EQ(monster.dead, 0);
  EXPECT_NE(headless::row_text(1).find("Level 3"), std::string::npos);
  EXPECT_EQ(headless::row_text(23).substr(2, 8), "Lives: 2");
}

}  // namespace
