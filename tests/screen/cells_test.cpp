// The character screen every front end shows: where printing puts the cursor
// and what it paints, on the cells and on the pixels.
#include "screen/cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "screen/glyphs.h"
#include "screen/headless/headless.h"
#include "screen/screen.h"

namespace {

// Each case starts a print at one position and states where the cursor must end. Printing runs it
// through locate and print_text, then reads the cursor back from the shared cell state. The tests
// after it read painted cells and pixels from the headless front end in the same way.
struct PrintCase {
  const char* name;
  int row, column;  // where printing starts
  std::string text;
  bool line_end;
  // Column 41 is a legal end: it means the row is full and the wrap has yet to happen.
  int cursor_row, cursor_column;  // where the cursor ends
  // GoogleTest prints the parameter through this, so a failure shows the case's name instead of
  // raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const PrintCase& c) { return out << c.name; }
};

class Printing : public ::testing::TestWithParam<PrintCase> {
 protected:
  // The screen is global, so without a reset a case would inherit the cursor, colour and cells of
  // the one before.
  void SetUp() override { headless::reset(); }
};

TEST_P(Printing, MovesTheCursor) {
  const PrintCase& c = GetParam();
  locate(c.row, c.column);
  print_text(c.text, c.line_end);
  EXPECT_EQ(cells::cursor_row(), c.cursor_row);
  EXPECT_EQ(cells::cursor_column(), c.cursor_column);
}

// Tab stops lie at columns 1, 9, 17 and so on, so a tab from 8 moves one column and one from 9
// moves eight. "abc" from column 39 fills 39 and 40, then c wraps to row 4, column 1, leaving the
// cursor at 2. The code-zero case passes its length, 5, because a plain literal would already be
// cut at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Printing,
    ::testing::Values(PrintCase{"PlainText", 3, 5, "abc", false, 3, 8}, PrintCase{"LineEnd", 3, 5, "abc", true, 4, 1},
                      PrintCase{"CodeTenStartsTheNextRow", 3, 5, "a\nb", false, 4, 2},
                      PrintCase{"CodeThirteenStartsTheNextRow", 3, 5, "a\rb", false, 4, 2},
                      PrintCase{"StopsAtCodeZero", 3, 5, std::string("ab\0cd", 5), false, 3, 7},
                      PrintCase{"TabFromColumnOne", 3, 1, "\t", false, 3, 9},
                      PrintCase{"TabFromColumnEight", 3, 8, "\t", false, 3, 9},
                      PrintCase{"TabFromColumnNine", 3, 9, "\t", false, 3, 17},
                      PrintCase{"FullRowLeavesTheWrapPending", 3, 1, std::string(40, 'x'), false, 3, 41},
                      PrintCase{"FullRowThenLineEndMovesOneRow", 3, 1, std::string(40, 'x'), true, 4, 1},
                      PrintCase{"WrapsPastColumnForty", 3, 39, "abc", false, 4, 2},
                      PrintCase{"FullRowTwentyFiveDoesNotScroll", 25, 1, std::string(40, 'x'), false, 25, 41},
                      PrintCase{"LineEndOnRowTwentyFiveScrolls", 25, 1, "x", true, 25, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class Screen : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
};

TEST_F(Screen, PaintsTheWholeCellInTheForegroundColour) {
  set_color(14);
  locate(2, 3);
  print_text("\xDB", false);  // the full block
  EXPECT_EQ(headless::cell(2, 3).code, 0xDB);
  EXPECT_EQ(headless::cell(2, 3).color, 14);
  // A cell is 8 by 8 pixels, so row 2, column 3 covers y 8 to 15 and x 16 to 23. The two checks
  // after the loop probe the neighbours on either side.
  for (int y = 8; y < 16; ++y) {
    for (int x = 16; x < 24; ++x) EXPECT_EQ(headless::pixel(x, y), 14) << x << "," << y;
  }
  EXPECT_EQ(headless::pixel(15, 8), 0);
  EXPECT_EQ(headless::pixel(24, 8), 0);
}

TEST_F(Screen, GlyphPixelsAreForegroundAndTheRestBlack) {
  set_color(10);
  // With no locate, this relies on reset leaving the cursor at row 1, column 1.
  print_text("\x01", false);
  int lit = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The high bit of a glyph row is its leftmost pixel: x = 0 tests 0x80, x = 7 tests 0x01.
      const bool on = glyphs[1][y] & (0x80 >> x);
      EXPECT_EQ(headless::pixel(x, y), on ? 10 : 0);
      lit += on;
    }
  }
  // An empty glyph would pass the loop with nothing drawn, so at least one pixel must be lit.
  EXPECT_GT(lit, 0);
}

TEST_F(Screen, ASpaceErasesACellWhateverTheColour) {
  set_color(12);
  print_text("\xDB", false);
  set_color(9);
  locate(1, 1);
  print_text(" ", false);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(headless::pixel(x, y), 0);
  }
}

