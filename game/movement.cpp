#include "game/movement.h"

#include <cstdint>
#include <string>

#include "game/bombs.h"
#include "game/cell_redraw.h"
#include "game/layout.h"
#include "game/level_setup.h"
#include "game/points.h"
#include "game/state.h"
#include "screen/screen.h"

namespace {

const std::string up_key = "\xFFH";
const std::string left_key = "\xFFK";
const std::string right_key = "\xFFM";
const std::string down_key = "\xFFP";

void eat_food(std::int32_t item) {
  award_points(1);
  draw_status();
  food[item].eaten = 1;
  food_eaten += 1;
}

// One cell in the direction (dx, dy), once the step's bound has held. An
// armed bomb goes down on the cell being left, before the hero moves off it.
// The cell left shows what remains on it: the bomb, or a monster the hero
// walked through to reach food under it.
void step_hero(std::int32_t dx, std::int32_t dy) {
  const std::int32_t target = query_cell(player_x + dx, player_y + dy);
  if (target == 0) return;
  if (bomb_armed == 1) drop_bomb();
  const std::int32_t old_x = player_x;
  const std::int32_t old_y = player_y;
  player_x += dx;
  player_y += dy;
  if (target < 0) eat_food(-target);
  draw_cell(player_x, player_y, colour::light_green, glyph::hero);
  redraw_cell(old_x, old_y);
}

}  // namespace

void move_player(const std::string& key) {
  if (key == up_key && player_y > 1) step_hero(0, -1);
  if (key == left_key && player_x > 1) step_hero(-1, 0);
  if (key == right_key && player_x < field_width) step_hero(1, 0);
  if (key == down_key && player_y < field_height) step_hero(0, 1);
}
