// The clock and the rests of the window and the terminal: time from the
// system's steady clock less the time held, keys from the shared queue.
// Every rest sleeps on the key queue until a key comes or its deadline
// passes: nothing polls.
//
// The game's time can be held: while it is, the clock waits, and the time
// held never counts, so the game stands still wherever it was (the
// terminal holds it while it is too small to show the screen).
#pragma once

namespace game_time {

void hold(bool held);

// The time not held, in seconds counted in whole milliseconds; waits while
// held.
double seconds();

// As a front end rests (front_end.h).
void rest(double deadline, bool keys_wake);

}  // namespace game_time
