// The game's time, as the window and the terminal keep it.
//
// The game's time can be held: while it is, clock_seconds() waits, and the
// time held never counts, so the game stands still wherever it was (the
// terminal holds it while it is too small to show the screen).
#pragma once

namespace game_time {

void hold(bool held);

// The time not held, in seconds; waits while held. A replay's viewer keeps
// its pace by it, so a replay stands still as the game would.
double seconds();

// Called on the game's thread each time the game begins to rest (a wait
// for a key, a rest until a clock falls due, a wipe's pause): what it drew
// since it last rested is then whole, so a front end shows it now rather
// than each piece as it comes. Set once before the game starts.
void set_rest_hook(void (*hook)());
// Calls that hook: a replay's viewer is about to wait on the game's behalf.
void resting();

}  // namespace game_time
