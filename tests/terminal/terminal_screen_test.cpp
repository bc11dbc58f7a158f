// What the terminal is asked to show: curses on a pseudo-terminal of a set
// size, painted by the game's own drawing, read back cell by cell.
#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>

#include "screen/cells.h"
#include "screen/cp437.h"
#include "screen/terminal/terminal_colors.h"
#include "screen/terminal/terminal_draw.h"
#include "tests/terminal/pseudo_terminal.h"

namespace {

struct Shown {
  wchar_t character;
  attr_t attributes;
  short pair;
};

// Reads the cell from curses' own window, not from the bytes sent to the terminal, so it still
// works after paint() has discarded those.
Shown shown_at(int y, int x) {
  cchar_t cell;
  mvin_wch(y, x, &cell);
  wchar_t text[CCHARW_MAX + 1] = {};
  Shown shown{};
  getcchar(&cell, text, &shown.attributes, &shown.pair, nullptr);
  shown.character = text[0];
  // The colour is reported by pair, so its bits are masked out; flags such as A_BOLD and
  // A_ALTCHARSET stay.
  shown.attributes &= A_ATTRIBUTES & ~A_COLOR;
  return shown;
}

std::string row_text(int y) {
  char text[512] = {};
  mvinnstr(y, 0, text, COLS);
  std::string row = text;
  // On a blank row the search finds nothing and returns npos, so this erases the whole text; npos
  // + 1 is then 0 and the next erase has nothing left to do.
  row.erase(0, row.find_first_not_of(' '));
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// Codes 9, 10 and 13 move the cursor rather than show a glyph.
bool printable(int code) { return code != 0 && code != 9 && code != 10 && code != 13; }

// Every printable code once, in order from row 1, column 1; colour 15.
void print_every_code() {
  cells::reset();
  for (int code = 1; code < 256; ++code) {
    if (!printable(code)) continue;
    // Rows and columns count from 1 here and from 0 in shown_at(). Code 0xC9 is 201, so with 40
    // columns it goes to row 6, column 2, and the tests look for it 5 down and 1 across from the
    // top left cell.
    cells::locate(code / cells::columns + 1, code % cells::columns + 1);
    cells::print(std::string(1, static_cast<char>(code)), false);
  }
}

class TerminalScreen : public testing::Test {
 protected:
  // Curses takes its character set from the locale in force when it starts, so the locale is set
  // before any test calls start().
  static void SetUpTestSuite() { std::setlocale(LC_ALL, "C.UTF-8"); }
  static void TearDownTestSuite() { std::setlocale(LC_ALL, "C"); }

  // False when the test cannot go on: skipped, or no pseudo-terminal.
  bool start(const char* type, int rows, int columns) {
    const PseudoTerminal::Started started = terminal.start(type, rows, columns);
    if (started == PseudoTerminal::Started::unknown_type) {
      // GTEST_SKIP returns from the function it stands in without a value, which a function
      // returning bool cannot do; the lambda takes that return, and false tells the test to leave.
      [type] { GTEST_SKIP() << "no terminfo entry for " << type; }();
      return false;
    }
    EXPECT_EQ(started, PseudoTerminal::Started::yes) << "no pseudo-terminal";
    if (started != PseudoTerminal::Started::yes) return false;
    // These come after terminal.start(), which makes the curses screen that colours and drawing
    // belong to.
    terminal_colors::start();
    terminal_draw::start();
    return true;
  }

  void paint() {
    terminal_draw::paint(true);
    // Emptying the keyboard's end keeps unread output from filling the pseudo-terminal and
    // blocking later writes by curses.
    terminal.discard_output();
  }

  PseudoTerminal terminal;
};

TEST_F(TerminalScreen, EveryCodeIsItsCharacterInTheMiddleOfTheTerminal) {
  if (!start("xterm-256color", 31, 90)) return;
  print_every_code();
  paint();
  // The spare room is halved: 6 rows leave 3 above and 50 columns leave 25 on the left. Code 201
  // is then expected at y 8, x 26.
  const int top = (31 - 25) / 2, left = (90 - 40) / 2;
  for (int code = 0; code < 256; ++code) {
    const wchar_t expected = printable(code) ? static_cast<wchar_t>(cp437::characters[code]) : L' ';
    EXPECT_EQ(shown_at(top + code / 40, left + code % 40).character, expected) << "code " << code;
  }
  EXPECT_EQ(row_text(top - 1), "") << "above the cells";
  EXPECT_EQ(shown_at(top, left - 1).character, L' ') << "left of the cells";
  EXPECT_EQ(shown_at(top, left + 40).character, L' ') << "right of the cells";
}

// 80 columns are plenty, but 24 rows are one short of 25, so a lack in one direction is enough to
// bring up the note. Its two lines are centred: (24 - 2) / 2 puts the first on row 11.
TEST_F(TerminalScreen, ATerminalTooSmallAsksForRoomWithItsSize) {
  if (!start("xterm-256color", 24, 80)) return;
  print_every_code();
  paint();
  EXPECT_FALSE(terminal_draw::cells_fit());
  EXPECT_EQ(row_text(11), "Make the terminal at least 40 x 25.");
  EXPECT_EQ(row_text(12), "It is 80 x 24.");
  for (int y = 0; y < LINES; ++y) {
    if (y == 11 || y == 12) continue;
    EXPECT_EQ(row_text(y), "") << "row " << y;
  }
}

// "Make the terminal" and "terminal at least" are 17 characters each, one more than fits in 16, so
// the first sentence takes three lines. With the size that makes four, centred from row (8 - 4) /
// 2 = 2.
TEST_F(TerminalScreen, ANarrowTerminalGetsTheNoteBrokenBetweenWords) {
  if (!start("xterm-256color", 8, 16)) return;
  paint();
  EXPECT_EQ(row_text(2), "Make the");
  EXPECT_EQ(row_text(3), "terminal at");
  EXPECT_EQ(row_text(4), "least 40 x 25.");
  EXPECT_EQ(row_text(5), "It is 16 x 8.");
}

TEST_F(TerminalScreen, ExactlyFortyByTwentyFiveIsRoomEnough) {
  if (!start("xterm-256color", 25, 40)) return;
  print_every_code();
  paint();
  EXPECT_TRUE(terminal_draw::cells_fit());
  // With no room to spare both margins are 0, so code 1 stands at x 1 of the top row.
  EXPECT_EQ(shown_at(0, 1).character, static_cast<wchar_t>(cp437::characters[1]));
}

// The text palette's colours as curses numbers them: 0-7 the dark half,
// 8-15 the bright.
constexpr short curses_number[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct Palette {
  const char* type;
  int colors;  // what the game uses: 16, 8 with bold for the bright half, or none
};

void PrintTo(const Palette& palette, std::ostream* out) { *out << palette.type; }

class TerminalColors : public TerminalScreen, public testing::WithParamInterface<Palette> {};

// Colour 12 shows the three cases: with 16 colours its foreground is curses' 9 and the attributes
// are normal; with 8 it is the dark half's 1 in bold; with none it is pair 0 in bold.
TEST_P(TerminalColors, EachTextColourIsItsOwnOrItsDarkHalfInBold) {
  if (!start(GetParam().type, 30, 80)) return;
  for (int color = 0; color < 16; ++color) {
    const terminal_colors::Look look = terminal_colors::look(color);
    const bool bright = color >= 8;
    SCOPED_TRACE(testing::Message() << GetParam().type << ", colour " << color);
    if (GetParam().colors == 0) {
      EXPECT_EQ(look.pair, 0);
      EXPECT_EQ(look.attributes, bright ? A_BOLD : A_NORMAL);
      continue;
    }
    short foreground = -1, background = -1;
    // An assertion, because the numbers compared below mean nothing if the pair cannot be read.
    ASSERT_EQ(pair_content(look.pair, &foreground, &background), OK);
    EXPECT_EQ(background, COLOR_BLACK);
    if (GetParam().colors == 16) {
      EXPECT_EQ(foreground, curses_number[color]);
      EXPECT_EQ(look.attributes, A_NORMAL);
    } else {
      EXPECT_EQ(foreground, curses_number[color % 8]);
      EXPECT_EQ(look.attributes, bright ? A_BOLD : A_NORMAL);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalColors,
                         testing::Values(Palette{"xterm-256color", 16}, Palette{"tmux-256color", 16},
                                         Palette{"xterm", 8}, Palette{"linux", 8}, Palette{"vt100", 0}),
                         [](const testing::TestParamInfo<Palette>& info) {
                           std::string name = info.param.type;
                           for (char& c : name) {
                             // Test names may hold only letters, digits and underscores, so
                             // "xterm-256color" becomes "xterm_256color".
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST_F(TerminalScreen, AGlyphIsShownInItsColour) {
  if (!start("xterm-256color", 30, 80)) return;
  cells::reset();
  cells::set_color(12);
  cells::print("\x01", false);
  cells::set_color(0);
  cells::print("\x02", false);  // colour 0 shows only black
  paint();
  // An odd row to spare is rounded down: (30 - 25) / 2 is 2. The glyphs were printed without
  // locate(), so they take the first two cells after reset().
  const Shown hero = shown_at((30 - 25) / 2, (80 - 40) / 2);
  EXPECT_EQ(hero.character, L'\u263A');
  EXPECT_EQ(hero.pair, terminal_colors::look(12).pair);
  EXPECT_EQ(shown_at((30 - 25) / 2, (80 - 40) / 2 + 1).character, L' ');
}

// Where the locale's character set writes only ASCII (the C locale): every
// glyph beyond it shows its stand-in, line pieces in the terminal's own
// line drawing, in the glyph's colour.
class TerminalInTheCLocale : public TerminalScreen {
 protected:
  // Hides the base fixture's version, which would choose UTF-8; the inherited teardown already
  // leaves the C locale.
  static void SetUpTestSuite() { std::setlocale(LC_ALL, "C"); }
};

// The terminal's line drawing for a piece, as the VT100 lettered it.
char vt100_letter(cp437::Line line) {
  // Indexed by the value of cp437::Line, so the letters must keep the order of its enumerators,
  // with 0 for none. A down_right corner such as 0xC9 gives 'l'.
  constexpr char letters[] = {0, 'l', 'k', 'm', 'j', 't', 'u', 'w', 'v', 'n', 'q', 'x'};
  return letters[static_cast<int>(line)];
}

TEST_F(TerminalInTheCLocale, EveryCodeBeyondAsciiIsItsStandIn) {
  if (!start("xterm-256color", 31, 90)) return;
  print_every_code();
  paint();
  const int top = (31 - 25) / 2, left = (90 - 40) / 2;
  for (int code = 1; code < 256; ++code) {
    if (!printable(code)) continue;
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code);
    const Shown shown = shown_at(top + code / 40, left + code % 40);
    const char32_t character = cp437::characters[code];
    const cp437::StandIn stand_in = cp437::stand_ins[code];
    if (character < 0x80) {
      EXPECT_EQ(shown.character, static_cast<wchar_t>(character));
    } else if (stand_in.line != cp437::Line::none) {
      EXPECT_EQ(shown.character, static_cast<wchar_t>(vt100_letter(stand_in.line)));
      EXPECT_TRUE(shown.attributes & A_ALTCHARSET) << "drawn as a line";
    } else {
      EXPECT_EQ(shown.character, static_cast<wchar_t>(stand_in.text));
      // The flag alone tells a letter from a line piece: 'q' with it is a horizontal line, without
      // it a plain q.
      EXPECT_FALSE(shown.attributes & A_ALTCHARSET);
    }
  }
}

TEST_F(TerminalInTheCLocale, AStandInIsShownInItsGlyphsColour) {
  if (!start("xterm-256color", 30, 80)) return;
  cells::reset();
  cells::set_color(10);
  cells::print("\x01", false);  // the hero
  cells::set_color(3);
  cells::print("\xC9", false);  // the frame's corner
  paint();
  const Shown hero = shown_at((30 - 25) / 2, (80 - 40) / 2);
  EXPECT_EQ(hero.character, L'@');
  EXPECT_EQ(hero.pair, terminal_colors::look(10).pair);
  const Shown corner = shown_at((30 - 25) / 2, (80 - 40) / 2 + 1);
  EXPECT_EQ(corner.character, L'l');
  EXPECT_TRUE(corner.attributes & A_ALTCHARSET);
  EXPECT_EQ(corner.pair, terminal_colors::look(3).pair);
}

// A terminal without line drawing (Sun's console has none) is sent the
// pieces' ASCII.
TEST_F(TerminalInTheCLocale, WithoutLineDrawingTheFrameIsPlusMinusAndBar) {
  if (!start("sun", 30, 80)) return;
  cells::reset();
  cells::print("\xC9\xCD\xC4\xBB\xBA\xB9\xCC", false);
  // Painted directly, since the fixture's paint() would discard the output that is searched below.
  terminal_draw::paint(true);
  std::string sent;
  for (const char piece : "\xC9\xCD\xC4\xBB\xBA\xB9\xCC") {
    // The loop over a string literal also visits its closing null, which is no piece.
    if (piece != '\0') sent += cp437::stand_ins[static_cast<unsigned char>(piece)].text;
  }
  EXPECT_EQ(sent, "+--+|++");
  // The seven characters must arrive as one unbroken run, with no escape sequence between them.
  EXPECT_NE(terminal.painted().find(sent), std::string::npos) << "the terminal was sent the ASCII";
}

}  // namespace
