#include "tests/long_play/player.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <string>

#include "game/level_setup.h"
#include "game/state.h"
#include "screen/headless/headless.h"
#include "tests/long_play/key_kinds.h"

namespace long_play {
namespace {

constexpr std::int32_t highest_warp = 400;
constexpr int queue_size = 15;

double uniform(Player& player, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(player.random);
}

int whole(Player& player, int low, int high) { return std::uniform_int_distribution<int>(low, high)(player.random); }

bool chance(Player& player, double p) { return uniform(player, 0, 1) < p; }

void type_at(Player& player, double seconds, const std::string& key) {
  player.program->keys.push_back(TimedKey{seconds, key});
  headless::type_at(seconds, key);
}

std::string any_key(Player& player) {
  const auto& keys = every_key();
  return keys[static_cast<std::size_t>(whole(player, 0, static_cast<int>(keys.size()) - 1))];
}

// More keys at one moment than the queue holds.
void burst(Player& player, double seconds) {
  const int count = whole(player, queue_size + 1, 4 * queue_size);
  for (int i = 0; i < count; ++i) type_at(player, seconds, any_key(player));
}

// ---- Steering ------------------------------------------------------------

constexpr std::array<int, 4> step_x = {0, 1, 0, -1};  // up, right, down, left
constexpr std::array<int, 4> step_y = {-1, 0, 1, 0};

bool near_live_monster(std::int32_t x, std::int32_t y, std::int32_t reach) {
  for (const Monster& monster : monsters) {
    if (monster.dead == 0 && std::abs(monster.x - x) <= reach && std::abs(monster.y - y) <= reach) return true;
  }
  return false;
}

// The playfield as the player sees it, made in one walk over the records:
// what query_cell would answer for every cell, and the cells next to a
// live monster.
struct FieldView {
  std::array<std::array<std::int32_t, field_height + 2>, field_width + 2> cell{};  // 0 all round
  std::array<std::array<bool, field_height + 2>, field_width + 2> near_monster{};
};

bool inside(std::int32_t x, std::int32_t y) { return x >= 1 && x <= field_width && y >= 1 && y <= field_height; }

FieldView look() {
  FieldView view;
  for (std::int32_t x = 1; x <= field_width; ++x) {
    for (std::int32_t y = 1; y <= field_height; ++y) view.cell[x][y] = 1;
  }
  for (std::int32_t i = 1; i <= bombs.last(); ++i) {
    if (bombs[i].fuse > 0 && inside(bombs[i].x, bombs[i].y)) view.cell[bombs[i].x][bombs[i].y] = 0;
  }
  for (const Monster& monster : monsters) {
    if (monster.dead != 0 || !inside(monster.x, monster.y)) continue;
    view.cell[monster.x][monster.y] = 0;
    for (std::int32_t x = std::max(1, monster.x - 1); x <= std::min(field_width, monster.x + 1); ++x) {
      for (std::int32_t y = std::max(1, monster.y - 1); y <= std::min(field_height, monster.y + 1); ++y) {
        view.near_monster[x][y] = true;
      }
    }
  }
  // Food is looked at first, the lowest index first.
  for (std::int32_t i = food.last(); i >= 1; --i) {
    if (food[i].eaten == 0 && inside(food[i].x, food[i].y)) view.cell[food[i].x][food[i].y] = -i;
  }
  return view;
}

// The first step of a shortest way to uneaten food, through cells the hero
// may enter; with `careful`, around the cells next to a monster. -1 if none.
int first_step_to_food(const FieldView& view, bool careful) {
  std::array<std::array<int, field_height + 2>, field_width + 2> first{};
  for (auto& column : first) column.fill(-2);
  std::deque<std::pair<std::int32_t, std::int32_t>> open = {{player_x, player_y}};
  first[player_x][player_y] = -1;
  while (!open.empty()) {
    const auto [x, y] = open.front();
    open.pop_front();
    if (view.cell[x][y] < 0) return first[x][y];
    for (int direction = 0; direction < 4; ++direction) {
      const std::int32_t nx = x + step_x[direction];
      const std::int32_t ny = y + step_y[direction];
      if (view.cell[nx][ny] == 0 || first[nx][ny] != -2) continue;
      if (careful && view.near_monster[nx][ny]) continue;
      first[nx][ny] = first[x][y] == -1 ? direction : first[x][y];
      open.emplace_back(nx, ny);
    }
  }
  return -1;
}

void steer(Player& player, double at) {
  if (!player.bomb_dropping && bombs_left > 0 && bomb_armed == 0 && near_live_monster(player_x, player_y, 2)) {
    type_at(player, at, "B");
    player.bomb_dropping = true;
    return;
  }
  player.bomb_dropping = false;
  const FieldView view = look();
  int direction = first_step_to_food(view, true);
  if (direction < 0) direction = first_step_to_food(view, false);
  if (direction < 0) direction = whole(player, 0, 3);
  type_at(player, at, arrow(direction));
}

// ---- Pressing anything -------------------------------------------------------

void storm(Player& player, double at) {
  if (chance(player, 0.1)) {
    burst(player, at);
  } else {
    type_at(player, at, any_key(player));
  }
}

std::string yes_or_no(Player& player, bool yes) {
  const std::string answer = yes ? "Y" : "N";
  return chance(player, 0.5) ? answer : std::string(1, static_cast<char>(answer[0] + ('a' - 'A')));
}

// Keys that answer nothing, then the answer.
void answer_question(Player& player, double yes_share) {
  double at = headless::now() + uniform(player, 0, 2);
  if (chance(player, 0.05)) at += uniform(player, 30, 300);  // a player who walked away
  for (int i = whole(player, 0, 3); i > 0; --i) {
    std::string key = any_key(player);
    if (key == "y" || key == "Y" || key == "n" || key == "N") key = "?";
    type_at(player, at, key);
    at += uniform(player, 0, 0.3);
  }
  type_at(player, at, yes_or_no(player, chance(player, yes_share)));
}

}  // namespace

Player make_player(std::uint32_t seed) {
  Player player;
  player.random.seed(seed);
  player.storminess = uniform(player, 0.02, 0.25);
  return player;
}

std::int32_t choose_warp(Player& player) {
  if (!chance(player, 0.15)) return 0;
  return whole(player, 2, highest_warp);
}

void play_frame(Player& player) {
  // One key at a time: the next is chosen once the last has been played,
  // from what the screen then shows, and pressed a moment later.
  if (headless::keys_waiting() > 0 || headless::keys_scripted() > 0) return;
  double at = headless::now() + uniform(player, 0.1, 0.3);
  if (chance(player, 0.00005)) {
    at += uniform(player, 30, 600);  // a player who walked away
  } else if (chance(player, 0.02)) {
    at += uniform(player, 0.5, 3);  // a pause for thought
  }
  if (chance(player, 0.0005)) {
    type_at(player, at, "\x1B");
  } else if (chance(player, player.storminess)) {
    storm(player, at);
  } else {
    steer(player, at);
  }
}

void answer(Player& player, Context context) {
  if (headless::keys_scripted() > 0) return;
  switch (context) {
    case Context::title:
    case Context::level_prompt:
      if (chance(player, 0.1)) burst(player, headless::now() + uniform(player, 0, 1));
      type_at(player, headless::now() + uniform(player, 0, 2), any_key(player));
      return;
    case Context::quit_question:
      answer_question(player, 0.3);
      return;
    case Context::game_over:
      answer_question(player, 0.75);
      return;
    default:
      return;
  }
}

double pause_between_programs(Player& player) { return uniform(player, 0.5, 60); }

}  // namespace long_play
