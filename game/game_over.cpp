#include "game/game_over.h"

#include <string>

#include "game/flow.h"
#include "game/layout.h"
#include "game/state.h"
#include "screen/screen.h"

namespace {

std::string kills_line() {
  if (monsters_killed >= 1) return "Monsters Killed: " + number_text(monsters_killed);
  return "Looks like pacifism doesn't pay.";
}

void print_figures() {
  const std::string lines[] = {
      "Well, you've killed Pelto.  Way to go.",
      "",
      "Final Score: " + number_text(score),
      "Level: " + number_text(level),
      "Food eaten: " + number_text(food_eaten),
      kills_line(),
      "",
      "Go back for more? (Y/N)",
  };
  for (const std::string& line : lines) print_text(line, true);
}

}  // namespace

void show_game_over() {
  clear_screen();
  set_color(colour::white);
  print_figures();
  // Keys pressed while the hero was dying must not answer the question.
  flush_keys();
  if (wait_for_yes_or_no() == "N") end_program(0);
  // level_over stays 1: the next level built is level 1 of the new game.
  start_new_game();
}
