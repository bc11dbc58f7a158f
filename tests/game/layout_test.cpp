// The level screen: frame and title, items, status line, message line and
// the wipe.
#include "game/layout.h"

#include <map>
#include <string>
#include <vector>

#include "game/level_setup.h"
#include "screen/screen.h"
#include "tests/game/game_test.h"

namespace {

// Calls the drawing functions on the headless machine and reads the screen back as text rows and
// single cells. Most tests lay out a level by hand, draw once or twice and compare the result;
// screen rows and columns count from 1, while offsets into a row's text count from 0. The wipe
// leaves rows 1 to 24 blank when it returns, so its tests install a change hook that records into
// a WipeWatch while it runs.
class Layout : public GameTest {};

std::string spaces(int n) { return std::string(n, ' '); }

TEST_F(Layout, LevelOneFrameAndTitle) {
  empty_level(1);
  draw_frame();
  EXPECT_EQ(headless::row_text(1),
            "\xC9" + std::string(13, '\xCD') + "\xB9 Level 1 \xCC" + std::string(14, '\xCD') + "\xBB");
  for (int row = 2; row <= 21; ++row) EXPECT_EQ(headless::row_text(row), "\xBA" + spaces(38) + "\xBA");
  EXPECT_EQ(headless::row_text(22), "\xC7" + std::string(38, '\xC4') + "\xB6");
  EXPECT_EQ(headless::row_text(23), "\xBA" + spaces(38) + "\xBA");
  EXPECT_EQ(headless::row_text(24), "\xC8" + std::string(38, '\xCD') + "\xBC");
  for (int column = 1; column <= 40; ++column) {
    // Columns 15 and 25 hold the title's end pieces. White starts at the L in column 17 and runs
    // through the space in column 24, while the space in column 16 keeps the frame's colour.
    const bool title_text = column >= 17 && column <= 24;
    EXPECT_EQ(headless::cell(1, column).color, title_text ? 15 : 3) << "column " << column;
    EXPECT_EQ(headless::cell(24, column).color, 3);
  }
}

struct TitleCase {
  std::int32_t level;
  int first_column, last_column;
  friend std::ostream& operator<<(std::ostream& out, const TitleCase& c) { return out << "level " << c.level; }
};

class LevelTitle : public Layout, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(LevelTitle, StandsOverTheMiddleOfTheTopRow) {
  empty_level(GetParam().level);
  draw_frame();
  const std::string row = headless::row_text(1);
  // A missing end piece makes find return npos, which wraps to 0 here and matches no expected
  // column.
  EXPECT_EQ(row.find('\xB9') + 1, static_cast<std::size_t>(GetParam().first_column));
  EXPECT_EQ(row.find('\xCC') + 1, static_cast<std::size_t>(GetParam().last_column));
  EXPECT_EQ(row.substr(GetParam().first_column + 1, 6), "Level ");
}

// Each added digit widens the title by one, first to the left and then to the right: one digit
// spans 15 to 25, two 14 to 25, three 14 to 26, five 13 to 27.
INSTANTIATE_TEST_SUITE_P(Digits, LevelTitle,
                         ::testing::Values(TitleCase{1, 15, 25}, TitleCase{9, 15, 25}, TitleCase{10, 14, 25},
                                           TitleCase{99, 14, 25}, TitleCase{100, 14, 26}, TitleCase{12345, 13, 27}));

TEST_F(Layout, DrawItemsShowsFoodMonstersAndTheHero) {
  empty_level(1, 10, 10);
  add_food(1, 1);
  add_food(38, 20);
  add_monster(5, 6);
  draw_items();
  // Playfield cell (x, y) shows at row y + 1, column x + 1, inside the frame, so (38, 20) lands on
  // row 21, column 39.
  EXPECT_EQ(headless::cell(2, 2).code, 0xEC);
  EXPECT_EQ(headless::cell(2, 2).color, 6);
  EXPECT_EQ(headless::cell(21, 39).code, 0xEC);
  EXPECT_EQ(headless::cell(7, 6).code, 0x9D);
  EXPECT_EQ(headless::cell(7, 6).color, 14);
  EXPECT_EQ(headless::cell(11, 11).code, 0x01);
  EXPECT_EQ(headless::cell(11, 11).color, 10);
}

TEST_F(Layout, StatusLineColumns) {
  empty_level(1);
  lives = 3;
  score = 0;
  draw_status();
  const std::string row = headless::row_text(23);
  EXPECT_EQ(row.substr(2, 18), "Lives: 3  Bombs: 1");
  EXPECT_EQ(row.substr(30, 8), "Score: 0");
  EXPECT_EQ(row[38], ' ') << "column 39 stays blank";
  EXPECT_EQ(headless::cell(23, 3).color, 15);
  score = 1000;
  draw_status();
  // The score is right-aligned to column 38: four digits start the text at column 28, where one
  // digit starts it at column 31.
  EXPECT_EQ(headless::row_text(23).substr(27, 11), "Score: 1000");
}

TEST_F(Layout, AShorterLivesAndBombsTextLeavesNothingBehind) {
  empty_level(1);
  lives = 10;
  bombs_left = 10;
  draw_status();
  bombs_left = 5;
  draw_status();
  // The first text filled 20 columns, so the shorter one must overwrite the last digit with a
  // blank; nine lives then leave two blanks.
  EXPECT_EQ(headless::row_text(23).substr(2, 20), "Lives: 10  Bombs: 5 ");
  lives = 9;
  draw_status();
  EXPECT_EQ(headless::row_text(23).substr(2, 20), "Lives: 9  Bombs: 5  ");
}

struct MessageCase {
  std::string text;
  int column;
  friend std::ostream& operator<<(std::ostream& out, const MessageCase& c) { return out << '"' << c.text << '"'; }
};

class Message : public Layout, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(Message, IsCentredOnRowTwentyFiveInWhite) {
  // A colour other than white is set first, so the message passes only if it chooses white itself.
  set_color(4);
  show_message(GetParam().text);
  const int column = GetParam().column;
  EXPECT_EQ(headless::row_text(25).substr(column - 1, GetParam().text.size()), GetParam().text);
  EXPECT_EQ(headless::row_text(25).substr(0, column - 1), spaces(column - 1));
  EXPECT_EQ(headless::cell(25, column).color, 15);
}

// The start column is 20 minus half the length, rounded down: 19 characters give 20 - 9 = 11.
INSTANTIATE_TEST_SUITE_P(Texts, Message,
                         ::testing::Values(MessageCase{"(Press any key to begin)", 8},
                                           MessageCase{"Are you sure? (Y/N)", 11},
                                           MessageCase{"You leave Pelto all alone..", 7},
                                           MessageCase{"Level cleared!", 13}, MessageCase{"Perfect clear +50!", 11}));

TEST_F(Layout, AnEmptyMessageShowsNothing) {
  show_message("");
  EXPECT_EQ(headless::row_text(25), spaces(40));
  EXPECT_EQ(cells::cursor_column(), 20);
}

TEST_F(Layout, ClearMessageBlanksRowTwentyFiveWithoutScrolling) {
  // Text on row 1 reveals a scroll, which would carry it off the top.
  locate(1, 1);
  print_text("top", false);
  show_message("Level cleared!");
  clear_message();
  EXPECT_EQ(headless::row_text(25), spaces(40));
  EXPECT_EQ(headless::row_text(1).substr(0, 3), "top");
}

// Watches the wipe print by print: the colour of every star row, and the
// clock each time a row of the wipe changes.
struct WipeWatch {
  // Entry i belongs to row i + 1, as long as the star rows appear from the top down.
  std::vector<int> star_colours;
  std::vector<double> row_times;
  std::string last_screen;
};
// The hook takes no arguments, so it reaches the running test's record through this pointer, which
// must be set before the hook is installed.
WipeWatch* watching = nullptr;

std::string whole_screen() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += headless::row_text(row);
  return text;
}

