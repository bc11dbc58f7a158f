// Picks nothing and decides nothing: the front end linked into this binary
// runs the game.
#include "game/flow.h"
#include "screen/screen.h"

int main(int argc, char** argv) { return run_front_end(argc, argv, run_game); }
