// The game's thread and the main thread share the key queue, the character
// screen's picture and the requests of sdl_requests.
#include "screen/window/sdl_front_end.h"

#include <SDL.h>

#include <chrono>
#include <string>
#include <thread>

#include "screen/cells.h"
#include "screen/game_time.h"
#include "screen/keys.h"
#include "screen/window/sdl_event_loop.h"
#include "screen/window/sdl_gamepad.h"
#include "screen/window/sdl_requests.h"
#include "screen/window/sdl_signals.h"
#include "screen/window/sdl_video_drivers.h"

namespace sdl_front_end {
namespace {

bool start(std::string& why) {
  // Ctrl+C and kill end the program, as they do any program; SDL would turn
  // them into a close request, which the game ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_signals::hold();  // before SDL starts any thread of its own
  if (SDL_Init(SDL_INIT_EVENTS) != 0 || !sdl_requests::start()) {
    why = std::string("cannot start SDL (") + SDL_GetError() + ")";
  } else if (sdl_video_drivers::start(why)) {
    sdl_gamepad::start();
    return true;
  } else {
    why = "no display to open a screen on (" + why + ")";
  }
  SDL_Quit();
  sdl_signals::release();
  return false;
}

void run(void (*game)()) {
  sdl_signals::watch();
  std::thread([game] {
    game();  // ends the process through end; never returns
  }).detach();
  sdl_event_loop::run();
}

void ask(sdl_requests::Kind kind, bool windowed = false, int code = 0) {
  sdl_requests::Request request;
  request.kind = kind;
  request.windowed = windowed;
  request.code = code;
  sdl_requests::ask(request);
}

void open_screen(bool windowed) {
  ask(sdl_requests::Kind::open_screen, windowed);
  cells::reset();
}

void hide_pointer() { ask(sdl_requests::Kind::hide_pointer); }

void end(int code) {
  ask(sdl_requests::Kind::end_program, false, code);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the main thread ends the process
}

// From the game's thread and the network's: neither waits on the window.
void show_status(const std::string& line) { sdl_requests::status_changed(line); }

}  // namespace

const FrontEnd front_end{
    .name = "window",
    .start = start,
    .run = run,
    .open_screen = open_screen,
    .hide_pointer = hide_pointer,
    .picture_changed = sdl_requests::picture_changed,
    .rest_begins = sdl_requests::game_resting,
    .read_key = keys::pop,
    .clock_seconds = game_time::seconds,
    .rest = game_time::rest,
    .end = end,
    .show_status = show_status,
};

}  // namespace sdl_front_end
