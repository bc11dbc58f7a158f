// The level screen: frame and title, items, status line, message line and
// the wipe that closes a level or the program.
#pragma once

#include <cstdint>
#include <string>

// Text palette colours by the names the screen uses.
namespace colour {
constexpr int red = 4;
constexpr int brown = 6;
constexpr int light_grey = 7;
constexpr int light_green = 10;
constexpr int cyan = 3;
constexpr int light_red = 12;
constexpr int yellow = 14;
constexpr int white = 15;
}  // namespace colour

// Glyph codes of the things in the playfield.
namespace glyph {
constexpr char hero = 1;
constexpr char food = static_cast<char>(236);
constexpr char monster = static_cast<char>(157);
}  // namespace glyph

void draw_frame();
void draw_items();
void draw_status();
// Forgets how wide the status was last drawn, as at the program's start.
void forget_status_width();
void show_message(const std::string& text);
void clear_message();

// Two passes over rows 1 to 24, stars then blanks, 0.05 s a row; colour -1
// picks a random colour 1..15 for each row.
void curtain_wipe(std::int32_t color);

// Prints one character in a colour at playfield cell (x, y).
void draw_cell(std::int32_t x, std::int32_t y, int color, char code);

// Prints a space at playfield cell (x, y); a space erases a cell whatever
// the colour in force, so none is set.
void blank_cell(std::int32_t x, std::int32_t y);
