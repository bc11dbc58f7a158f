// Watching a replay: the recorded clock paces it, and the real keyboard
// drives the viewer, never the game. Space pauses and goes on, + and -
// double and halve the speed (1/4 to 16 times), "." while paused goes on
// to the next change of the screen, Escape (or closing the window) ends.
// Everything runs on the game's thread; the front end says how it waits.
#pragma once

namespace replay_viewer {

struct Waits {
  double (*now)();                   // the viewer's clock, in seconds
  void (*wait_for)(double seconds);  // until a key is queued or the time passes
  void (*wait)();                    // until a key is queued
};

// Before the replay starts.
void set_waits(const Waits& waits);

// Before the game is given a reading of `seconds` on the recorded clock:
// waits until the replay's own clock gets there, and holds while paused.
// False once the viewer asked to end.
bool pace(double seconds);
// At every key the game reads: takes the viewer's keys, holds while paused.
bool look();
// The replay is over: the last screen stays until a key.
void hold();

// How the viewer stands, for a front end that shows it.
double speed();
bool paused();

}  // namespace replay_viewer
