#include "game/level_clear.h"

#include <algorithm>
#include <string>

#include "game/layout.h"
#include "game/level_setup.h"
#include "game/points.h"
#include "game/state.h"
#include "screen/screen.h"

namespace {

constexpr std::int32_t perfect_clear_steps = 10;  // 50 points
constexpr std::int32_t pacifist_points_per_level = 25;

bool all_monsters_dead() {
  return std::all_of(monsters.begin(), monsters.end(), [](const Monster& monster) { return monster.dead != 0; });
}

// A monster walking over food blanks it; the first uneaten item is shown
// again every frame, except under a live monster, which stays visible.
void repaint_food(const FoodItem& item) {
  if (!live_monster_at(item.x, item.y)) draw_cell(item.x, item.y, colour::brown, glyph::food);
}

// Gives the level's bonus, first match wins, and answers its message.
std::string award_level_bonus() {
  if (all_monsters_dead()) {
    award_points(perfect_clear_steps);
    draw_status();
    return "Perfect clear +50!";
  }
  if (monsters_killed == 0) {
    const std::int32_t bonus = level * pacifist_points_per_level;
    award_points(bonus / 5);
    draw_status();
    return "Pacifist bonus +" + number_text(bonus) + "!";
  }
  return "Level cleared!";
}

}  // namespace

std::int32_t check_level_clear() {
  for (const FoodItem& item : food) {
    if (item.eaten == 0) {
      repaint_food(item);
      return 0;
    }
  }
  show_message(award_level_bonus());
  curtain_wipe(-1);
  clear_message();
  return 1;
}
