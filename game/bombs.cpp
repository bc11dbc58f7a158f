#include "game/bombs.h"

#include <cstdint>

#include "game/cell_redraw.h"
#include "game/flow.h"
#include "game/layout.h"
#include "game/level_setup.h"
#include "game/points.h"
#include "game/state.h"
#include "screen/screen.h"

namespace {

constexpr std::int32_t slot_free = -1;
constexpr std::int32_t steps_per_kill = 2;  // 10 points for each monster a bomb kills
constexpr char blast_mark = '*';

// The first free slot, or 0 when all three bombs are counting.
std::int32_t free_slot() {
  for (std::int32_t i = 1; i <= bombs.last(); ++i) {
    if (bombs[i].fuse == slot_free) return i;
  }
  return 0;
}

bool inside_playfield(std::int32_t x, std::int32_t y) {
  return x >= 1 && x <= field_width && y >= 1 && y <= field_height;
}

// The hero and the food are never harmed, nor drawn over; nor is another
// bomb still counting, whose digit would vanish until its next tick.
void draw_star(std::int32_t x, std::int32_t y) {
  if (x == player_x && y == player_y) return;
  if (uneaten_food_at(x, y)) return;
  if (counting_bomb_at(x, y) != nullptr) return;
  draw_cell(x, y, colour::red, blast_mark);
}

// Every live monster on the cell dies, whether or not a star covers it;
// true when one did.
bool kill_monsters_at(std::int32_t x, std::int32_t y) {
  bool killed = false;
  for (Monster& monster : monsters) {
    if (monster.x != x || monster.y != y || monster.dead != 0) continue;
    monster.dead = 1;
    monsters_killed += 1;
    award_points(steps_per_kill);
    draw_status();
    killed = true;
  }
  return killed;
}

// A monster killed on the hero's cell or on a counting bomb no longer hides
// them: what stands there shows again. One killed on food keeps its glyph
// until something draws over the cell.
void uncover(std::int32_t x, std::int32_t y) {
  if ((x == player_x && y == player_y) || counting_bomb_at(x, y) != nullptr) redraw_cell(x, y);
}

// The square is walked column by column, top to bottom within a column;
// cells beyond the playfield are left alone, so the frame stays whole.
void explode(Bomb& bomb) {
  blank_cell(bomb.x, bomb.y);
  bomb.fuse = slot_free;
  for (std::int32_t cx = bomb.x - blast_radius; cx <= bomb.x + blast_radius; ++cx) {
    for (std::int32_t cy = bomb.y - blast_radius; cy <= bomb.y + blast_radius; ++cy) {
      if (!inside_playfield(cx, cy)) continue;
      draw_star(cx, cy);
      if (kill_monsters_at(cx, cy)) uncover(cx, cy);
    }
  }
}

// The new digit shows unless a monster stands on the bomb: one can, when the
// hero dropped it walking through a monster that stood on food.
void count_down(Bomb& bomb) {
  bomb.fuse -= 1;
  redraw_cell(bomb.x, bomb.y);
}

}  // namespace

void arm_bomb(const std::string& key) {
  if (key != "B" || bombs_left <= 0 || bomb_armed != 0) return;
  // Keys typed ahead of the B would otherwise carry the bomb off at once.
  flush_keys();
  bomb_armed = 1;
}

void drop_bomb() {
  bomb_armed = 0;
  const std::int32_t slot = free_slot();
  if (slot == 0) return;  // three bombs are counting: the arming is spent
  bombs_left -= 1;
  draw_status();
  bombs[slot] = Bomb{player_x, player_y, fuse_seconds};
  draw_fuse(bombs[slot]);
}

void tick_bombs() {
  for (std::int32_t i = 1; i <= bombs.last(); ++i) {
    Bomb& bomb = bombs[i];
    if (bomb.fuse >= 2) {
      count_down(bomb);
    } else if (bomb.fuse == 1) {
      explode(bomb);
    }
  }
}
