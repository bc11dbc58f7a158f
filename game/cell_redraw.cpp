/*
 * Repaints a single playfield cell from the current shared state, so callers change positions,
 * fuses or flags first and redraw afterwards.
 */
#include "game/cell_redraw.h"

#include "game/layout.h"
#include "game/level_setup.h"
#include "screen/screen.h"

void redraw_cell(std::int32_t x, std::int32_t y) {
  if (live_monster_at(x, y)) {
    draw_cell(x, y, colour::yellow, glyph::monster);
  } else if (x == player_x && y == player_y) {
    draw_cell(x, y, colour::light_green, glyph::hero);
  } else if (const Bomb* bomb = counting_bomb_at(x, y)) {
    draw_fuse(*bomb);
  } else if (uneaten_food_at(x, y)) {
    draw_cell(x, y, colour::brown, glyph::food);
  } else {
    blank_cell(x, y);
  }
}

// One character is enough because fuses start at 3 and only count down.
void draw_fuse(const Bomb& bomb) { draw_cell(bomb.x, bomb.y, colour::light_red, number_text(bomb.fuse)[0]); }