TEST_F(Screen, TabBlanksTheCellsItPasses) {
  print_text("abcdefgh", false);
  locate(1, 2);
  // From column 2 the tab runs to column 9, blanking 2 to 8 and leaving the a.
  print_text("\t", false);
  EXPECT_EQ(headless::row_text(1).substr(0, 9), "a        ");
}

TEST_F(Screen, GoingBelowRowTwentyFiveScrollsUpARow) {
  locate(2, 1);
  set_color(13);
  print_text("second", false);
  locate(25, 1);
  // The line end on row 25 causes the scroll: row 2 moves to 1, row 25 to 24, and a blank row
  // comes in below.
  print_text("last", true);
  EXPECT_EQ(headless::row_text(1).substr(0, 6), "second");
  EXPECT_EQ(headless::row_text(24).substr(0, 4), "last");
  EXPECT_EQ(headless::row_text(25), std::string(40, ' '));
  EXPECT_EQ(headless::cell(1, 1).color, 13);
  // The pixels moved with the cells.
  bool lit = false;
  for (int y = 0; y < 8; ++y) lit |= headless::pixel(1, y) == 13;
  EXPECT_TRUE(lit);
}

// The wrap after column 40 stays pending; done at once, it would scroll "top" away.
TEST_F(Screen, FortyCharactersOnRowTwentyFiveKeepTheScreen) {
  locate(1, 1);
  print_text("top", false);
  locate(25, 1);
  print_text(std::string(40, '-'), false);
  EXPECT_EQ(headless::row_text(1).substr(0, 3), "top");
  EXPECT_EQ(headless::row_text(25), std::string(40, '-'));
}

TEST_F(Screen, ClearPaintsAllInColourZeroAndHomesTheCursor) {
  set_color(15);
  locate(12, 20);
  print_text("\xDB\xDB", false);
  clear_screen();
  EXPECT_EQ(cells::cursor_row(), 1);
  EXPECT_EQ(cells::cursor_column(), 1);
  for (int y = 0; y < cells::height; ++y) {
    // ASSERT stops at the first wrong pixel instead of reporting a failure for each one.
    for (int x = 0; x < cells::width; ++x) ASSERT_EQ(headless::pixel(x, y), 0);
  }
}

// Each coordinate is clamped by itself: row -4 becomes 1 and column 99 becomes 40.
TEST_F(Screen, LocateOffTheScreenStaysOnIt) {
  locate(-4, 99);
  print_text("x", false);
  EXPECT_EQ(headless::cell(1, 40).code, 'x');
}

// Values are 0xRRGGBB. Colour 6 is brown, with its green at 55 where a plain dark yellow would
// have AA.
TEST(Palette, IsTheStandardTextPalette) {
  EXPECT_EQ(cells::palette[0], 0x000000u);
  EXPECT_EQ(cells::palette[4], 0xAA0000u);
  EXPECT_EQ(cells::palette[6], 0xAA5500u);
  EXPECT_EQ(cells::palette[7], 0xAAAAAAu);
  EXPECT_EQ(cells::palette[8], 0x555555u);
  EXPECT_EQ(cells::palette[14], 0xFFFF55u);
  EXPECT_EQ(cells::palette[15], 0xFFFFFFu);
}

}  // namespace

namespace {

// Printing moves the cursor, so each print needs its own locate to hit the same cell. A change of
// colour alone must raise the version.
TEST(ScreenVersion, RisesOnlyWhenWhatIsShownChanges) {
  headless::reset();
  set_color(6);
  locate(5, 5);
  print_text("\xEC", false);
  const auto before = cells::version();
  locate(5, 5);
  print_text("\xEC", false);  // the same glyph in the same colour again
  EXPECT_EQ(cells::version(), before);
  set_color(14);
  locate(5, 5);
  print_text("\xEC", false);
  EXPECT_GT(cells::version(), before);
}

}  // namespace

namespace {

// Recordings hold this hash and a scoreboard checks them with it: the
// values are FNV-1a's, worked out apart from the game, over each cell's
// code and then its colour, row by row.
struct Hashed {
  const char* name;
  int row, column;  // where an "A" in colour 15 is printed, or 0 for none
  std::uint32_t hash;
  friend std::ostream& operator<<(std::ostream& out, const Hashed& c) { return out << c.name; }
};

class ScreenHash : public ::testing::TestWithParam<Hashed> {};

TEST_P(ScreenHash, IsFnv1aOverTheCellsRowByRow) {
  headless::reset();
  if (GetParam().row > 0) {
    set_color(15);
    locate(GetParam().row, GetParam().column);
    print_text("A", false);
  }
  EXPECT_EQ(cells::hash(), GetParam().hash);
  // The overload taking a grid must agree with the one that reads the live screen.
  EXPECT_EQ(cells::hash(cells::grid()), GetParam().hash);
}

// The same A in the first and last cell must hash differently, so position counts. Printing at row
// 25, column 40 leaves the wrap pending; a scroll would move the A to row 24 and change the hash.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenHash,
                         ::testing::Values(Hashed{"blank", 0, 0, 0xd100ec05u}, Hashed{"first_cell", 1, 1, 0x62be6971u},
                                           Hashed{"last_cell", 25, 40, 0x724dc9c1u}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
