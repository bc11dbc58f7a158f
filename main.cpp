// Picks nothing and decides nothing: the front end (screen/front_end_choice)
// chooses the window or the terminal and runs the game.
#include "game/flow.h"
#include "screen/screen.h"

int main(int argc, char** argv) { return run_front_end(argc, argv, run_game); }