void watch_print() {
  const std::string now = whole_screen();
  // Only a change of text counts; a print that alters just colours or repeats what is shown adds
  // no time.
  if (now == watching->last_screen) return;
  watching->last_screen = now;
  watching->row_times.push_back(headless::now());
  for (int row = 24; row >= 1; --row) {
    if (headless::row_text(row) == std::string(40, '*')) {
      // The number of colours held tells whether the lowest star row is new: with two held, a full
      // row 3 adds a third. Once 24 are held, star rows still standing during the blanking add
      // nothing.
      if (static_cast<int>(watching->star_colours.size()) < row)
        watching->star_colours.push_back(headless::cell(row, 1).color);
      break;
    }
  }
}

class Wipe : public Layout {
 protected:
  void SetUp() override {
    Layout::SetUp();
    watching = &watch;
    watch.last_screen = whole_screen();
    cells::set_change_hook(watch_print);
  }
  // The hook writes into a member of this fixture, so it must be gone before the fixture is
  // destroyed.
  void TearDown() override { cells::set_change_hook(nullptr); }
  WipeWatch watch;
};

TEST_F(Wipe, RandomColoursAreNeverBlack) {
  for (int run = 0; run < 10; ++run) {
    seed_random(run);
    // Without this, the 24 colours of the previous run would keep any new ones from being
    // recorded.
    watch.star_colours.clear();
    curtain_wipe(-1);
    ASSERT_EQ(watch.star_colours.size(), 24u);
    for (int colour : watch.star_colours) {
      EXPECT_GE(colour, 1);
      EXPECT_LE(colour, 15);
    }
  }
}

TEST_F(Wipe, RedIsRedOnEveryRowAndRowTwentyFiveIsUntouched) {
  show_message("Level cleared!");
  watch.last_screen = whole_screen();
  curtain_wipe(4);
  ASSERT_EQ(watch.star_colours.size(), 24u);
  for (int colour : watch.star_colours) EXPECT_EQ(colour, 4);
  EXPECT_EQ(headless::row_text(25).substr(12, 14), "Level cleared!");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(headless::row_text(row), spaces(40));
}

TEST_F(Wipe, EachOfItsFortyEightRowsStaysMoreThanAFiftiethOfASecond) {
  const double start = headless::now();
  curtain_wipe(4);
  const double end = headless::now();
  // 24 rows turn to stars and 24 turn blank, each a separate change of the screen.
  ASSERT_EQ(watch.row_times.size(), 48u);
  for (std::size_t i = 1; i < watch.row_times.size(); ++i)
    EXPECT_GT(watch.row_times[i] - watch.row_times[i - 1], 0.05) << "row change " << i;
  // The 48 changes have only 47 gaps between them; the total, over 2.4 seconds, also takes in the
  // time before the first change and after the last.
  EXPECT_GT(end - start, 48 * 0.05);
}

}  // namespace
