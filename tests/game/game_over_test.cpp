// The game-over screen: the game's figures, the question, and the two
// answers; and the road to it from the hero's last life.
#include "game/game_over.h"

#include <string>
#include <vector>

#include "game/layout.h"
#include "game/monsters.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"
#include "tests/game/monster_rolls.h"

namespace {

// Fills text up to the 40 columns of a screen row, so that comparing with row_text also proves the
// rest of the row blank. The text may have at most 40 characters, as the unsigned subtraction
// would wrap below zero; the longest here has 38.
std::string padded(const std::string& text) { return text + std::string(40 - text.size(), ' '); }

class GameOver : public GameTest {
 protected:
  // A game lost on level 7, and per-level state a new game must not touch.
  void SetUp() override {
    GameTest::SetUp();
    // Has to come before the assignments below: it clears level_over and bomb_armed, empties both
    // lists and sets bombs_left to 4 for level 7. The different values set afterwards show whether
    // a new game overwrites them.
    empty_level(7, 12, 9);
    score = 1235;
    lives = 0;
    food_eaten = 56;
    monsters_killed = 3;
    long_life_used = 1;
    level_over = 1;
    bombs_left = 2;
    bomb_armed = 1;
    add_food(3, 4);
    add_monster(5, 6);
  }

  // Covers the figures that a yes resets, so it tells whether an ignored or refusing key has
  // started a new game after all.
  void expect_game_unchanged() {
    EXPECT_EQ(level, 7);
    EXPECT_EQ(score, 1235);
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(food_eaten, 56);
    EXPECT_EQ(monsters_killed, 3);
    EXPECT_EQ(long_life_used, 1);
  }
};

TEST_F(GameOver, ShowsTheGamesFiguresLineByLine) {
  ASSERT_EQ(run_game_code(show_game_over).outcome, GameRun::stopped) << "waits for an answer";
  const std::vector<std::string> lines = {"Well, you've killed Pelto.  Way to go.",
                                          "",
                                          "Final Score: 1235",
                                          "Level: 7",
                                          "Food eaten: 56",
                                          "Monsters Killed: 3",
                                          "",
                                          "Go back for more? (Y/N)"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    EXPECT_EQ(headless::row_text(row), padded(lines[i])) << "row " << row;
    for (int column = 1; column <= static_cast<int>(lines[i].size()); ++column) {
      EXPECT_EQ(headless::cell(row, column).color, 15) << "row " << row << " column " << column;
    }
  }
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(headless::row_text(row), padded("")) << "row " << row;
}

// The second screen is drawn over the first, and its line on row 6 is shorter. The padded
// comparison would show any tail left from the longer sentence.
TEST_F(GameOver, AGameWithoutKillsGetsNoCount) {
  monsters_killed = 0;
  run_game_code(show_game_over);
  EXPECT_EQ(headless::row_text(6), padded("Looks like pacifism doesn't pay."));
  monsters_killed = 1;
  run_game_code(show_game_over);
  EXPECT_EQ(headless::row_text(6), padded("Monsters Killed: 1"));
}

// Either key would have settled the question, y by returning and n by ending the program, so a
// stopped run shows that both were dropped.
TEST_F(GameOver, KeysTypedBeforeTheQuestionAreThrownAway) {
  headless::type("y");
  headless::type("n");
  EXPECT_EQ(run_game_code(show_game_over).outcome, GameRun::stopped);
  expect_game_unchanged();
}

class Answer : public GameOver, public ::testing::WithParamInterface<const char*> {};

TEST_P(Answer, YesStartsANewGameOnLevelOneAndTouchesNothingElse) {
  headless::type_after(0.5, GetParam());
  // A yes comes back to the caller as an ordinary return, unlike a no, which leaves by way of
  // headless::Ended.
  ASSERT_EQ(run_game_code(show_game_over).outcome, GameRun::returned);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(monsters_killed, 0);
  EXPECT_EQ(food_eaten, 0);
  EXPECT_EQ(long_life_used, 0);
  // The old level stays as it was until the next level start rebuilds it.
  EXPECT_EQ(level_over, 1);
  EXPECT_EQ(bombs_left, 2);
  EXPECT_EQ(bomb_armed, 1);
  EXPECT_EQ(player_x, 12);
  EXPECT_EQ(player_y, 9);
  EXPECT_EQ(food.last(), 1);
  EXPECT_EQ(monsters.last(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, Answer, ::testing::Values("y", "Y"));

class No : public GameOver, public ::testing::WithParamInterface<const char*> {};

TEST_P(No, EndsTheProgramWithStatusZero) {
  headless::type_after(0.5, GetParam());
  // The program's end arrives as an exception that run_game_code turns into an outcome and a
  // status, so the test itself carries on.
  const auto run = run_game_code(show_game_over);
  EXPECT_EQ(run.outcome, GameRun::ended);
  EXPECT_EQ(run.code, 0);
  expect_game_unchanged();
}

INSTANTIATE_TEST_SUITE_P(Keys, No, ::testing::Values("n", "N"));

TEST_F(GameOver, EveryOtherKeyIsIgnored) {
  const std::vector<std::string> others = {headless::up(),     headless::left(),          "x", " ", "1",
                                           headless::escape(), headless::close_request(), "\r"};
  // Spread from 0.1 s to 0.8 s, so the keys arrive while the question waits instead of being
  // thrown away before it.
  for (std::size_t i = 0; i < others.size(); ++i) headless::type_after(0.1 * (i + 1), others[i]);
  EXPECT_EQ(run_game_code(show_game_over).outcome, GameRun::stopped);
  EXPECT_EQ(headless::keys_scripted(), 0) << "every key was read";
  expect_game_unchanged();
  EXPECT_EQ(headless::row_text(8), padded("Go back for more? (Y/N)"));
  // And the question still takes an answer after them.
  headless::type_after(0.1, "N");
  EXPECT_EQ(run_game_code(show_game_over).code, 0);
}

// The last life lost to a monster leads to the game-over screen.
class LastLife : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    empty_level(4, 20, 15);
    lives = 1;
    long_life_used = 1;
    score = 300;
    food_eaten = 17;
    // Directly above the hero at (20, 15), so one chase step down catches him. The other monster
    // is ten columns to his right in the same row, and its chase step goes left, from 30 to 29.
    add_monster(20, 14);  // catches the hero
    add_monster(30, 15);  // steps after the catch
    // One roll for each monster, in the order they were added, so that neither step is left to
    // chance.
    force_rolls({Roll::chase, Roll::chase});
  }
};

TEST_F(LastLife, ShowsTheGameOverScreenAfterTheWipe) {
  headless::type_after(1.0, "y");  // typed during the wipe: thrown away
  EXPECT_EQ(run_game_code(move_monsters).outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(1), padded("Well, you've killed Pelto.  Way to go."));
  EXPECT_EQ(headless::row_text(3), padded("Final Score: 300"));
  EXPECT_EQ(headless::row_text(4), padded("Level: 4"));
  EXPECT_EQ(headless::row_text(6), padded("Looks like pacifism doesn't pay."));
  // A y that got through would have started a new game with 3 lives.
  EXPECT_EQ(lives, 0);
}

TEST_F(LastLife, YesLetsTheOldLevelsMonstersFinishTheirStep) {
  // Late enough for the wipe to be over and the question to be waiting; the test above types at
  // 1.0 s, while the wipe still runs.
  headless::type_after(5.0, "Y");
  // The game-over screen runs inside the first monster's turn. A yes returns into the same pass
  // over the monsters, so the second one still moves and draws although level and lives already
  // belong to the new game.
  ASSERT_EQ(run_game_code(move_monsters).outcome, GameRun::returned);
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(level_over, 1) << "the next level start builds level 1";
  EXPECT_EQ(monsters[2].x, 29);
  EXPECT_EQ(field_cell(29, 15).code, 0x9D) << "drawn over the game-over screen";
}

TEST_F(LastLife, NoEndsTheProgramFromTheMonstersStep) {
  headless::type_after(5.0, "n");
  const auto run = run_game_code(move_monsters);
  EXPECT_EQ(run.outcome, GameRun::ended);
  EXPECT_EQ(run.code, 0);
  // The exception leaves move_monsters in the middle of its pass, so the second monster keeps its
  // starting column.
  EXPECT_EQ(monsters[2].x, 30) << "the program ended before the next monster's turn";
}

}  // namespace
