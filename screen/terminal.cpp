// Placeholder until the terminal front end lands.
#include <cstdlib>

#include "screen/command_line.h"
#include "screen/screen.h"

void open_screen(bool) {}
void hide_pointer() {}
std::string read_key() { return ""; }
void wait_key() {}
double clock_seconds() { return 0; }
// Ends at once, without running atexit handlers or static destructors.
void end_program(int code) { std::_Exit(code); }
int run_front_end(int argc, char** argv, void (*game)()) {
  remember_arguments(argc, argv);
  game();
  // Reached only when the game returns without ending the process.
  return 0;
}
