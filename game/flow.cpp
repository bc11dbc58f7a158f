#include "game/flow.h"

#include <algorithm>

#include "game/bombs.h"
#include "game/layout.h"
#include "game/level_clear.h"
#include "game/level_setup.h"
#include "game/monsters.h"
#include "game/movement.h"
#include "game/state.h"
#include "screen/screen.h"

namespace {

const std::string escape_key = "\x1B";

// One piece of the title: its colour, its text, and whether it ends its line.
struct TitlePiece {
  int color;
  const char* text;
  bool line_end;
};

constexpr TitlePiece title_pieces[] = {
    {colour::cyan, "Gulpquest", true},
    {colour::light_red, "By: Velm", true},
    {colour::light_red, "", true},
    {colour::white, "Control Pelto ", false},
    {colour::light_green, "\x01", false},
    {colour::white, " with the arrow keys.", true},
    {colour::white, "Press B to drop a bomb.", true},
    {colour::white, "Eat all the food ", false},
    {colour::brown, "\xEC", false},
    {colour::white, " to advance. (5 pts)", true},
    {colour::white, "Watch out for the monsters ", false},
    {colour::yellow, "\x9D", false},
    {colour::white, ". (10 pts)", true},
    {colour::white, "Kill all monsters for 50 bonus points.", true},
    {colour::white, "Kill no monsters for pacifist bonus.", true},
    {colour::white, "One up every 500 points.", true},
    {colour::white, "", true},
    {colour::light_grey, "Press any key to begin.", true},
};

void print_title() {
  int current = -1;
  for (const TitlePiece& piece : title_pieces) {
    if (piece.color != current) set_color(piece.color);
    current = piece.color;
    print_text(piece.text, piece.line_end);
  }
}

bool windowed_by_command_line() { return find_text(upper_ascii(argument_text()), "-W") != 0; }

std::string read_upper_key() { return upper_ascii(read_key()); }

// Each of the frame loop's two paces is measured from the end of the
// previous step.
void run_frame() {
  const std::string key = read_upper_key();
  if (key == escape_key) ask_quit();
  if (clock_seconds() - monster_clock > monster_pace) {
    move_monsters();
    monster_clock = clock_seconds();
  }
  if (clock_seconds() - bomb_clock > bomb_pace) {
    tick_bombs();
    bomb_clock = clock_seconds();
  }
  arm_bomb(key);
  move_player(key);
  if (check_level_clear() == 1) {
    level += 1;
    level_over = 1;
  }
  // Nothing can happen before the next key or the next step of either
  // clock, so a frame that read no key rests until then.
  if (key.empty() && level_over != 1) {
    rest_until(std::min(monster_clock + monster_pace, bomb_clock + bomb_pace));
  }
}

}  // namespace

void run_game() {
  // From the program's first state, as often as a replay runs it again.
  reset_state();
  forget_status_width();
  show_title();
  do {
    play_level();
  } while (level_over != 0);
}

void show_title() {
  start_new_game();
  // Seeded as a layout: a daily game seeds its title from the day too.
  seed_layout(level);
  open_screen(windowed_by_command_line());
  hide_pointer();
  clear_screen();
  print_title();
  flush_keys();
  wait_key();
}

void play_level() {
  clear_screen();
  setup_level();
  draw_items();
  draw_frame();
  draw_status();
  show_message("(Press any key to begin)");
  flush_keys();
  wait_key();
  clear_message();
  monster_clock = clock_seconds();
  bomb_clock = clock_seconds();
  do {
    run_frame();
  } while (level_over != 1);
}

void flush_keys() {
  while (!read_key().empty()) {
  }
}

std::string wait_for_yes_or_no() {
  std::string answer;
  do {
    wait_key();
    answer = read_upper_key();
  } while (answer != "Y" && answer != "N");
  return answer;
}

void ask_quit() {
  show_message("Are you sure? (Y/N)");
  flush_keys();
  if (wait_for_yes_or_no() == "Y") {
    show_message("You leave Pelto all alone..");
    curtain_wipe(colour::red);
    clear_message();
    end_program(0);
  }
  clear_message();
}
