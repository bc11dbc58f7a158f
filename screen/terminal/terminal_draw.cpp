#include "screen/terminal/terminal_draw.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "screen/cells.h"
#include "screen/cp437.h"
#include "screen/status_note.h"
#include "screen/terminal/terminal_colors.h"

namespace terminal_draw {
namespace {

constexpr const char* too_small = "Make the terminal at least 40 x 25.";

// How a code is shown here: its own character, or its stand-in; a line
// piece, when not 0, as curses' line drawing.
struct Shown {
  wchar_t character;
  chtype line;
};

std::array<Shown, 256> shown;
std::uint64_t painted_version = 0;
bool painted_once = false;
std::string status;

// A character the locale's character set cannot write, or that takes
// other than one column, would spoil the grid.
bool fits_one_column(wchar_t character) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, character, &state) != static_cast<std::size_t>(-1) && wcwidth(character) == 1;
}

// The VT100's letters for the line pieces, in the order of cp437::Line.
constexpr char vt100_letters[] = {0, 'l', 'k', 'm', 'j', 't', 'u', 'w', 'v', 'n', 'q', 'x'};
static_assert(std::size(vt100_letters) == static_cast<std::size_t>(cp437::Line::vertical) + 1);

// The terminal's own line piece, 0 for none. Where the terminal has no
// line drawing, curses writes the piece as '+', '-' or '|', as the
// stand-in's text says.
chtype line_piece(cp437::Line line) {
  return line == cp437::Line::none ? 0 : NCURSES_ACS(vt100_letters[static_cast<std::size_t>(line)]);
}

Shown shown_for(unsigned code) {
  if (code == 0) return {L' ', 0};
  const auto character = static_cast<wchar_t>(cp437::characters[code]);
  if (fits_one_column(character)) return {character, 0};
  const cp437::StandIn stand_in = cp437::stand_ins[code];
  return {static_cast<wchar_t>(stand_in.text), line_piece(stand_in.line)};
}

void put(int y, int x, cells::Cell cell) {
  const terminal_colors::Look look = terminal_colors::look(cell.color);
  // A glyph in colour 0 paints nothing but black.
  const Shown glyph = cell.color == 0 ? Shown{L' ', 0} : shown[cell.code];
  if (glyph.line != 0) {
    mvaddch(y, x, glyph.line | look.attributes | COLOR_PAIR(look.pair));
    return;
  }
  const wchar_t text[2] = {glyph.character, L'\0'};
  cchar_t character;
  setcchar(&character, text, look.attributes, look.pair, nullptr);
  mvadd_wch(y, x, &character);
}

int grid_top() { return (LINES - cells::rows) / 2; }

void paint_grid() {
  const int top = grid_top();
  const int left = (COLS - cells::columns) / 2;
  for (int row = 1; row <= cells::rows; ++row) {
    for (int column = 1; column <= cells::columns; ++column) {
      put(top + row - 1, left + column - 1, cells::at(row, column));
    }
  }
}

// The text in lines of at most `width` columns, broken between words; a
// word longer than a line is cut.
std::vector<std::string> wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start).substr(0, width);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Asks for room, with the size there is now, in the middle of the terminal.
void paint_note() {
  erase();
  std::vector<std::string> lines = wrapped(too_small, COLS);
  for (const std::string& line : wrapped("It is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".", COLS)) {
    lines.push_back(line);
  }
  const int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
  for (int i = 0; i < static_cast<int>(lines.size()) && top + i < LINES; ++i) {
    mvaddstr(top + i, std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2), lines[i].c_str());
  }
}

int grid_left() { return (COLS - cells::columns) / 2; }

void paint_mark(int row, int column, const status_note::Mark& mark) {
  const terminal_colors::Look look = terminal_colors::look(status_note::mark_color(mark));
  attr_set(look.attributes, look.pair, nullptr);
  mvaddstr(row, column, status_note::mark_text(mark).c_str());
  attr_set(A_NORMAL, 0, nullptr);
}

// A terminal with no row below the picture: while the game waits for a
// key, the mark covers the right of the picture's last row, which is
// painted again from the cells once the key has come.
void paint_mark_over_picture() {
  const status_note::Mark mark = status_note::mark();
  const std::string text = status_note::mark_text(mark);
  const int row = grid_top() + cells::rows - 1;
  for (int column = 1; column <= cells::columns; ++column) {
    put(row, grid_left() + column - 1, cells::at(cells::rows, column));
  }
  if (!mark.waiting_for_key || text.empty()) return;
  paint_mark(row, grid_left() + cells::columns - static_cast<int>(text.size()), mark);
}

// The rows below the picture, where the terminal has them: the mark of a
// witnessed game first, at the picture's left, then the line centred,
// broken between words, and cut where it runs out of rows.
void paint_status() {
  const int first = grid_top() + cells::rows;
  if (first >= LINES) return paint_mark_over_picture();
  const status_note::Mark mark = status_note::mark();
  const bool marked = !status_note::mark_text(mark).empty();
  const std::vector<std::string> lines = wrapped(status, COLS);
  for (int row = first; row < LINES; ++row) {
    move(row, 0);
    clrtoeol();
    if (marked && row == first) {
      paint_mark(row, grid_left(), mark);
      continue;
    }
    const std::size_t i = static_cast<std::size_t>(row - first - (marked ? 1 : 0));
    if (i < lines.size()) mvaddstr(row, (COLS - static_cast<int>(lines[i].size())) / 2, lines[i].c_str());
  }
}

}  // namespace

bool cells_fit() { return LINES >= cells::rows && COLS >= cells::columns; }

void start() {
  for (unsigned code = 0; code < shown.size(); ++code) shown[code] = shown_for(code);
}

void set_status(const std::string& line) {
  status = line;
  if (!cells_fit()) return;
  paint_status();
  refresh();
}

void paint(bool everything) {
  // The version is read first: a change made while painting brings another paint.
  const std::uint64_t version = cells::version();
  if (!everything && painted_once && version == painted_version) return;
  painted_version = version;
  painted_once = true;
  if (everything) erase();
  if (cells_fit()) {
    paint_grid();
    // Otherwise the rows below stand as set_status left them; a mark over
    // the picture is painted again over the new cells.
    if (everything || grid_top() + cells::rows >= LINES) paint_status();
  } else {
    paint_note();
  }
  refresh();
}

}  // namespace terminal_draw
