// The services of screen.h that differ between the window and the terminal,
// passed on to the front end that plays.
#include "screen/front_end_choice.h"
#include "screen/recording/live_recording.h"
#include "screen/recording/replay_session.h"
#include "screen/screen.h"
#include "screen/terminal/terminal_front_end.h"
#include "screen/window/sdl_front_end.h"

namespace {

bool in_terminal() { return front_end_choice::chosen() == front_end_choice::FrontEnd::terminal; }

}  // namespace

void open_screen(bool windowed) {
  if (in_terminal()) {
    terminal_front_end::open_screen(windowed);
  } else {
    sdl_front_end::open_screen(windowed);
  }
}

void hide_pointer() {
  if (in_terminal()) {
    terminal_front_end::hide_pointer();
  } else {
    sdl_front_end::hide_pointer();
  }
}

void front_end_choice::end_screen(int code) {
  if (in_terminal()) terminal_front_end::end_program(code);
  sdl_front_end::end_program(code);
}

void end_program(int code) {
  if (replay_session::active()) replay_session::end(code);
  front_end_choice::end_screen(live_recording::ending(code));
}
