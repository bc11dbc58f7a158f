#include "screen/window/sdl_event_loop.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "screen/keys.h"
#include "screen/start_failure.h"
#include "screen/window/sdl_gamepad.h"
#include "screen/window/sdl_keyboard.h"
#include "screen/window/sdl_presenter.h"
#include "screen/window/sdl_requests.h"
#include "screen/window/sdl_signals.h"
#include "screen/window/sdl_window.h"

namespace sdl_event_loop {
namespace {

const std::string close_request = keys::named_key(keys::named::close);
constexpr int default_refresh_rate = 60;
// The renderer presents the whole window at once. One as large as X allows
// (32767 x 32767, 4 GB of pixels) aborts the program inside the X library,
// and half that still costs gigabytes. An 8K screen is 7680 x 4320.
constexpr int largest_side = 8192;

struct Loop {
  bool stale = false;       // the window shows less than it should
  Uint32 last_present = 0;  // SDL ticks
  Uint32 refresh_ms = 1000 / default_refresh_rate;
};

Loop loop;

void read_refresh_rate() {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(sdl_window::window());
  const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
  loop.refresh_ms = 1000 / (known ? mode.refresh_rate : default_refresh_rate);
}

[[noreturn]] void fail_to_open(const std::string& why) {
  report_start_failure("gulpquest: no display to open a screen on (" + why + ")");
  sdl_window::close_and_exit(1);
}

void carry_out(const sdl_requests::Request& request) {
  switch (request.kind) {
    case sdl_requests::Kind::open_screen: {
      std::string why;
      if (!sdl_window::open(request.windowed, why)) fail_to_open(why);
      SDL_SetWindowMaximumSize(sdl_window::window(), largest_side, largest_side);
      read_refresh_rate();
      loop.stale = true;
      break;
    }
    case sdl_requests::Kind::hide_pointer:
      sdl_window::hide_pointer();
      break;
    case sdl_requests::Kind::end_program:
      sdl_window::close_and_exit(request.code);
    case sdl_requests::Kind::none:
      break;
  }
  sdl_requests::answer();
}

// A shortcut's key may also type a character (Alt+A types "a"); that text
// event comes right behind it and is dropped with it.
void drop_own_text() {
  SDL_Event next;
  if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
  }
}

void key_down(const SDL_KeyboardEvent& event) {
  const key_press::Press press = sdl_keyboard::read_key_down(event.keysym.sym, event.keysym.mod, event.repeat != 0);
  switch (press.action) {
    case key_press::Action::key:
      keys::push(press.key);
      return;
    case key_press::Action::toggle_full_screen:
      sdl_window::toggle_full_screen();
      break;
    case key_press::Action::toggle_shape:
      sdl_presenter::toggle_shape();
      loop.stale = true;
      break;
    case key_press::Action::held_shortcut:
      break;
    case key_press::Action::none:
      return;
  }
  drop_own_text();
}

// A window manager keeps the window within its largest size; without one, a
// larger size is taken back at once, before the next picture.
void hold_to_largest_size(int width, int height) {
  if (width <= largest_side && height <= largest_side) return;
  SDL_SetWindowSize(sdl_window::window(), std::min(width, largest_side), std::min(height, largest_side));
}

void window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      keys::push(close_request);  // the game decides; the window stays
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      hold_to_largest_size(event.data1, event.data2);
      read_refresh_rate();  // it may have moved to another display
      sdl_presenter::redraw_all();
      loop.stale = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      sdl_presenter::redraw_all();
      loop.stale = true;
      break;
    default:
      break;
  }
}

void handle(const SDL_Event& event) {
  if (sdl_requests::is_request(event)) {
    carry_out(sdl_requests::take());
    return;
  }
  if (sdl_requests::is_status(event)) {
    sdl_window::show_status(sdl_requests::take_status());
    loop.stale = true;  // the witnessed game's mark may have changed with it
    return;
  }
  if (const int signal = sdl_requests::signal_of(event)) {
    sdl_window::close();
    sdl_signals::end_by(signal);
  }
  if (sdl_gamepad::handle(event)) return;
  switch (event.type) {
    case SDL_KEYDOWN:
      key_down(event.key);
      break;
    case SDL_TEXTINPUT:
      for (const std::string& key : sdl_keyboard::read_text(event.text.text)) keys::push(key);
      break;
    case SDL_WINDOWEVENT:
      window_event(event.window);
      break;
    case SDL_RENDER_DEVICE_RESET:
      sdl_presenter::restart();
      loop.stale = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      loop.stale = true;
      break;
    default:
      break;  // SDL_QUIT too: with one window it only repeats the close request
  }
}

// A renderer presents the whole window, at most once a refresh; the
// window's own surface takes only the changed cells, at once.
Uint32 pace_ms() { return sdl_window::renderer() != nullptr ? loop.refresh_ms : 0; }

// Milliseconds until the next present may happen: -1 when there is nothing
// to show, so the loop sleeps until an event comes.
int ms_until_present() {
  if (!loop.stale || !sdl_window::is_open()) return -1;
  const Uint32 since = SDL_GetTicks() - loop.last_present;
  return since >= pace_ms() ? 0 : static_cast<int>(pace_ms() - since);
}

// The earlier of two waits in milliseconds, where -1 is for ever.
int earlier(int one, int other) { return one < 0 ? other : other < 0 ? one : std::min(one, other); }

void wait_and_handle() {
  SDL_Event event;
  const int timeout = earlier(ms_until_present(), sdl_gamepad::ms_until_due());
  const bool woken = timeout < 0 ? SDL_WaitEvent(&event) == 1 : SDL_WaitEventTimeout(&event, timeout) == 1;
  if (woken) handle(event);
  sdl_gamepad::update();  // the controllers' news joins SDL's queue
  while (SDL_PollEvent(&event) == 1) handle(event);
}

}  // namespace

void run() {
  for (;;) {
    if (sdl_requests::take_picture_change()) loop.stale = true;
    if (ms_until_present() == 0) {
      loop.stale = false;
      sdl_presenter::draw();
      loop.last_present = SDL_GetTicks();
      continue;
    }
    wait_and_handle();
  }
}

}  // namespace sdl_event_loop
