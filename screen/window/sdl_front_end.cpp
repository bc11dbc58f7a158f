// The game's thread and the main thread share the key queue, the character
// screen's picture and the requests of sdl_requests.
#include "screen/window/sdl_front_end.h"

#include <SDL.h>

#include <thread>

#include "screen/cells.h"
#include "screen/game_time.h"
#include "screen/window/sdl_event_loop.h"
#include "screen/window/sdl_gamepad.h"
#include "screen/window/sdl_requests.h"
#include "screen/window/sdl_video_drivers.h"

namespace sdl_front_end {

bool start(std::string& why) {
  // Ctrl+C and kill end the program at once, as they do any program; SDL
  // would turn them into a close request, which the game ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_EVENTS) != 0 || !sdl_requests::start()) {
    why = std::string("cannot start SDL (") + SDL_GetError() + ")";
  } else if (sdl_video_drivers::start(why)) {
    sdl_gamepad::start();
    return true;
  } else {
    why = "no display to open a screen on (" + why + ")";
  }
  SDL_Quit();
  return false;
}

void run(void (*game)()) {
  cells::set_change_hook(sdl_requests::picture_changed);
  game_time::set_rest_hook(sdl_requests::game_resting);
  std::thread([game] {
    game();
    end_program(0);
  }).detach();
  sdl_event_loop::run();
}

}  // namespace sdl_front_end
