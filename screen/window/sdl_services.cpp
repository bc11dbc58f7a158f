// The window front end's services on the game's thread. Whatever needs the
// window is asked of the main thread; keys and time come from live_services.cpp.
#include <chrono>
#include <thread>

#include "screen/cells.h"
#include "screen/window/sdl_front_end.h"
#include "screen/window/sdl_requests.h"

namespace sdl_front_end {

void open_screen(bool windowed) {
  sdl_requests::Request request;
  request.kind = sdl_requests::Kind::open_screen;
  request.windowed = windowed;
  sdl_requests::ask(request);
  cells::reset();
}

void hide_pointer() {
  sdl_requests::Request request;
  request.kind = sdl_requests::Kind::hide_pointer;
  sdl_requests::ask(request);
}

void end_program(int code) {
  sdl_requests::Request request;
  request.kind = sdl_requests::Kind::end_program;
  request.code = code;
  sdl_requests::ask(request);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the main thread ends the process
}

}  // namespace sdl_front_end
