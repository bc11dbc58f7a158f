// Picks nothing and decides nothing: the front end linked in (the desktop
// program's window or terminal, the page, or the headless one) reads the
// command line and runs the game.
#include "game/flow.h"
#include "screen/screen.h"

int main(int argc, char** argv) { return run_front_end(argc, argv, run_game); }
