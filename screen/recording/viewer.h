// Watching a replay: the recorded clock paces it, and the keyboard drives
// the viewer, never the game. Space pauses and goes on, + and - double and
// halve the speed (1/4 to 16 times), "." while paused goes on to the next
// change of the screen, Escape (or closing the window) ends. ] goes to the
// next level's start, [ to the previous one's (level 1's from level 1),
// digits then Enter to level N's: the replay runs on to there without
// waiting or showing the frames between, and a level before the one shown
// is reached by replaying again from the start, unseen. It waits on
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

// How the viewer stands, for a front end that shows it: the digits of a
// level typed so far ("" for none) too.
double speed();
bool paused();
std::string level_typed();

// The level keys work only where the session can replay again from the
// start (session::run); elsewhere they mean nothing to the viewer.
void allow_jumps();
// Whether the replay runs on unseen to a level's start.
bool seeking();
// Whether the viewer asks for the replay again from the start; the
// session starts it again, then calls rewound().
bool rewinding();
void rewound();

}  // namespace viewer
