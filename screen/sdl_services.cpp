// The window front end's services on the game's thread. Whatever needs the
// window is asked of the main thread; keys come from the shared queue.
#include <chrono>
#include <string>
#include <thread>

#include "screen/cells.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/sdl_requests.h"

namespace {

// A frame loop that polls without pause gives the processor back while no
// key comes, and still sees a key within this time.
constexpr double key_poll_seconds = 0.001;
constexpr double wait_poll_seconds = 0.05;

}  // namespace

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

std::string read_key() {
  std::string key = keys::pop();
  if (key.empty() && keys::wait_for(key_poll_seconds)) key = keys::pop();
  return key;
}

void wait_key() {
  while (!keys::wait_for(wait_poll_seconds)) {
  }
}

double clock_seconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) / 1000.0;
}

void end_program(int code) {
  sdl_requests::Request request;
  request.kind = sdl_requests::Kind::end_program;
  request.code = code;
  sdl_requests::ask(request);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the main thread ends the process
}
