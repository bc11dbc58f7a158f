#include "game/catch.h"

#include <cstdint>
#include <string>

#include "game/game_over.h"
#include "game/layout.h"
#include "game/points.h"
#include "game/state.h"
#include "screen/screen.h"

namespace {

constexpr std::int32_t long_life_level = 5;  // the first level whose first catch pays the bonus
constexpr std::int32_t long_life_points_per_level = 25;
constexpr std::int32_t points_per_step = 5;
constexpr char caught_mark = 'X';

// Only the first catch of a game counts for the bonus, and only from level 5
// on; the message it leaves is empty when there is nothing to say.
std::string settle_long_life() {
  if (long_life_used != 0) return "Eaten by a monster!";
  long_life_used = 1;
  if (level < long_life_level) return "";
  const std::int32_t bonus = level * long_life_points_per_level;
  award_points(bonus / points_per_step);
  return "Long life bonus +" + number_text(bonus) + "!";
}

}  // namespace

void catch_hero() {
  draw_cell(player_x, player_y, colour::red, caught_mark);
  lives -= 1;
  level_over = 1;
  const std::string message = settle_long_life();
  draw_status();
  show_message(message);
  curtain_wipe(colour::red);
  clear_message();
  if (lives == 0) show_game_over();
}
