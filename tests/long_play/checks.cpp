/*
 * Compares the game's global state with the headless screen and returns the first disagreement in
 * words. check_frame is the way in: it takes a snapshot of the state and lets the frame pass at
 * once if neither the snapshot nor the screen version differs from the last frame that passed.
 * Otherwise check_all runs the figures first and then the checks of single parts, stopping at the
 * first fault. Memory links the frames of one game, so a new game needs a fresh one; otherwise its
 * lower score would count as a fall.
 */
#include "tests/long_play/checks.h"

#include <array>
#include <utility>

#include "game/layout.h"
#include "game/level_setup.h"
#include "game/state.h"
#include "screen/cells.h"
#include "screen/headless/headless.h"
#include "tests/long_play/screen_context.h"

namespace long_play {
namespace {

constexpr int status_row = 23;

std::string at(std::int32_t x, std::int32_t y) { return " at (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Playfield positions lie one row and one column further in on the screen, and the screen takes
// the row first: (10, 5) is row 6, column 11.
cells::Cell field_cell(std::int32_t x, std::int32_t y) { return headless::cell(y + 1, x + 1); }

std::string shown(std::int32_t x, std::int32_t y) {
  const cells::Cell cell = field_cell(x, y);
  return " code " + std::to_string(cell.code) + " in colour " + std::to_string(cell.color);
}

// Plain char may be signed, so the cast lets glyphs above 127 compare by byte value instead of as
// negative numbers.
bool shows(std::int32_t x, std::int32_t y, char code) {
  return field_cell(x, y).code == static_cast<std::uint8_t>(code);
}

std::string check_hero() {
  // The bounds come first because the checks below look up the screen cell at this position.
  if (player_x < 1 || player_x > field_width || player_y < 1 || player_y > field_height) {
    return "the hero is outside the playfield" + at(player_x, player_y);
  }
  // A monster the hero walked through to reach food may show in his stead.
  const bool monster_shown = live_monster_at(player_x, player_y) && shows(player_x, player_y, glyph::monster);
  if (!shows(player_x, player_y, glyph::hero) && !monster_shown) {
    return "the hero's cell does not show him" + at(player_x, player_y) + " but" + shown(player_x, player_y);
  }
  return "";
}

std::string check_food() {
  // Two spare places each way let the 1-based positions serve as indexes directly. The bounds test
  // below must stay ahead of the lookup, or a stray item would index outside the grid. Eaten items
  // are skipped, so a leftover position cannot count as a double. This check looks at the state
  // alone, not at the screen.
  std::array<std::array<bool, field_height + 2>, field_width + 2> has_food{};
  for (const FoodItem& item : food) {
    if (item.eaten != 0) continue;
    if (item.x < 1 || item.x > field_width || item.y < 1 || item.y > field_height) {
      return "food lies outside the playfield" + at(item.x, item.y);
    }
    if (has_food[item.x][item.y]) return "two uneaten food items share a cell" + at(item.x, item.y);
    has_food[item.x][item.y] = true;
  }
  return "";
}

// Bounds: a multiple of 5 that never falls within a game; at least one life
// while playing and no more than the start's three plus one per 500 points;
// no more bombs than the level hands out.
std::string check_figures(Memory& memory) {
  if (score % 5 != 0) return "the score " + std::to_string(score) + " is no multiple of 5";
  if (score < memory.last_score) {
    return "the score fell from " + std::to_string(memory.last_score) + " to " + std::to_string(score);
  }
  // Stored as soon as the score itself holds, even if a later check fails. Frames that check_frame
  // skips have an unchanged score, so this stays current.
  memory.last_score = score;
  // A score of 1200 allows 3 + 2 = 5 lives, since the division drops the remainder.
  if (lives < 1 || lives > 3 + score / 500) return "lives out of bounds: " + std::to_string(lives);
  // The limit is half the level, rounded up: level 1 allows 1 bomb, level 5 allows 5 - 2 = 3.
  if (bombs_left < 0 || bombs_left > level - (level >> 1)) return "bombs out of bounds: " + std::to_string(bombs_left);
  if (bomb_armed != 0 && bomb_armed != 1) return "the bomb is armed with " + std::to_string(bomb_armed);
  return "";
}

std::string check_bombs() {
  for (std::int32_t i = 1; i <= bombs.last(); ++i) {
    const Bomb& bomb = bombs[i];
    // A fuse of -1 marks a bomb that is not counting, so no digit is expected for it.
    if (bomb.fuse == -1) continue;
    if (bomb.fuse < 1 || bomb.fuse > fuse_seconds) return "a bomb's fuse reads " + std::to_string(bomb.fuse);
    if (live_monster_at(bomb.x, bomb.y)) continue;  // the monster shows; its own check looks
    const cells::Cell cell = field_cell(bomb.x, bomb.y);
    // The digit is worked out from the fuse: 3 must show as code 48 + 3 = 51, in light red.
    if (cell.code != '0' + bomb.fuse || cell.color != colour::light_red) {
      return "a counting bomb does not show its digit " + std::to_string(bomb.fuse) + at(bomb.x, bomb.y) + " but" +
             shown(bomb.x, bomb.y);
    }
  }
  return "";
}

std::string check_monsters() {
  for (const Monster& monster : monsters) {
    if (monster.dead != 0) continue;
    if (monster.x < 1 || monster.x > field_width || monster.y < 1 || monster.y > field_height) {
      return "a monster is outside the playfield" + at(monster.x, monster.y);
    }
    // A cell shows one glyph at a time, so where the hero and a monster share a cell either may be
    // on top. check_hero makes the matching allowance.
    if (!shows(monster.x, monster.y, glyph::monster) && !shows(monster.x, monster.y, glyph::hero)) {
      return "a live monster's cell shows neither it nor the hero" + at(monster.x, monster.y) + " but" +
             shown(monster.x, monster.y);
    }
  }
  return "";
}

// Row 23 as draw_status writes it: lives and bombs from column 3, the score
// ending at column 38.
std::string check_status() {
  const std::string& row = row_shown(status_row);
  const std::string left = "Lives: " + std::to_string(lives) + "  Bombs: " + std::to_string(bombs_left) + " ";
  const std::string right = " Score: " + std::to_string(score);
  // The string counts from 0, so column 3 is index 2. " Score: 120" has 11 characters and starts
  // at index 27, which makes it end at column 38. The space after the bombs and the one before
  // "Score" are compared too, so a digit left over from a longer number shows up as a fault.
  if (row.compare(2, left.size(), left) != 0 || row.compare(38 - right.size(), right.size(), right) != 0) {
    return "the status line reads \"" + row + "\"";
  }
  return "";
}

// The frame around the playfield stays whole, whatever blows up beside it.
std::string check_frame_border() {
  // The sides are read in rows 2 to 21 and the two lines in rows 22 and 24; the corners are not
  // looked at.
  for (int row = 2; row <= 21; ++row) {
    if (headless::cell(row, 1).code != 0xBA || headless::cell(row, 40).code != 0xBA) {
      return "the frame is broken in row " + std::to_string(row);
    }
  }
  for (int column = 2; column <= 39; ++column) {
    if (headless::cell(22, column).code != 0xC4 || headless::cell(24, column).code != 0xCD) {
      return "the frame is broken in column " + std::to_string(column);
    }
  }
  return "";
}

// Everything the checks read of the game's state, in one row of numbers.
void read_state(std::vector<std::int32_t>& out) {
  // Clearing keeps the capacity, so the two vectors that check_frame swaps stop allocating once
  // they have grown.
  out.clear();
  out.insert(out.end(), {player_x, player_y, lives, score, level, bombs_left, bomb_armed, fuse_seconds});
  for (const FoodItem& item : food) out.insert(out.end(), {item.x, item.y, item.eaten});
  // Marks where the food ends. Without it, three numbers moving from the end of one list to the
  // start of the next would leave the row unchanged.
  out.push_back(-1);
  for (const Monster& monster : monsters) out.insert(out.end(), {monster.x, monster.y, monster.dead});
  for (std::int32_t i = 1; i <= bombs.last(); ++i) out.insert(out.end(), {bombs[i].x, bombs[i].y, bombs[i].fuse});
}

std::string check_all(Memory& memory) {
  // Kept out of the list below because it needs the memory, while the other checks take no
  // arguments.
  if (std::string fault = check_figures(memory); !fault.empty()) return fault;
  for (std::string (*check)() :
       {check_hero, check_food, check_bombs, check_monsters, check_status, check_frame_border}) {
    if (std::string fault = check(); !fault.empty()) return fault;
  }
  return "";
}

}  // namespace

std::string check_frame(Memory& memory) {
  const std::uint64_t version = cells::version();
  read_state(memory.scratch);
  // An empty state means that no frame has passed yet, since a snapshot holds at least the eight
  // figures and the marker. Both comparisons are needed: a cell can be blanked without a change of
  // state, and state can change without being drawn.
  if (!memory.state.empty() && version == memory.screen_version && memory.scratch == memory.state) return "";
  std::string fault = check_all(memory);
  // Only a frame that passed is remembered, so asking again about a broken one runs the checks
  // again and gives the fault again. The swap hands over the new snapshot without a copy and
  // leaves the old buffer for the next frame.
  if (fault.empty()) {
    memory.screen_version = version;
    std::swap(memory.state, memory.scratch);
  }
  return fault;
}

}  // namespace long_play
