/*
 * Draws the 40-column level screen by moving the cursor and printing at it, mostly one cell or one
 * line at a time. The drawing routines read the shared game state and never change it; the only
 * thing kept here is the width of the last lives-and-bombs text. Playfield coordinates are shifted
 * by one row and column to fall inside the frame.
 */
#include "game/layout.h"

#include <cmath>
#include <string>

#include "game/state.h"
#include "screen/screen.h"

namespace {

constexpr int message_row = 25;
constexpr int status_row = 23;
// Stops short of the message row, so a message shown before a wipe stays readable throughout it.
constexpr int wipe_rows = 24;
constexpr double wipe_pause = 0.05;  // seconds a row of the wipe stays

void put(int row, int column, char code) {
  locate(row, column);
  print_text(std::string(1, code), false);
}

// Rests until more than one wipe pause has passed; keys pressed meanwhile
// stay queued.
void pause_row() {
  const double start = clock_seconds();
  while (clock_seconds() - start <= wipe_pause) pause_until(start + wipe_pause);
}

void draw_title() {
  const std::string number = number_text(level);
  const int n = static_cast<int>(number.size()) - (level < 0 ? 1 : 0);
  // Centres the title over the border already drawn, so it must come after it. Level 1 has n = 1
  // and starts at column 15; level 10 has n = 2 and starts at 14.
  locate(1, 18 - ((n + 6) >> 1));
  set_color(colour::cyan);
  print_text("\xB9 ", false);
  set_color(colour::white);
  print_text("Level " + number + " ", false);
  set_color(colour::cyan);
  print_text("\xCC", false);
}

// The width the lives-and-bombs text had when last drawn, so that a shorter
// text can blank what it no longer covers.
int lives_and_bombs_width = 0;

}  // namespace

void draw_cell(std::int32_t x, std::int32_t y, int color, char code) {
  set_color(color);
  put(y + 1, x + 1, code);
}

void blank_cell(std::int32_t x, std::int32_t y) { put(y + 1, x + 1, ' '); }

void draw_frame() {
  set_color(colour::cyan);
  put(1, 1, '\xC9');
  put(1, 40, '\xBB');
  for (int row = 2; row <= 21; ++row) {
    put(row, 1, '\xBA');
    put(row, 40, '\xBA');
  }
  put(23, 1, '\xBA');
  put(23, 40, '\xBA');
  put(22, 1, '\xC7');
  put(22, 40, '\xB6');
  put(24, 1, '\xC8');
  put(24, 40, '\xBC');
  for (int column = 2; column <= 39; ++column) {
    put(1, column, '\xCD');
    put(22, column, '\xC4');
    put(24, column, '\xCD');
  }
  draw_title();
}

// Ignores the eaten and dead flags, so it suits a level just laid out. The hero comes last and
// wins a shared cell.
void draw_items() {
  for (const FoodItem& item : food) draw_cell(item.x, item.y, colour::brown, glyph::food);
  for (const Monster& monster : monsters) draw_cell(monster.x, monster.y, colour::yellow, glyph::monster);
  draw_cell(player_x, player_y, colour::light_green, glyph::hero);
}

void draw_status() {
  set_color(colour::white);
  const std::string lives_and_bombs = "Lives: " + number_text(lives) + "  Bombs: " + number_text(bombs_left);
  const int width = static_cast<int>(lives_and_bombs.size());
  locate(status_row, 3);
  // A shorter text than last time blanks the cells it no longer covers.
  const int stale = lives_and_bombs_width - width;
  print_text(lives_and_bombs + (stale > 0 ? std::string(stale, ' ') : ""), false);
  lives_and_bombs_width = width;
  const std::string score_text = "Score: " + number_text(score);
  // Right-aligned to end at column 38: "Score: 50" has 9 characters and starts at column 30.
  locate(status_row, 39 - static_cast<int>(score_text.size()));
  print_text(score_text, false);
}

void forget_status_width() { lives_and_bombs_width = 0; }

void show_message(const std::string& text) {
  // Centres on the 40 columns: "Level cleared!" has 14 characters and starts at column 13.
  locate(message_row, 20 - (static_cast<int>(text.size()) >> 1));
  set_color(colour::white);
  print_text(text, false);
}

void clear_message() {
  locate(message_row, 1);
  print_text(std::string(40, ' '), false);
}

// Blocks the caller for at least 2.4 seconds, 48 rows at 0.05 each.
void curtain_wipe(std::int32_t color) {
  for (int row = 1; row <= wipe_rows; ++row) {
    set_color(color == -1 ? static_cast<int>(std::floor(random_unit() * 15)) + 1 : color);
    locate(row, 1);
    print_text(std::string(40, '*'), false);
    pause_row();
  }
  for (int row = 1; row <= wipe_rows; ++row) {
    locate(row, 1);
    print_text(std::string(40, ' '), false);
    pause_row();
  }
}
