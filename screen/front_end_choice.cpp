// Program entry of the one program: picks the front end, then hands it the
// main thread and the game.
#include "screen/front_end_choice.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "screen/command_line.h"
#include "screen/recording/live_recording.h"
#include "screen/recording/recording_options.h"
#include "screen/screen.h"
#include "screen/start_failure.h"
#include "screen/terminal/terminal_front_end.h"
#include "screen/window/sdl_front_end.h"

namespace front_end_choice {
namespace {

FrontEnd the_choice = FrontEnd::window;

bool in_a_terminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

int refuse(const std::string& why) {
  report_start_failure("gulpquest: " + why);
  return 1;
}

// Both front ends are tried before the game's thread starts, so a fallback
// never leaves half a window or a scrambled terminal behind.
int play(int argc, char** argv, void (*game)()) {
  std::string why;
  if (!terminal_asked(argc, argv)) {
    if (sdl_front_end::start(why)) {
      live_recording::begin("window", end_screen);
      sdl_front_end::run(game);
    }
    if (!in_a_terminal()) return refuse(why + ", and standard input and output are not a terminal");
    why += "; in the terminal: ";
  }
  the_choice = FrontEnd::terminal;
  std::string terminal_why;
  if (!terminal_front_end::start(terminal_why)) return refuse(why + terminal_why);
  live_recording::begin("terminal", end_screen);
  terminal_front_end::run(game);
}

}  // namespace

FrontEnd chosen() { return the_choice; }

}  // namespace front_end_choice

int run_front_end(int argc, char** argv, void (*game)()) {
  // The recording options go before the game or the front ends see the
  // command line.
  recording_options::Options options = recording_options::read(argc, argv);
  const int count = static_cast<int>(options.rest.size());
  char** rest = options.rest.data();
  if (print_info_option(count, rest)) return 0;
  if (!options.error.empty()) return front_end_choice::refuse(options.error);
  remember_arguments(count, rest);
  if (!live_recording::prepare(options)) return 1;
  return front_end_choice::play(count, rest, game);
}
