// The services of screen.h that differ between the window and the terminal,
// passed on to the front end that plays.
#include "screen/front_end_choice.h"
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

void end_program(int code) {
  if (in_terminal()) terminal_front_end::end_program(code);
  sdl_front_end::end_program(code);
}
