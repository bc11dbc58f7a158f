// The title screen: what it prints, how it opens the screen, and that the key
// which leaves it never acts in play.
#include <string>

#include "game/flow.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

class Title : public GameTest {};

// Each title row as printed, and the colour of every visible character on
// it: one colour letter per column ('w' white, 'c' cyan, 'r' light red,
// 'g' light green, 'b' brown, 'y' yellow, 'l' light grey, '.' blank).
struct TitleRow {
  int row;
  std::string text;
  std::string colours;
};

int colour_of(char letter) {
  switch (letter) {
    case 'c':
      return 3;
    case 'r':
      return 12;
    case 'g':
      return 10;
    case 'b':
      return 6;
    case 'y':
      return 14;
    case 'l':
      return 7;
    default:
      return 15;
  }
}

const TitleRow title_rows[] = {
    {1, "Gulpquest", "ccccccccc"},
    {2, "By: Velm", "rrr.rrrr"},
    {3, "", ""},
    {4, "Control Pelto \x01 with the arrow keys.", "wwwwwww.wwwww.g.wwww.www.wwwww.wwwww"},
    {5, "Press B to drop a bomb.", "wwwww.w.ww.wwww.w.wwwww"},
    {6, "Eat all the food \xEC to advance. (5 pts)", "www.www.www.wwww.b.ww.wwwwwwww.ww.wwww"},
    {7, "Watch out for the monsters \x9D. (10 pts)", "wwwww.www.www.www.wwwwwwww.yw.www.wwww"},
    {8, "Kill all monsters for 50 bonus points.", "wwww.www.wwwwwwww.www.ww.wwwww.wwwwwww"},
    {9, "Kill no monsters for pacifist bonus.", "wwww.ww.wwwwwwww.www.wwwwwwww.wwwwww"},
    {10, "One up every 500 points.", "www.ww.wwwww.www.wwwwwww"},
    {11, "", ""},
    {12, "Press any key to begin.", "lllll.lll.lll.ll.llllll"},
};

TEST_F(Title, PrintsEveryPieceInItsColour) {
  const GameRun run = run_game_code(show_title);
  ASSERT_EQ(run.outcome, GameRun::stopped) << "the title waits for a key";
  for (const TitleRow& expected : title_rows) {
    const std::string padded = expected.text + std::string(40 - expected.text.size(), ' ');
    EXPECT_EQ(headless::row_text(expected.row), padded) << "row " << expected.row;
    for (std::size_t i = 0; i < expected.colours.size(); ++i) {
      if (expected.colours[i] == '.') continue;
      EXPECT_EQ(headless::cell(expected.row, static_cast<int>(i) + 1).color, colour_of(expected.colours[i]))
          << "row " << expected.row << " column " << i + 1;
    }
  }
  for (int row = 13; row <= 25; ++row) EXPECT_EQ(headless::row_text(row), std::string(40, ' '));
}

TEST_F(Title, SetsUpANewGame) {
  lives = 7;
  score = 120;
  level = 9;
  monsters_killed = food_eaten = long_life_used = 1;
  run_game_code(show_title);
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(monsters_killed, 0);
  EXPECT_EQ(food_eaten, 0);
  EXPECT_EQ(long_life_used, 0);
}

TEST_F(Title, HidesThePointer) {
  run_game_code(show_title);
  EXPECT_TRUE(headless::screen_open());
  EXPECT_TRUE(headless::pointer_hidden());
}

struct ModeCase {
  const char* arguments;
  bool windowed;
  friend std::ostream& operator<<(std::ostream& out, const ModeCase& c) { return out << '"' << c.arguments << '"'; }
};

class DisplayMode : public GameTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayMode, WindowWhenTheArgumentsHoldMinusW) {
  headless::set_arguments(GetParam().arguments);
  run_game_code(show_title);
  EXPECT_EQ(headless::windowed(), GetParam().windowed) << "arguments \"" << GetParam().arguments << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayMode,
                         ::testing::Values(ModeCase{"", false}, ModeCase{"-W", true}, ModeCase{"-w", true},
                                           ModeCase{"fast -w", true}, ModeCase{"x-wide", true}, ModeCase{"-x w", false},
                                           ModeCase{"W-", false}));

TEST_F(Title, KeysTypedBeforeTheTitleAreThrownAway) {
  headless::type("a");
  const GameRun run = run_game_code(show_title);
  EXPECT_EQ(run.outcome, GameRun::stopped) << "the early key must not end the wait";
}

TEST_F(Title, TheKeyThatLeavesTheTitleNeverActsInPlay) {
  // An Escape that leaves the title would ask the quit question if it
  // reached the frame loop; the level start throws it away instead.
  headless::type_after(0.2, headless::escape());
  const GameRun run = run_game_code(run_game);
  ASSERT_EQ(run.outcome, GameRun::stopped);
  EXPECT_EQ(headless::row_text(25), "       (Press any key to begin)         ");
  EXPECT_EQ(headless::keys_waiting(), 0);
}

}  // namespace
