// The keyboard and the clock of screen.h for every front end a player sits
// at (the window, the terminal, the page): a replay answers for them when
// one plays, and a recording notes what they said when one is made. Each of
// those front ends gives its own clock and its own ways to rest, below; the
// headless one has services of its own.
#pragma once

namespace live {

// The front end's clock, in seconds counted in whole milliseconds.
double clock_seconds();

// Rests until a key waits.
void wait_key();

// Rests until the clock reaches the first millisecond past `seconds`, or,
// when `keys_wake`, until a key waits if that comes first.
void rest(double seconds, bool keys_wake);

}  // namespace live
