// Watching a replay: the recorded clock paces it, and the keyboard drives
// the viewer, never the game. Space pauses and goes on, + and - double and
// halve the speed (1/4 to 16 times), "." while paused goes on to the next
// change of the screen, Escape (or closing the window) ends. It waits on
// the front end that plays, showing the screen before every wait, so a
// replay rests and shows exactly as the game does.
#pragma once

#include <string>

namespace viewer {

// A replay begins: normal speed, not paused.
void start();

// Every clock reading the game is given: the first sets the replay's own
// clock going.
void reading(double seconds);
// Where the game rests or waits, before it goes on to a reading of
// `seconds` on the recorded clock: waits until the replay's own clock gets
// there, and holds while paused (the screen is whole there). False once
// the viewer asked to end.
bool pace(double seconds);
// At every key the game reads: `key` is what the front end gave for it,
// and any others waiting are taken too. False once the viewer asked to end.
bool look(const std::string& key);
// The replay is over: the last screen stays until a key.
void hold();

// How the viewer stands, for a front end that shows it.
double speed();
bool paused();

}  // namespace viewer
