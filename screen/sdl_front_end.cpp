// Program entry of the window front end. The window and its event loop own
// the main thread; the game runs on a thread of its own. They share the key
// queue, the character screen's picture and the requests of sdl_requests.
#include <SDL.h>

#include <cstdio>
#include <thread>

#include "screen/cells.h"
#include "screen/command_line.h"
#include "screen/screen.h"
#include "screen/sdl_event_loop.h"
#include "screen/sdl_requests.h"

int run_front_end(int argc, char** argv, void (*game)()) {
  if (print_info_option(argc, argv)) return 0;
  remember_arguments(argc, argv);
  // Ctrl+C and kill end the program at once, as they do any program; SDL
  // would turn them into a close request, which the game ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_EVENTS) != 0 || !sdl_requests::start()) {
    std::fprintf(stderr, "gulpquest: cannot start SDL (%s)\n", SDL_GetError());
    return 1;
  }
  cells::set_change_hook(sdl_requests::picture_changed);
  std::thread([game] {
    game();
    end_program(0);
  }).detach();
  sdl_event_loop::run();
}
