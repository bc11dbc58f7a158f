// Program entry of the one program: picks the front end, then hands it the
// main thread and the game.
#include "screen/front_end_choice.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "screen/command_line.h"
#include "screen/screen.h"
#include "screen/terminal/terminal_front_end.h"
#include "screen/window/sdl_front_end.h"

namespace front_end_choice {
namespace {

FrontEnd the_choice = FrontEnd::window;

bool in_a_terminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

int refuse(const std::string& why) {
  std::fprintf(stderr, "gulpquest: %s\n", why.c_str());
  return 1;
}

// Both front ends are tried before the game's thread starts, so a fallback
// never leaves half a window or a scrambled terminal behind.
int play(int argc, char** argv, void (*game)()) {
  std::string why;
  if (!terminal_asked(argc, argv)) {
    if (sdl_front_end::start(why)) sdl_front_end::run(game);
    if (!in_a_terminal()) return refuse(why + ", and standard input and output are not a terminal");
    why += "; in the terminal: ";
  }
  the_choice = FrontEnd::terminal;
  std::string terminal_why;
  if (!terminal_front_end::start(terminal_why)) return refuse(why + terminal_why);
  terminal_front_end::run(game);
}

}  // namespace

FrontEnd chosen() { return the_choice; }

}  // namespace front_end_choice

int run_front_end(int argc, char** argv, void (*game)()) {
  if (print_info_option(argc, argv)) return 0;
  remember_arguments(argc, argv);
  return front_end_choice::play(argc, argv, game);
}
