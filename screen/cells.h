// The character screen shared by every front end: 40 x 25 cells of a code
// page 437 glyph and a colour, a cursor, and the 320 x 200 indexed picture
// they paint. Safe to read from one thread while the game prints on another.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cells {

constexpr int columns = 40;
constexpr int rows = 25;
// Every cell is one glyph of 8 x 8 pixels (picture.h names it for the
// front ends and the tools).
constexpr int glyph_size = 8;
constexpr int width = columns * glyph_size;
constexpr int height = rows * glyph_size;

using Picture = std::array<std::uint8_t, width * height>;

struct Cell {
  std::uint8_t code;
  std::uint8_t color;
};

using Grid = std::array<Cell, columns * rows>;  // row by row

// The 256-entry palette as 0xRRGGBB; entries 0-15 are the text palette.
extern const std::array<std::uint32_t, 256> palette;

void reset();  // blank screen, cursor at 1,1, colour 15
// Whether the picture is painted as the cells change (at first, yes). A
// replay that only reads the cells, as the scoreboard's prover does, is
// faster without; turned back on, the picture starts blank.
void paint_picture(bool paint);
void clear();
void locate(int row, int column);
void set_color(int foreground);
void print(std::string_view text, bool line_end);

Cell at(int row, int column);
std::uint8_t pixel(int x, int y);
int cursor_row();
int cursor_column();  // 41 while a wrap is pending
int color();

// The cells as they stand, row by row.
Grid grid();
// A short hash of a screen: 32-bit FNV-1a over every cell's code and then
// its colour, row by row. The screen holds the score, the lives, the
// bombs, the level's title and every item, so a recording notes this
// wherever the game waits and a replay (or a scoreboard's check of it)
// tells from it that it shows the same game.
std::uint32_t hash(const Grid& cells);
std::uint32_t hash();  // of the screen now

// Copies the picture out; returns its version, which rises with each change.
std::uint64_t snapshot(Picture& out);
std::uint64_t version();

// Called after every change, outside the lock, so a front end can wake its
// presenter. Set once before the game starts, by front_end::use.
void set_change_hook(void (*hook)());

}  // namespace cells
