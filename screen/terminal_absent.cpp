// Stands in for the terminal front end in a build without it (Windows): the
// window is then the only front end, and asking for the terminal says so.
#include <cstdlib>

#include "screen/terminal/terminal_front_end.h"

namespace terminal_front_end {

bool start(std::string& why) {
  why = "this build has no terminal front end";
  return false;
}

// Never reached: start() never succeeds.
void run(void (*)()) { std::abort(); }
void open_screen(bool) {}
void hide_pointer() {}
void end_program(int code) { std::exit(code); }

}  // namespace terminal_front_end
